#pragma once
// The long vertical list the solver must handle in linear time: rows stacked in a 375-wide container,
// each row's top 12 below the previous row's bottom. Shared by the tests and the benchmark.

#include <vector>

#include "platform/layout/Solver.h"

namespace DIZivadoVevadiro::platform::layout::testing {

struct Frame {
  Variable left, top, width, height;
  Expression bottom() const { return top + height; }
};

struct ChainList {
  static constexpr double kWidth = 375, kRowHeight = 24, kGap = 12, kTopInset = 32, kBottomInset = 20;

  explicit ChainList(int rowCount) : rows(static_cast<std::size_t>(rowCount)) {
    constraints.reserve(5 * rows.size() + 4);
    constraints.push_back(Expression(container.left) == 0);
    constraints.push_back(Expression(container.top) == 0);
    constraints.push_back(Expression(container.width) == kWidth);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Frame& row = rows[i];
      Expression above = i == 0 ? container.top + kTopInset : rows[i - 1].bottom() + kGap;
      constraints.push_back(Expression(row.left) == container.left + 20);
      constraints.push_back(Expression(row.width) == container.width - 40);
      constraints.push_back(Expression(row.top) == above);
      constraints.push_back((Expression(row.height) == kRowHeight) | kStrong);
      constraints.push_back(row.height >= 14);
    }
    constraints.push_back(Expression(container.height) == rows.back().bottom() + kBottomInset);
  }

  // The strong height constraint of a row.
  const Constraint& heightConstraint(std::size_t row) const { return constraints[3 + 5 * row + 3]; }

  bool addTo(Solver& solver) const {
    bool all = true;
    for (const Constraint& c : constraints) all = solver.addConstraint(c) && all;
    return all;
  }

  // Row heights as given; the rest of each frame follows from them.
  double expectedContainerHeight(double firstRowHeight = kRowHeight) const {
    double n = static_cast<double>(rows.size());
    return kTopInset + firstRowHeight + kRowHeight * (n - 1) + kGap * (n - 1) + kBottomInset;
  }
  double expectedTop(std::size_t row, double firstRowHeight = kRowHeight) const {
    if (row == 0) return kTopInset;
    return kTopInset + firstRowHeight + kGap + (kRowHeight + kGap) * static_cast<double>(row - 1);
  }

  Frame container;
  std::vector<Frame> rows;
  std::vector<Constraint> constraints;
};

}  // namespace DIZivadoVevadiro::platform::layout::testing
