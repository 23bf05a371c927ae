/*
 * Builds linear expressions and turns comparisons between them into constraints. The arithmetic
 * operators work on an operand taken by value and reuse the compound assignments, which append
 * terms without merging them. A comparison passes both sides to the constraint constructor, which
 * moves everything to the left and freezes it in shared data. Variables and constraints are
 * handles to such data, so copies share it and its address is their identity.
 */
#include "platform/layout/Expression.h"

#include <utility>

#include "platform/layout/HandleData.h"

namespace DIZivadoVevadiro::platform::layout {

namespace {

double clampPriority(double priority) {
  // Both tests are negated so that NaN fails the first and becomes required. Otherwise 1500 gives
  // 1000 and 0.5 gives 1.
  if (!(priority < kRequired)) return kRequired;
  if (!(priority >= 1)) return 1;
  return priority;
}

}  // namespace

Variable::Variable() : data_(std::make_shared<Data>()) {}

Variable::Variable(std::string name) : data_(std::make_shared<Data>()) {
  if (!name.empty()) data_->name = std::make_unique<const std::string>(std::move(name));
}

double Variable::value() const {
  return data_->value;
}
const std::string& Variable::name() const {
  // Static because the function returns a reference, which must outlive the call for unnamed
  // variables too.
  static const std::string none;
  return data_->name ? *data_->name : none;
}

double Expression::value() const {
  double sum = constant_;
  for (const Term& t : terms_) sum += t.coefficient * t.variable.value();
  return sum;
}

Expression& Expression::operator+=(const Expression& other) {
  terms_.insert(terms_.end(), other.terms_.begin(), other.terms_.end());
  constant_ += other.constant_;
  return *this;
}

Expression& Expression::operator-=(const Expression& other) {
  terms_.reserve(terms_.size() + other.terms_.size());
  // Repeated variables stay separate: x - x keeps two terms with coefficients 1 and -1.
  for (const Term& t : other.terms_) terms_.push_back({t.variable, -t.coefficient});
  constant_ -= other.constant_;
  return *this;
}

Expression& Expression::operator*=(double factor) {
  for (Term& t : terms_) t.coefficient *= factor;
  constant_ *= factor;
  return *this;
}

Expression operator+(Expression lhs, const Expression& rhs) {
  // The compound assignment yields an lvalue, so without the move the result would be copied,
  // terms included.
  return std::move(lhs += rhs);
}
Expression operator-(Expression lhs, const Expression& rhs) {
  return std::move(lhs -= rhs);
}
Expression operator-(Expression expression) {
  return std::move(expression *= -1);
}
Expression operator*(Expression expression, double factor) {
  return std::move(expression *= factor);
}
Expression operator*(double factor, Expression expression) {
  return std::move(expression *= factor);
}
Expression operator/(Expression expression, double divisor) {
  return std::move(expression *= 1 / divisor);
}

// For left + width == 375 the stored terms are left and width with constant -375, to be compared
// with zero. The owner and slot start unset.
Constraint::Constraint(Expression lhs, Relation relation, Expression rhs, double priority)
    : data_(std::make_shared<const Data>(
          Data{std::move((lhs -= rhs).shrinkToFit()), relation, clampPriority(priority), nullptr, 0})) {}

double Constraint::priority() const {
  return data_->priority;
}
Relation Constraint::relation() const {
  return data_->relation;
}
const Expression& Constraint::expression() const {
  return data_->expression;
}

Constraint Constraint::withPriority(double priority) const {
  // The expression is copied because the old data is const and may be shared. Fresh data means a
  // new identity, so the result never equals the constraint it came from.
  return Constraint(std::make_shared<const Data>(
      Data{data_->expression, data_->relation, clampPriority(priority), nullptr, 0}));
}

Constraint operator==(const Expression& lhs, const Expression& rhs) {
  return {lhs, Relation::Equal, rhs};
}
Constraint operator<=(const Expression& lhs, const Expression& rhs) {
  return {lhs, Relation::LessOrEqual, rhs};
}
Constraint operator>=(const Expression& lhs, const Expression& rhs) {
  return {lhs, Relation::GreaterOrEqual, rhs};
}
Constraint operator|(const Constraint& constraint, double priority) {
  return constraint.withPriority(priority);
}

}  // namespace DIZivadoVevadiro::platform::layout
