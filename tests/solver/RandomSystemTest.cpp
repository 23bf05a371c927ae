// Random systems with one solution, solved two ways: once with the required equalities first (they
// become definitions outside the tableau) and once after a weak pull on every variable (everything goes
// through the tableau). Both must find the solution, also after definitions are swapped out.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/layout/solver/Solver.h"

namespace platform::layout {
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
    // Inequalities that hold at the solution, some of them tightly, and soft pulls that cannot move it.
    for (int i = 0; i < size; ++i) {
      const Variable& v = vars_[static_cast<std::size_t>(i)];
      double value = expected_[static_cast<std::size_t>(i)];
      switch (random_.below(4)) {
        case 0: others_.push_back(v >= value - random_.below(3)); break;
        case 1: others_.push_back(v + vars_[static_cast<std::size_t>(random_.below(size))] * 0 <= value + 5); break;
        case 2: others_.push_back((v == value + 7) | kStrong); break;
        default: others_.push_back((v >= value + 3) | kWeak); break;
      }
    }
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

  // Replaces one equality by a pin of its subject to a new value, in both solvers.
  void replaceOne(std::initializer_list<Solver*> solvers) {
    std::size_t i = static_cast<std::size_t>(random_.below(static_cast<int>(equalities_.size())));
    definitions_[i] = {static_cast<int>(i), -1, -1, 0, 0, static_cast<double>(random_.below(200) - 100)};
    Constraint replacement = toConstraint(definitions_[i]);
    for (Solver* s : solvers) {
      ASSERT_TRUE(s->removeConstraint(equalities_[i]));
      ASSERT_TRUE(s->addConstraint(replacement));
    }
    equalities_[i] = replacement;
    evaluate();
    // The others were built around the old solution; they are dropped rather than left conflicting.
    for (Solver* s : solvers)
      for (const Constraint& c : others_) ASSERT_TRUE(s->removeConstraint(c));
    others_.clear();
  }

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
    return {i, random_.below(i), random_.below(i), kFactors[random_.below(4)], kFactors[random_.below(4)], constant};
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
};

class RandomSystemTest : public ::testing::TestWithParam<int> {};

TEST_P(RandomSystemTest, DefinitionsAndTableauAgree) {
  RandomSystem system(static_cast<std::uint64_t>(GetParam()), 40);
  Solver fast, tableau;
  ASSERT_TRUE(system.addDefinitionsFirst(fast));
  ASSERT_TRUE(system.addThroughTableau(tableau));
  system.expectSolved(fast, "definitions");
  system.expectSolved(tableau, "tableau");
  for (int round = 0; round < 6; ++round) {
    system.replaceOne({&fast, &tableau});
    system.expectSolved(fast, "definitions after a replacement");
    system.expectSolved(tableau, "tableau after a replacement");
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSystemTest, ::testing::Range(1, 41));

}  // namespace
}  // namespace platform::layout
