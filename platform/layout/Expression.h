#pragma once
// Linear expressions and constraints over solver variables, built with ordinary operators:
//
//   Variable left("left"), width("width");
//   Constraint c = (left + width == 375);
//   Constraint soft = (width >= 100) | kStrong;
//
// `a == b` between two bare variables compares identity; write `Expression(a) == b` for a constraint.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DIZivadoVevadiro::platform::layout {

// Priorities as the toolkit uses them: 1..1000, where 1000 is required.
inline constexpr double kRequired = 1000;
inline constexpr double kStrong = 750;
inline constexpr double kMedium = 500;
inline constexpr double kWeak = 250;

namespace detail {
struct SolverAccess;
}

// A handle with identity; copies share the same variable.
class Variable {
 public:
  Variable();
  explicit Variable(std::string name);
  Variable(const Variable&) = default;
  Variable& operator=(const Variable&) = default;

  // The value written by the last Solver::updateVariables() that knew this variable.
  double value() const;
  const std::string& name() const;
  bool operator==(const Variable& other) const { return data_ == other.data_; }
  // Stable for the variable's life; usable as a map key or for ordering.
  const void* id() const { return data_.get(); }

 private:
  friend struct detail::SolverAccess;
  struct Data;  // the solver's; see HandleData.h
  std::shared_ptr<Data> data_;
};

struct Term {
  Variable variable;
  double coefficient = 1;
};

// Sum of terms plus a constant. Terms are kept as written; the solver merges repeated variables.
class Expression {
 public:
  Expression(double constant = 0) : constant_(constant) {}
  Expression(Variable variable) : terms_{Term{std::move(variable), 1}} {}
  Expression(std::vector<Term> terms, double constant) : terms_(std::move(terms)), constant_(constant) {}

  const std::vector<Term>& terms() const { return terms_; }
  double constant() const { return constant_; }
  // Value from the variables' current values.
  double value() const;

  Expression& operator+=(const Expression& other);
  Expression& operator-=(const Expression& other);
  Expression& operator*=(double factor);
  // Gives back room the terms do not use: a constraint keeps its expression for as long as it lives.
  Expression& shrinkToFit() {
    terms_.shrink_to_fit();
    return *this;
  }

 private:
  std::vector<Term> terms_;
  double constant_ = 0;
};

Expression operator+(Expression lhs, const Expression& rhs);
Expression operator-(Expression lhs, const Expression& rhs);
Expression operator-(Expression expression);
Expression operator*(Expression expression, double factor);
Expression operator*(double factor, Expression expression);
Expression operator/(Expression expression, double divisor);

enum class Relation { LessOrEqual, Equal, GreaterOrEqual };

// An immutable handle with identity: the solver tells constraints apart by handle, not by content.
class Constraint {
 public:
  // Priorities are clamped into 1..1000; anything from 1000 up, and NaN, is required.
  Constraint(Expression lhs, Relation relation, Expression rhs, double priority = kRequired);
  Constraint(const Constraint&) = default;
  Constraint& operator=(const Constraint&) = default;

  double priority() const;
  bool required() const { return priority() >= kRequired; }
  Relation relation() const;
  // lhs - rhs, compared with zero by relation().
  const Expression& expression() const;
  // The same relation under another priority: a new constraint.
  Constraint withPriority(double priority) const;

  bool operator==(const Constraint& other) const { return data_ == other.data_; }
  const void* id() const { return data_.get(); }

 private:
  friend struct detail::SolverAccess;
  struct Data;  // the solver's; see HandleData.h
  explicit Constraint(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  std::shared_ptr<const Data> data_;
};

Constraint operator==(const Expression& lhs, const Expression& rhs);
Constraint operator<=(const Expression& lhs, const Expression& rhs);
Constraint operator>=(const Expression& lhs, const Expression& rhs);
Constraint operator|(const Constraint& constraint, double priority);

}  // namespace DIZivadoVevadiro::platform::layout

template <>
struct std::hash<DIZivadoVevadiro::platform::layout::Variable> {
  std::size_t operator()(const DIZivadoVevadiro::platform::layout::Variable& v) const noexcept {
    return std::hash<const void*>()(v.id());
  }
};

template <>
struct std::hash<DIZivadoVevadiro::platform::layout::Constraint> {
  std::size_t operator()(const DIZivadoVevadiro::platform::layout::Constraint& c) const noexcept {
    return std::hash<const void*>()(c.id());
  }
};
