/*
 * Checks the operators that turn variables into expressions and constraints, without involving a
 * solver. Tables pair each built object with the terms and constant it should hold. Expressions
 * are compared as maps from name to coefficient, so term order and repeats do not matter, but
 * different variables in one expression need different names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <unordered_set>

#include "platform/layout/Expression.h"

namespace DIZivadoVevadiro::platform::layout {
namespace {

// Coefficients by variable name, repeated variables summed: what the expression means.
std::map<std::string, double> coefficients(const Expression& e) {
  std::map<std::string, double> out;
  // A variable whose terms cancel stays in the map as 0 and would not match a map that omits it.
  for (const Term& t : e.terms()) out[t.variable.name()] += t.coefficient;
  return out;
}

TEST(VariableTest, CopiesShareIdentityAndHash) {
  Variable a("a"), b("a");
  Variable copy = a;
  EXPECT_TRUE(copy == a);
  EXPECT_FALSE(a == b);  // same name, different variable
  std::unordered_set<Variable> set{a, copy, b};
  // The copy hashes and compares equal to a, so it is dropped; b goes in despite the shared name.
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(Variable().value(), 0);
  EXPECT_EQ(a.name(), "a");
}

TEST(ExpressionTest, OperatorsBuildTermsAndConstant) {
  Variable a("a"), b("b");
  struct Case {
    const char* text;
    Expression expression;
    std::map<std::string, double> terms;
    double constant;
  };
  // Scaling reaches the constant too: 0.5 * (a - 4) gives 0.5a - 2, and (a + 6) / 3 gives a / 3 +
  // 2.
  const Case cases[] = {
      {"a + 10", a + 10, {{"a", 1}}, 10},
      {"10 - a", 10 - a, {{"a", -1}}, 10},
      {"(a + b) * 2", (a + b) * 2, {{"a", 2}, {"b", 2}}, 0},
      {"0.5 * (a - 4)", 0.5 * (a - 4), {{"a", 0.5}}, -2},
      {"(a + 6) / 3", (a + 6) / 3, {{"a", 1.0 / 3}}, 2},
      {"-(a - b)", -(a - b), {{"a", -1}, {"b", 1}}, 0},
      {"a + a - b", a + a - b, {{"a", 2}, {"b", -1}}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(coefficients(c.expression), c.terms) << c.text;
    EXPECT_DOUBLE_EQ(c.expression.constant(), c.constant) << c.text;
  }
}

TEST(ConstraintTest, ComparisonsMakeRequiredConstraintsOfLhsMinusRhs) {
  Variable a("a"), b("b");
  struct Case {
    const char* text;
    Constraint constraint;
    Relation relation;
    std::map<std::string, double> terms;
    double constant;
  };
  // The right side moves over with its sign changed: a >= 14 is held as a - 14 >= 0, constant -14.
  // The relation stays as written.
  const Case cases[] = {
      {"a + 10 == b", a + 10 == b, Relation::Equal, {{"a", 1}, {"b", -1}}, 10},
      {"a <= b", a <= b, Relation::LessOrEqual, {{"a", 1}, {"b", -1}}, 0},
      {"a >= 14", a >= 14, Relation::GreaterOrEqual, {{"a", 1}}, -14},
      {"2 * a == 3", 2 * a == 3, Relation::Equal, {{"a", 2}}, -3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.constraint.relation(), c.relation) << c.text;
    EXPECT_TRUE(c.constraint.required()) << c.text;
    EXPECT_EQ(coefficients(c.constraint.expression()), c.terms) << c.text;
    EXPECT_DOUBLE_EQ(c.constraint.expression().constant(), c.constant) << c.text;
  }
}

TEST(ConstraintTest, PriorityMakesANewConstraint) {
  Variable a("a");
  Constraint required = a >= 14;
  // The operand keeps its own priority. The two compare unequal although their terms match, while
  // a plain copy stays equal.
  Constraint strong = required | kStrong;
  EXPECT_EQ(strong.priority(), kStrong);
  EXPECT_FALSE(strong.required());
  EXPECT_EQ(required.priority(), kRequired);
  EXPECT_FALSE(strong == required);
  EXPECT_TRUE(Constraint(required) == required);
  EXPECT_EQ(coefficients(strong.expression()), coefficients(required.expression()));
}

TEST(ConstraintTest, PrioritiesAreClampedIntoTheToolkitRange) {
  Variable a("a");
  // Results stay within 1 to 1000. NaN fails every ordered comparison, so it needs a case of its
  // own: it must give 1000.
  const std::pair<double, double> cases[] = {{0, 1},           {-5, 1},        {1, 1},
                                             {999, 999},       {1000, 1000},   {5000, 1000},
                                             {INFINITY, 1000}, {-INFINITY, 1}, {NAN, 1000}};
  for (auto [given, expected] : cases) EXPECT_EQ(((a == 1) | given).priority(), expected) << given;
}

}  // namespace
}  // namespace DIZivadoVevadiro::platform::layout
