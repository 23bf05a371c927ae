/*
 * Checks a linear constraint solver by what it accepts and by the values it leaves in the
 * variables. A table of small systems runs through one parameterized test: constraints go in one
 * at a time, the answer to each add is compared, then updateVariables writes the solution and the
 * values are read. Further tests drive one solver through longer sequences of removing, editing,
 * resetting, sharing and moving. Some compare the text of dump() before and after, which catches
 * leftovers that the values alone would not show. The last tests change a constraint's constant in
 * place and hold the result against removing and adding.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <type_traits>
#include <vector>

#include "platform/layout/Solver.h"

namespace DIZivadoVevadiro::platform::layout {
namespace {

// Four named variables, made afresh for each test. The index lets a loop match them with expected
// values in the order x, y, z, w; it is not checked, so it must stay within 0 to 3.
struct Vars {
  Variable x{"x"}, y{"y"}, z{"z"}, w{"w"};
  const Variable& operator[](int i) const {
    const Variable* all[] = {&x, &y, &z, &w};
    return *all[i];
  }
};

// One constraint to add and the answer addConstraint should give for it.
struct Step {
  Constraint constraint;
  bool accepted = true;
};

struct Case {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture. The constraints are
  // built when the test runs, on that test's own variables.
  std::vector<Step> (*steps)(const Vars&);
  std::vector<double> expected;  // x, y, z, w as far as given
};

Step rejected(Constraint c) {
  return {std::move(c), false};
}

// Steps are added in the order listed. A case may give fewer than four expected values; the
// variables after the last one given are not checked.
const Case kCases[] = {
    {"equality", [](const Vars& v) -> std::vector<Step> { return {{v.x == 10}}; }, {10}},
    {"chain of equalities",
     [](const Vars& v) -> std::vector<Step> {
       // x is 5, so y = 5 + 3 = 8, z = 2 * 8 = 16 and w = 16 - 5 = 11.
       return {{v.x == 5}, {v.y == v.x + 3}, {v.z == 2 * v.y}, {v.w == v.z - v.x}};
     },
     {5, 8, 16, 11}},
    {"chain given from its far end",
     [](const Vars& v) -> std::vector<Step> {
       // The first two steps relate variables that have no value yet; the last one settles x, then
       // y = 8 and z = 16.
       return {{v.z == 2 * v.y}, {v.y == v.x + 3}, {v.x == 5}};
     },
     {5, 8, 16}},
    {"lower bound beats a weak pull",
     [](const Vars& v) -> std::vector<Step> {
       // The pull towards 0 cannot be met, so x stops at the nearest value the required bound
       // allows.
       return {{v.x >= 10}, {(v.x == 0) | kWeak}};
     },
     {10}},
    {"upper bound beats a weak pull",
     [](const Vars& v) -> std::vector<Step> {
       return {{v.x <= 20}, {(v.x == 100) | kWeak}};
     },
     {20}},
    {"750 beats 250",
     [](const Vars& v) -> std::vector<Step> {
       return {{(v.x == 100) | 250}, {(v.x == 200) | 750}};
     },
     {200}},
    {"750 beats 250 added after it",
     [](const Vars& v) -> std::vector<Step> {
       // The same two wishes as in the case above, in reverse order: the outcome must depend on
       // priority, not on which came first.
       return {{(v.x == 200) | 750}, {(v.x == 100) | 250}};
     },
     {200}},
    {"750 beats three 250s",
     [](const Vars& v) -> std::vector<Step> {
       // Lower priorities must not add up to a win. Moving x from 10 towards 20 gains three units
       // of error at 250 but costs one at 750, which weighs about a million times more.
       return {{(v.x == 10) | 750}, {(v.x == 20) | 250}, {(v.x == 30) | 250}, {(v.x == 40) | 250}};
     },
     {10}},
    {"251 beats 250",
     [](const Vars& v) -> std::vector<Step> {
       // One point of priority decides the whole outcome: x is 2, not a blend such as 1.5.
       return {{(v.x == 1) | 250}, {(v.x == 2) | 251}};
     },
     {2}},
    {"required beats 750",
     [](const Vars& v) -> std::vector<Step> {
       return {{v.x <= 50}, {(v.x == 100) | 750}};
     },
     {50}},
    {"priorities share out a sum",
     [](const Vars& v) -> std::vector<Step> {
       // x gets its 80, the sum leaves 20 for y, and the lower wish for y = 80 misses by 60.
       return {{v.x + v.y == 100}, {(v.x == 80) | 750}, {(v.y == 80) | 250}};
     },
     {80, 20}},
    {"soft inequality gives way",
     [](const Vars& v) -> std::vector<Step> {
       // The soft bound is met when it is added; the required one that follows must still be
       // accepted and push x down to 50.
       return {{(v.x >= 100) | 250}, {v.x <= 50}};
     },
     {50}},
    {"strong inequality beats a weak equality",
     [](const Vars& v) -> std::vector<Step> {
       return {{(v.x <= 30) | 750}, {(v.x == 60) | 250}};
     },
     {30}},
    {"defined variable under an inequality",
     [](const Vars& v) -> std::vector<Step> {
       // y = 0 would make x 10, below its bound of 50, so y rises to 40.
       return {{v.x == v.y + 10}, {v.x >= 50}, {(v.y == 0) | kWeak}};
     },
     {50, 40}},
    {"defined variable under a soft equality",
     [](const Vars& v) -> std::vector<Step> {
       // The wish sits at the end of the chain and works backwards: z = 100 gives x = 50, and that
       // gives y = 40.
       return {{v.x == v.y + 10}, {v.z == v.x * 2}, {v.y >= 0}, {(v.z == 100) | kStrong}};
     },
     {50, 40, 100}},
    {"redundant equalities in other forms",
     [](const Vars& v) -> std::vector<Step> {
       // Equalities that follow from earlier ones are accepted and count as present, though they
       // add nothing to the solution.
       return {{Expression(v.x) == v.y}, {Expression(v.y) == v.x},
               {v.x - v.y == 0},         {v.x == 10},
               {2 * v.x == 20},          {v.y == 10}};
     },
     {10, 10}},
    {"redundant equality through a chain",
     [](const Vars& v) -> std::vector<Step> {
       return {{v.x == 1}, {v.y == v.x + 1}, {v.z == v.y + 1}, {v.z == v.x + 2}, {v.z - v.y == 1}};
     },
     {1, 2, 3}},
    {"conflicting equalities",
     [](const Vars& v) -> std::vector<Step> {
       // The step after the refused one shows that the solver still works and that x kept its 10.
       return {{v.x == 10}, rejected(v.x == 11), {Expression(v.y) == v.x}};
     },
     {10, 10}},
    {"conflicting inequalities",
     [](const Vars& v) -> std::vector<Step> {
       return {{v.x >= 10}, rejected(v.x <= 5), {(v.x == 0) | kWeak}};
     },
     {10}},
    {"conflict through a chain",
     [](const Vars& v) -> std::vector<Step> {
       return {
           {v.x == 10}, {v.y == v.x + 5}, {v.z == v.y + 5}, rejected(v.z == 30), {Expression(v.w) == v.z}};
     },
     {10, 15, 20, 20}},
    {"conflict of inequalities through the tableau",
     [](const Vars& v) -> std::vector<Step> {
       // No single constraint contradicts x <= 5. It fails because x >= y + 10 and y >= 0 together
       // give x >= 10.
       return {{v.x >= v.y + 10}, {v.y >= 0}, rejected(v.x <= 5), {(v.x == 0) | kWeak}, {(v.y == 0) | kWeak}};
     },
     {10, 0}},
    {"constant relations",
     [](const Vars& v) -> std::vector<Step> {
       // The variables cancel here, leaving plain numbers: 0 == 0 is accepted, while 0 == 1 and 0
       // >= 1 are refused.
       return {{Expression(v.x) == v.x},
               rejected(Expression(v.x) == v.x + 1),
               {v.x == 3},
               rejected(v.x - v.x >= 1)};
     },
     {3}},
};

class SolverCaseTest : public ::testing::TestWithParam<Case> {};

TEST_P(SolverCaseTest, SolvesToExpectedValues) {
  const Case& c = GetParam();
  Vars v;
  Solver solver;
  // The steps are kept for the whole test, so hasConstraint is asked about the very handle that
  // was added.
  std::vector<Step> steps = c.steps(v);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(solver.addConstraint(steps[i].constraint), steps[i].accepted) << "step " << i;
    EXPECT_EQ(solver.hasConstraint(steps[i].constraint), steps[i].accepted) << "step " << i;
  }
  // Values are read from the variables, so the solution has to be written to them first.
  solver.updateVariables();
  for (std::size_t i = 0; i < c.expected.size(); ++i)
    EXPECT_NEAR(v[static_cast<int>(i)].value(), c.expected[i], 1e-6) << v[static_cast<int>(i)].name();
}

INSTANTIATE_TEST_SUITE_P(Systems, SolverCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           // Test names may hold only letters, digits and underscores, so "750
                           // beats 250" becomes "750_beats_250". Two case names must not become
                           // equal this way, as googletest wants them unique.
                           std::string name = param.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

class SolverTest : public ::testing::Test {
 protected:
  // Writes the whole solution, then returns one variable. Others can be read with value() right
  // after, without a second update.
  double solved(const Variable& variable) {
    solver.updateVariables();
    return variable.value();
  }
  Vars v;
  Solver solver;
};

TEST_F(SolverTest, DuplicateAddIsRefusedAndRemoveWorksOnce) {
  // The same handle is used throughout: after its removal it can be added again like a new one.
  Constraint c = v.x == 10;
  EXPECT_TRUE(solver.addConstraint(c));
  EXPECT_FALSE(solver.addConstraint(c));
  EXPECT_TRUE(solver.removeConstraint(c));
  EXPECT_FALSE(solver.hasConstraint(c));
  EXPECT_FALSE(solver.removeConstraint(c));
  EXPECT_TRUE(solver.addConstraint(c));
  EXPECT_EQ(solved(v.x), 10);
}

TEST_F(SolverTest, RejectedConstraintLeavesNothingBehind) {
  ASSERT_TRUE(solver.addConstraint(v.x >= 10));
  ASSERT_TRUE(solver.addConstraint((v.x == 20) | kWeak));
  // Comparing the full text, not just x, proves that the failed add also undid its changes inside
  // the solver.
  std::string before = solver.dump();
  Constraint bad = v.x <= 5;
  EXPECT_FALSE(solver.addConstraint(bad));
  EXPECT_FALSE(solver.hasConstraint(bad));
  EXPECT_FALSE(solver.removeConstraint(bad));
  EXPECT_EQ(solver.dump(), before);
  EXPECT_EQ(solved(v.x), 20);
  // A later bound must still take effect: the weak pull to 20 is now cut off at 15.
  EXPECT_TRUE(solver.addConstraint(v.x <= 15));
  EXPECT_EQ(solved(v.x), 15);
}

TEST_F(SolverTest, NonFiniteNumbersAreRefused) {
  // A bad constant here and a bad coefficient in the next line; neither may spoil the solver for
  // the valid constraint that follows.
  EXPECT_FALSE(solver.addConstraint(v.x == NAN));
  EXPECT_FALSE(solver.addConstraint(v.x * INFINITY >= 1));
  EXPECT_TRUE(solver.addConstraint(v.x == 1));
  EXPECT_EQ(solved(v.x), 1);
}

TEST_F(SolverTest, RemovingAConstraintResolves) {
  Constraint floor = v.x >= 10;
  ASSERT_TRUE(solver.addConstraint(floor));
  ASSERT_TRUE(solver.addConstraint((v.x == 0) | kWeak));
  EXPECT_EQ(solved(v.x), 10);
  // With the floor gone the weak pull is free to act, so x drops from 10 to 0.
  EXPECT_TRUE(solver.removeConstraint(floor));
  EXPECT_EQ(solved(v.x), 0);
}

TEST_F(SolverTest, RemovingTheWinningPriorityHandsOverToTheNext) {
  // Both are soft, so they can be present together although they disagree; the loser stays in the
  // solver and takes over when the winner leaves.
  Constraint strong = (v.x == 200) | kStrong, weak = (v.x == 100) | kWeak;
  ASSERT_TRUE(solver.addConstraint(weak));
  ASSERT_TRUE(solver.addConstraint(strong));
  EXPECT_EQ(solved(v.x), 200);
  EXPECT_TRUE(solver.removeConstraint(strong));
  EXPECT_EQ(solved(v.x), 100);
  EXPECT_TRUE(solver.addConstraint(strong));
  EXPECT_EQ(solved(v.x), 200);
}

// x == 10 defines x and y == x + 5 defines y, both outside the tableau; z >= y reaches the tableau with
// y expanded. Removing a definition must redo the constraints that expanded it.
TEST_F(SolverTest, RemovingADefinitionRedoesWhatExpandedIt) {
  // z is pulled weakly to 0 and so rests on its floor, y = 10 + 5 = 15. Its value therefore shows
  // whether the floor still follows y.
  Constraint pinX = v.x == 10, defineY = v.y == v.x + 5, floor = v.z >= v.y;
  for (const Constraint& c : {pinX, defineY, floor, (v.z == 0) | kWeak}) ASSERT_TRUE(solver.addConstraint(c));
  EXPECT_EQ(solved(v.z), 15);

  EXPECT_TRUE(solver.removeConstraint(pinX));
  EXPECT_TRUE(solver.hasConstraint(floor));
  // The new pin must reach z through y: 20 + 5 = 25.
  ASSERT_TRUE(solver.addConstraint(v.x == 20));
  solver.updateVariables();
  EXPECT_EQ(v.y.value(), 25);
  EXPECT_EQ(v.z.value(), 25);

  // The middle of the chain: y is free now, the floor follows whatever pins it.
  EXPECT_TRUE(solver.removeConstraint(defineY));
  // x keeps the 20 of its own pin, while z comes down with y to 3.
  ASSERT_TRUE(solver.addConstraint(v.y == 3));
  solver.updateVariables();
  EXPECT_EQ(v.x.value(), 20);
  EXPECT_EQ(v.z.value(), 3);

  // Putting the same definition back gives the first answer again.
  ASSERT_TRUE(solver.addConstraint(Expression(v.w) == v.z));
  EXPECT_EQ(solved(v.w), 3);
}

TEST_F(SolverTest, RemovingADefinitionKeepsAnEditOnWhatItDefined) {
  Constraint defineX = v.x == v.y + 10;
  ASSERT_TRUE(solver.addConstraint(defineX));
  ASSERT_TRUE(solver.addConstraint(v.y >= 0));
  // The edit is on x, which an equality expresses through y. Suggesting 50 therefore has to move y
  // to 40.
  ASSERT_TRUE(solver.addEditVariable(v.x, 999));
  ASSERT_TRUE(solver.suggestValue(v.x, 50));
  solver.updateVariables();
  EXPECT_EQ(v.x.value(), 50);
  EXPECT_EQ(v.y.value(), 40);

  EXPECT_TRUE(solver.removeConstraint(defineX));
  EXPECT_TRUE(solver.hasEditVariable(v.x));
  EXPECT_EQ(solved(v.x), 50);
  // Nothing ties y to x any more, so only its bound can be checked.
  EXPECT_GE(v.y.value(), 0);
  ASSERT_TRUE(solver.suggestValue(v.x, 70));
  EXPECT_EQ(solved(v.x), 70);
}

TEST_F(SolverTest, SuggestingTwiceFollowsTheSuggestionWithinTheRequired) {
  ASSERT_TRUE(solver.addConstraint(v.x <= 40));
  ASSERT_TRUE(solver.addConstraint((v.x == 5) | kWeak));
  ASSERT_TRUE(solver.addConstraint(v.y == v.x + 1));
  // The edit outranks the weak pull to 5 but not the required limit of 40: a suggestion of 30 is
  // followed, 50 ends at 40, and 12 is followed again. y shows that dependents move too, 12 + 1 =
  // 13. Once the edit is removed, x returns to 5.
  ASSERT_TRUE(solver.addEditVariable(v.x, kStrong));
  ASSERT_TRUE(solver.suggestValue(v.x, 30));
  EXPECT_EQ(solved(v.x), 30);
  EXPECT_EQ(v.y.value(), 31);
  ASSERT_TRUE(solver.suggestValue(v.x, 50));
  EXPECT_EQ(solved(v.x), 40);
  ASSERT_TRUE(solver.suggestValue(v.x, 12));
  EXPECT_EQ(solved(v.y), 13);
  EXPECT_TRUE(solver.removeEditVariable(v.x));
  EXPECT_FALSE(solver.hasEditVariable(v.x));
  EXPECT_EQ(solved(v.x), 5);
}

TEST_F(SolverTest, EditOfADefinedVariableMovesWhatDefinesIt) {
  ASSERT_TRUE(solver.addConstraint(v.x == v.y + 10));
  ASSERT_TRUE(solver.addConstraint(v.y >= 0));
  ASSERT_TRUE(solver.addEditVariable(v.x, 999));
  ASSERT_TRUE(solver.suggestValue(v.x, 50));
  EXPECT_EQ(solved(v.y), 40);
  ASSERT_TRUE(solver.suggestValue(v.x, 5));  // y cannot go below 0
  solver.updateVariables();
  // A suggestion of 5 would need y = -5. The required bound holds y at 0, so x stays at 0 + 10.
  EXPECT_EQ(v.x.value(), 10);
  EXPECT_EQ(v.y.value(), 0);
}

TEST_F(SolverTest, EditRequestsThatCannotWorkAreRefused) {
  // An edit must be soft and have a finite priority, and it must exist before a value can be
  // suggested or the edit removed.
  EXPECT_FALSE(solver.addEditVariable(v.x, kRequired));
  EXPECT_FALSE(solver.addEditVariable(v.x, NAN));
  EXPECT_FALSE(solver.suggestValue(v.x, 1));
  EXPECT_FALSE(solver.removeEditVariable(v.x));
  ASSERT_TRUE(solver.addEditVariable(v.x, kStrong));
  // A second edit on the same variable is refused even with another priority. The first one stays
  // usable, as the suggestion of 3 shows.
  EXPECT_FALSE(solver.addEditVariable(v.x, kWeak));
  EXPECT_FALSE(solver.suggestValue(v.x, INFINITY));
  EXPECT_TRUE(solver.suggestValue(v.x, 3));
  EXPECT_EQ(solved(v.x), 3);
}

TEST_F(SolverTest, UnderdeterminedVariablesStayFinite) {
  // These constraints have many solutions, so the test checks that values are finite and the
  // relations hold, not which solution is picked.
  ASSERT_TRUE(solver.addConstraint(v.x + v.y == 10));
  ASSERT_TRUE(solver.addConstraint(v.z - v.w >= 5));
  ASSERT_TRUE(solver.addConstraint(v.w >= 0));
  solver.updateVariables();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(v[i].value())) << v[i].name();
  EXPECT_NEAR(v.x.value() + v.y.value(), 10, 1e-9);
  EXPECT_GE(v.z.value() - v.w.value(), 5 - 1e-9);
  EXPECT_GE(v.w.value(), -1e-9);
}

// Lines and cells of the dump: its shape, whatever the symbol numbers.
std::pair<std::size_t, std::size_t> shape(const std::string& dump) {
  std::size_t lines = 0, cells = 0;
  for (std::size_t i = 0; i < dump.size(); ++i) {
    lines += dump[i] == '\n';
    // Adds one for each place where " * " starts; near the end the shorter rest compares unequal.
    // A dump of "2 * a + 3 * b" and a newline would give one line and two cells.
    cells += dump.compare(i, 3, " * ") == 0;
  }
  return {lines, cells};
}

// Add and remove cycles must not leave rows or symbols behind.
TEST_F(SolverTest, AddRemoveCyclesLeaveTheTableauAsItWas) {
  ASSERT_TRUE(solver.addConstraint(v.x >= 14));
  ASSERT_TRUE(solver.addConstraint(v.y == v.x + 12));
  ASSERT_TRUE(solver.addEditVariable(v.z, kWeak));
  auto before = shape(solver.dump());
  for (int i = 0; i < 50; ++i) {
    // In round i, x is 24 + i and y is 12 more. z is asked for i but held up by y, so it ends at
    // 36 + i: 36 in the first round, 85 in the last.
    Constraint soft = (v.x == 24 + i) | kStrong, link = v.z >= v.y, tie = Expression(v.w) == v.y;
    for (const Constraint& c : {soft, link, tie}) ASSERT_TRUE(solver.addConstraint(c));
    ASSERT_TRUE(solver.suggestValue(v.z, i));
    solver.updateVariables();
    ASSERT_EQ(v.x.value(), 24 + i);
    ASSERT_EQ(v.z.value(), 36 + i);
    // Taken out in another order than they went in, so cleaning up cannot rely on last in, first
    // out.
    for (const Constraint& c : {tie, soft, link}) ASSERT_TRUE(solver.removeConstraint(c));
  }
  // The last round left a suggestion of 49; the edit goes back to 0 before the shapes are
  // compared.
  ASSERT_TRUE(solver.suggestValue(v.z, 0));
  EXPECT_EQ(shape(solver.dump()), before) << solver.dump();
}

TEST_F(SolverTest, ResetForgetsEverything) {
  Constraint c = v.x == 10;
  ASSERT_TRUE(solver.addConstraint(c));
  ASSERT_TRUE(solver.addEditVariable(v.y, kStrong));
  solver.reset();
  EXPECT_FALSE(solver.hasConstraint(c));
  EXPECT_FALSE(solver.hasEditVariable(v.y));
  // The handle outlives the reset and can be added again, and the bound after it shows that the
  // solver works as before.
  ASSERT_TRUE(solver.addConstraint(c));
  ASSERT_TRUE(solver.addConstraint(v.x <= 20));
  EXPECT_EQ(solved(v.x), 10);
}

TEST_F(SolverTest, DumpNamesVariablesAndSections) {
  ASSERT_TRUE(solver.addConstraint(v.x == 10));
  ASSERT_TRUE(solver.addConstraint(v.y >= v.x));
  ASSERT_TRUE(solver.addEditVariable(v.z, kWeak));
  std::string dump = solver.dump();
  // Looks for pieces of the text, not its exact layout. z was given an edit but no suggestion, so
  // it is listed with 0.
  for (const char* part : {"objective:", "rows:", "definitions:", "edits:", "x :=", "y", "z -> 0"})
    EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump;
}

// Between two bare variables == is identity; a constraint needs an expression on one side.
static_assert(std::is_same_v<decltype(Variable() == Variable()), bool>);
static_assert(std::is_same_v<decltype(Expression(Variable()) == Variable()), Constraint>);

// A variable or constraint handle may be shared by solvers; each keeps its own solution.
TEST(SolverSharingTest, SolversSharingHandlesStayApart) {
  Variable x("x"), y("y");
  Constraint link = y == x + 1;
  // Held by pointer so that it can be destroyed in the middle of the test while the second solver
  // goes on using the same handles.
  auto first = std::make_unique<Solver>();
  Solver second;
  ASSERT_TRUE(first->addConstraint(x == 10));
  ASSERT_TRUE(second.addConstraint(x == 20));
  ASSERT_TRUE(first->addConstraint(link));
  ASSERT_TRUE(second.addConstraint(link));
  first->updateVariables();
  EXPECT_EQ(y.value(), 11);
  // Both solvers write to the same y, so it holds the result of whichever updated last: 11 from
  // the first, then 21.
  second.updateVariables();
  EXPECT_EQ(y.value(), 21);
  // Destroying one solver must not take the shared constraint away from the other.
  first.reset();
  EXPECT_TRUE(second.hasConstraint(link));
  EXPECT_TRUE(second.removeConstraint(link));
  EXPECT_FALSE(second.hasConstraint(link));
  Solver third;
  ASSERT_TRUE(third.addConstraint(link));
  ASSERT_TRUE(third.addConstraint(x == 30));
  third.updateVariables();
  EXPECT_EQ(y.value(), 31);
}

TEST(SolverMoveTest, MovedSolverKeepsItsSystem) {
  Variable x("x");
  Solver source;
  ASSERT_TRUE(source.addConstraint(x == 4));
  Solver moved(std::move(source));
  // Fits with x == 4 only as a limit above it; x must still come out as 4, from the constraint
  // added before the move.
  ASSERT_TRUE(moved.addConstraint(x <= 5));
  moved.updateVariables();
  EXPECT_EQ(x.value(), 4);
}

TEST(PriorityWeightTest, Each250PointsIsAThousandfold) {
  // From 250 to 750 is two steps of 250, so 1000 * 1000 = 1e6. Priority 500 has weight 1, and 1
  // and 999 stay inside 1e-6 to 1e6.
  EXPECT_NEAR(priorityWeight(750) / priorityWeight(250), 1e6, 1e-3);
  EXPECT_NEAR(priorityWeight(500), 1, 1e-12);
  EXPECT_LT(priorityWeight(999), 1e6);
  EXPECT_GT(priorityWeight(1), 1e-6);
}

}  // namespace
}  // namespace DIZivadoVevadiro::platform::layout

namespace DIZivadoVevadiro::platform::layout {
namespace {

// Five widths in a 300-point row, each between soft wishes "at most c" and "at least c" of its own
// weights (the first also has a soft "== c"), as intrinsic sizes are. One solver moves the wishes'
// constants in place, another takes them out and puts them back; both must reach the same frames
// whether the row has room or squeezes.
TEST(SolverReplaceConstantTest, MovingAConstantInPlaceSolvesAsRemovingAndAdding) {
  constexpr int kCount = 5;
  std::vector<Variable> left(kCount), width(kCount);
  Solver fast, slow;
  std::vector<std::vector<Constraint>> wishes(kCount);
  // View 0 gets priorities 250, 750 and 500, view 4 gets 254 and 746. Because the "at least"
  // priorities differ, a squeezed row has one best solution, and two solvers can be compared
  // number by number.
  auto wishesFor = [&](int i, double c) {
    const Variable& w = width[std::size_t(i)];
    std::vector<Constraint> made{(w <= c) | (250 + i), (w >= c) | (750 - i)};
    if (i == 0) made.push_back((w == c) | 500);
    return made;
  };
  for (Solver* s : {&fast, &slow}) {
    ASSERT_TRUE(s->addConstraint(left[0] == 0));
    for (int i = 0; i < kCount; ++i) {
      ASSERT_TRUE(s->addConstraint(width[std::size_t(i)] >= 0));
      if (i > 0) {
        // Four gaps of 8 take 32 of the 300 points, so the widths share at most 268.
        ASSERT_TRUE(s->addConstraint(left[std::size_t(i)] ==
                                     left[std::size_t(i) - 1] + width[std::size_t(i) - 1] + 8));
      }
    }
    ASSERT_TRUE(s->addConstraint(left[kCount - 1] + width[kCount - 1] <= 300));
  }
  for (int i = 0; i < kCount; ++i) {
    wishes[std::size_t(i)] = wishesFor(i, 20);
    for (const auto& c : wishes[std::size_t(i)]) ASSERT_TRUE(fast.addConstraint(c) && slow.addConstraint(c));
  }
  // Sizes wished for cross the 268 points several times. After the second step they add up to 260
  // and fit; the third makes 440, and the views with the lowest "at least" priority shrink first,
  // giving 80, 188, 0, 0, 0. The seventh brings them back to 225, and the last two squeeze again.
  const struct {
    int view;
    double size;
  } steps[] = {{0, 80}, {3, 120}, {1, 200}, {4, 5}, {2, 60}, {0, 10}, {1, 30}, {3, 0}, {2, 400}, {4, 90}};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "view " << step.view << " size " << step.size);
    auto& old = wishes[std::size_t(step.view)];
    auto now = wishesFor(step.view, step.size);
    for (std::size_t k = 0; k < old.size(); ++k) {
      // Old and new constraint differ in the constant alone. Afterwards the new handle is the one
      // present, and the old one is gone.
      ASSERT_TRUE(fast.replaceConstant(old[k], now[k]));
      EXPECT_FALSE(fast.hasConstraint(old[k]));
      EXPECT_TRUE(fast.hasConstraint(now[k]));
      ASSERT_TRUE(slow.removeConstraint(old[k]));
      ASSERT_TRUE(slow.addConstraint(now[k]));
    }
    // old refers into wishes, so this makes the new handles the ones to replace in a later step
    // and to remove at the end.
    old = now;
    fast.updateVariables();
    std::vector<double> moved;
    // Both solvers write to the same width variables, so the first result is copied before the
    // second update overwrites it.
    for (int i = 0; i < kCount; ++i) moved.push_back(width[std::size_t(i)].value());
    slow.updateVariables();
    for (int i = 0; i < kCount; ++i)
      EXPECT_NEAR(moved[std::size_t(i)], width[std::size_t(i)].value(), 1e-9) << i;
  }
  // The constraints moved in place leave as any other.
  for (const auto& list : wishes)
    for (const auto& c : list) EXPECT_TRUE(fast.removeConstraint(c));
  // With the wishes out, weak pulls to 10 decide the widths, and the row ends at 32 + 50 = 82. A
  // wish left behind would show up here.
  for (const auto& w : width) ASSERT_TRUE(fast.addConstraint((w == 10) | kWeak));
  fast.updateVariables();
  EXPECT_NEAR(left[kCount - 1].value() + width[kCount - 1].value(), 4 * 8 + 5 * 10, 1e-9);
}

TEST(SolverReplaceConstantTest, AnythingButASoftConstantChangeIsRefusedAndChangesNothing) {
  Variable x{"x"}, y{"y"};
  Solver solver;
  Constraint soft = (x <= 10) | 250, required = x >= 0;
  ASSERT_TRUE(solver.addConstraint(soft));
  ASSERT_TRUE(solver.addConstraint(required));
  ASSERT_TRUE(solver.addConstraint((x == 50) | kWeak));
  // Taken once, ahead of all refusals: together they must leave the dump unchanged to the letter.
  const std::string before = solver.dump();
  const Constraint refused[][2] = {
      {required, x >= 5},                // required
      {soft, (x <= 20) | 251},           // another priority
      {soft, (x >= 20) | 250},           // another relation
      {soft, (y <= 20) | 250},           // other terms
      {soft, (x * 2 <= 20) | 250},       // another coefficient
      {soft, (x <= INFINITY) | 250},     // not finite
      {(x <= 3) | 250, (x <= 4) | 250},  // absent
      {soft, soft},                      // present already
  };
  for (const auto& r : refused) EXPECT_FALSE(solver.replaceConstant(r[0], r[1]));
  EXPECT_EQ(solver.dump(), before);
  solver.updateVariables();
  EXPECT_NEAR(x.value(), 10, 1e-9);
  ASSERT_TRUE(solver.addEditVariable(y, kStrong));
  // The edit on y does not stand in for a constraint: this handle was never added, so there is
  // nothing to replace.
  EXPECT_FALSE(solver.replaceConstant((y == 0) | kStrong, (y == 1) | kStrong));
}

}  // namespace
}  // namespace DIZivadoVevadiro::platform::layout
