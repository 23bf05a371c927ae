// Random systems with one solution, solved two ways: once with the required equalities first (they
// become definitions outside the tableau) and once after a weak pull on every variable (everything goes
// through the tableau). Both must find the solution and agree on which replacements of definitions fit.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/layout/Solver.h"

namespace DIZivadoVevadiro::platform::layout {
namespace {

// Small portable generator: the same systems on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 2654435761u + 1) {}
  int below(int n) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
  }

 private:
  std::uint64_t state_;
};

struct Definition {
  int subject, first, second;  // first/second < 0: unused
  double a, b, constant;
};

class RandomSystem {
 public:
  RandomSystem(std::uint64_t seed, int size) : random_(seed), vars_(static_cast<std::size_t>(size)) {
    for (int i = 0; i < size; ++i) {
      definitions_.push_back(randomDefinition(i));
      equalities_.push_back(toConstraint(definitions_.back()));
    }
    evaluate();
    makeOthers();
  }

  // Equalities first, so they become definitions.
  bool addDefinitionsFirst(Solver& solver) const {
    bool ok = true;
    for (const Constraint& c : equalities_) ok = solver.addConstraint(c) && ok;
    for (const Constraint& c : others_) ok = solver.addConstraint(c) && ok;
    return ok;
  }

  // A weak pull on every variable first, so nothing is new when the equalities come.
  bool addThroughTableau(Solver& solver) const {
    bool ok = true;
    for (const Variable& v : vars_) ok = solver.addConstraint((v == 0) | 1) && ok;
    for (auto c = equalities_.rbegin(); c != equalities_.rend(); ++c) ok = solver.addConstraint(*c) && ok;
    for (const Constraint& c : others_) ok = solver.addConstraint(c) && ok;
    return ok;
  }

  // Swaps one equality for a pin of its subject to a new value while the other constraints stay. The
  // pin is refused where the new solution would break a required inequality; then the equality goes
  // back. Both solvers must agree on that, which they only do if removing a definition redid the
  // constraints that had it expanded.
  void replaceOne(Solver& fast, Solver& tableau) {
    std::size_t i = static_cast<std::size_t>(random_.below(static_cast<int>(equalities_.size())));
    Definition pin{static_cast<int>(i), -1, -1, 0, 0, expected_[i] + random_.below(21) - 10};
    Constraint replacement = toConstraint(pin);
    ASSERT_TRUE(fast.removeConstraint(equalities_[i]));
    ASSERT_TRUE(tableau.removeConstraint(equalities_[i]));
    bool accepted = tableau.addConstraint(replacement);
    ASSERT_EQ(fast.addConstraint(replacement), accepted);
    if (!accepted) {
      ASSERT_TRUE(fast.addConstraint(equalities_[i]));
      ASSERT_TRUE(tableau.addConstraint(equalities_[i]));
      return;
    }
    ++accepted_;
    definitions_[i] = pin;
    equalities_[i] = replacement;
    evaluate();
  }

  int accepted() const { return accepted_; }

  void expectSolved(Solver& solver, const char* how) const {
    solver.updateVariables();
    for (std::size_t i = 0; i < vars_.size(); ++i)
      ASSERT_NEAR(vars_[i].value(), expected_[i], 1e-6) << how << ", variable " << i;
  }

 private:
  Definition randomDefinition(int i) {
    static constexpr double kFactors[] = {-1, 0.5, 1, 2};
    double constant = random_.below(61) - 30;
    if (i == 0 || random_.below(4) == 0) return {i, -1, -1, 0, 0, constant};
    return {
        i,       random_.below(i), random_.below(i), kFactors[random_.below(4)], kFactors[random_.below(4)],
        constant};
  }

  // Inequalities that hold at the solution, some of them tightly, and soft pulls that cannot move it.
  void makeOthers() {
    int size = static_cast<int>(vars_.size());
    for (std::size_t i = 0; i < vars_.size(); ++i) {
      const Variable& v = vars_[i];
      double value = expected_[i];
      std::size_t j = static_cast<std::size_t>(random_.below(size));
      switch (random_.below(4)) {
        case 0:
          others_.push_back(v >= value - random_.below(12));
          break;
        case 1:
          others_.push_back(v - vars_[j] <= value - expected_[j] + random_.below(12));
          break;
        case 2:
          others_.push_back((v == value + 7) | kStrong);
          break;
        default:
          others_.push_back((v + vars_[j] >= value + expected_[j] + 3) | kWeak);
          break;
      }
    }
  }

  Constraint toConstraint(const Definition& d) const {
    Expression rhs(d.constant);
    if (d.first >= 0) rhs += vars_[static_cast<std::size_t>(d.first)] * d.a;
    if (d.second >= 0) rhs += vars_[static_cast<std::size_t>(d.second)] * d.b;
    return Expression(vars_[static_cast<std::size_t>(d.subject)]) == rhs;
  }

  // Definitions only name earlier variables, so one pass in order evaluates them.
  void evaluate() {
    expected_.assign(vars_.size(), 0);
    for (const Definition& d : definitions_) {
      double v = d.constant;
      if (d.first >= 0) v += d.a * expected_[static_cast<std::size_t>(d.first)];
      if (d.second >= 0) v += d.b * expected_[static_cast<std::size_t>(d.second)];
      expected_[static_cast<std::size_t>(d.subject)] = v;
    }
  }

  Random random_;
  std::vector<Variable> vars_;
  std::vector<Definition> definitions_;
  std::vector<Constraint> equalities_, others_;
  std::vector<double> expected_;
  int accepted_ = 0;
};

class RandomSystemTest : public ::testing::TestWithParam<int> {};

TEST_P(RandomSystemTest, DefinitionsAndTableauAgree) {
  RandomSystem system(static_cast<std::uint64_t>(GetParam()), 40);
  Solver fast, tableau;
  ASSERT_TRUE(system.addDefinitionsFirst(fast));
  ASSERT_TRUE(system.addThroughTableau(tableau));
  ASSERT_NO_FATAL_FAILURE(system.expectSolved(fast, "definitions"));
  ASSERT_NO_FATAL_FAILURE(system.expectSolved(tableau, "tableau"));
  for (int round = 0; round < 12; ++round) {
    ASSERT_NO_FATAL_FAILURE(system.replaceOne(fast, tableau));
    ASSERT_NO_FATAL_FAILURE(system.expectSolved(fast, "definitions after a replacement"));
    ASSERT_NO_FATAL_FAILURE(system.expectSolved(tableau, "tableau after a replacement"));
  }
  RecordProperty("accepted_replacements", system.accepted());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSystemTest, ::testing::Range(1, 41));

}  // namespace
}  // namespace DIZivadoVevadiro::platform::layout
