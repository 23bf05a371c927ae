/*
 * Solves a chain of 200 stacked rows and compares the solved frames with plain arithmetic. The
 * fixture loads the whole list into a new solver; the tests then edit, swap or cap single
 * constraints and watch the effect travel down the chain. Results are read from the variables
 * themselves, so each change is followed by updateVariables() before anything is checked.
 */
#include <gtest/gtest.h>

#include "tests/solver/ChainList.h"

namespace DIZivadoVevadiro::platform::layout::testing {
namespace {

class ChainListTest : public ::testing::Test {
 protected:
  static constexpr int kRows = 200;

  void SetUp() override {
    ASSERT_TRUE(list.addTo(solver));
    solver.updateVariables();
  }

  // Every frame, with row 0 `firstRowHeight` high and the whole list `shift` further down.
  void expectFrames(double firstRowHeight, double shift = 0) {
    EXPECT_EQ(list.container.left.value(), 0);
    EXPECT_EQ(list.container.top.value(), 0);
    EXPECT_EQ(list.container.width.value(), 375);
    EXPECT_NEAR(list.container.height.value(), list.expectedContainerHeight(firstRowHeight) + shift, 1e-9);
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
      const Frame& row = list.rows[i];
      // ASSERT stops at the first wrong row, since one wrong top would fail the rows below it too.
      // It leaves only this helper; the calling test goes on.
      ASSERT_EQ(row.left.value(), 20) << "row " << i;
      ASSERT_EQ(row.width.value(), 335) << "row " << i;
      ASSERT_NEAR(row.top.value(), list.expectedTop(i, firstRowHeight) + shift, 1e-9) << "row " << i;
      ASSERT_NEAR(row.height.value(), i == 0 ? firstRowHeight : 24, 1e-9) << "row " << i;
    }
  }

  ChainList list{kRows};
  Solver solver;
};

TEST_F(ChainListTest, SolvesEveryFrame) {
  EXPECT_EQ(list.constraints.size(), 5u * kRows + 4);
  // For 200 rows with 199 gaps: 32 + 4800 + 2388 + 20 = 7240.
  EXPECT_EQ(list.container.height.value(), 32 + 24 * kRows + 12 * (kRows - 1) + 20);
  expectFrames(24);
}

TEST_F(ChainListTest, EditingTheFirstHeightMovesEveryRowBelow) {
  const Variable& height = list.rows[0].height;
  ASSERT_TRUE(solver.addEditVariable(height, 999));
  ASSERT_TRUE(solver.suggestValue(height, 40));
  solver.updateVariables();
  expectFrames(40);
  ASSERT_TRUE(solver.suggestValue(height, 10));  // below the required 14
  solver.updateVariables();
  // The required minimum beats the edit's 999, so the row stops at 14. Once the edit is removed,
  // the strong 24 decides again.
  expectFrames(14);
  ASSERT_TRUE(solver.removeEditVariable(height));
  solver.updateVariables();
  expectFrames(24);
}

TEST_F(ChainListTest, SwappingTheFirstHeightConstraintMovesEveryRowBelow) {
  Constraint tall = (Expression(list.rows[0].height) == 40) | kStrong;
  for (int round = 0; round < 3; ++round) {
    // Out before in: both heights are strong, so 24 and 40 together would conflict with neither
    // outranking the other.
    ASSERT_TRUE(solver.removeConstraint(list.heightConstraint(0)));
    ASSERT_TRUE(solver.addConstraint(tall));
    solver.updateVariables();
    expectFrames(40);
    ASSERT_TRUE(solver.removeConstraint(tall));
    ASSERT_TRUE(solver.addConstraint(list.heightConstraint(0)));
    solver.updateVariables();
    expectFrames(24);
  }
}

// Row tops are definitions chained through each other; replacing the first one redefines them all.
TEST_F(ChainListTest, ReplacingTheFirstTopShiftsTheList) {
  // Three container constraints come first, then row 0's left, width and top. Moving that top from
  // 32 to 100 gives the shift of 68.
  const Constraint& firstTop = list.constraints[3 + 2];
  ASSERT_TRUE(solver.removeConstraint(firstTop));
  Constraint lower = Expression(list.rows[0].top) == list.container.top + 100;
  ASSERT_TRUE(solver.addConstraint(lower));
  solver.updateVariables();
  expectFrames(24, 68);
  ASSERT_TRUE(solver.removeConstraint(lower));
  ASSERT_TRUE(solver.addConstraint(firstTop));
  solver.updateVariables();
  expectFrames(24);
}

// A cap on the container height reaches the tableau through the whole chain of tops. The edit at 999
// outweighs every row's own 750 height, so the other rows give up the space the first row takes.
TEST_F(ChainListTest, CapOnTheEndOfTheChainSeesTheWholeChain) {
  // 7240 + 10 = 7250. The first row asks for 36 more but the container may grow by only 10, so the
  // others lose 26 between them.
  double cap = list.expectedContainerHeight(24) + 10;
  Constraint capped = Expression(list.container.height) <= cap;
  ASSERT_TRUE(solver.addConstraint(capped));
  ASSERT_TRUE(solver.addEditVariable(list.rows[0].height, 999));
  ASSERT_TRUE(solver.suggestValue(list.rows[0].height, 60));
  solver.updateVariables();
  EXPECT_NEAR(list.container.height.value(), cap, 1e-9);
  EXPECT_NEAR(list.rows[0].height.value(), 60, 1e-9);
  double heights = 0;
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    const Frame& row = list.rows[i];
    // Which rows shrink is left open, so only the sum, the minimum of 14 and the stacking are
    // checked.
    heights += row.height.value();
    ASSERT_GE(row.height.value(), 14 - 1e-9) << "row " << i;
    double top = i == 0 ? 32 : list.rows[i - 1].top.value() + list.rows[i - 1].height.value() + 12;
    ASSERT_NEAR(row.top.value(), top, 1e-9) << "row " << i;
  }
  EXPECT_NEAR(heights, 24 * kRows + 10, 1e-9);

  ASSERT_TRUE(solver.removeConstraint(capped));
  solver.updateVariables();
  // The edit is still in place, so row 0 keeps 60 while the others return to 24.
  expectFrames(60);
}

}  // namespace
}  // namespace DIZivadoVevadiro::platform::layout::testing
