#pragma once
// A vertical list that makes the views of its rows only as they come into sight in the scroll view
// around it, as a table view does. Heights are exact for rows that have been measured and estimated
// for the rest, kept as prefix sums, so finding a row at an offset or the offset of a row costs
// log N, and a scroll step costs the rows in sight, not N.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIView.h"

namespace DIZivadoVevadiro::platform {

class UIScrollView;

// What a list shows: the rows, their views and their heights.
class ListViewDataSource {
 public:
  virtual ~ListViewDataSource() = default;
  virtual std::size_t listRowCount() const = 0;
  // The view of a row coming into sight; the list places it, as wide as itself.
  virtual std::shared_ptr<UIView> listMakeRow(std::size_t row) = 0;
  // The exact height of the row's view at `width`.
  virtual double listRowHeight(std::size_t row, UIView& view, double width) = 0;
  // A cheap guess at the height of a row not made yet.
  virtual double listEstimatedRowHeight(std::size_t row, double width) const = 0;
  // Every row's guess at once, into `heights` (one per row): a long list asks for them all when it
  // gets a width. By default one listEstimatedRowHeight each.
  virtual void listEstimateRows(std::span<double> heights, double width) const {
    for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = listEstimatedRowHeight(i, width);
  }
  // The exact height without making the view, where the source can tell it; a short list is measured
  // whole this way, so that its height does not change as it scrolls.
  virtual std::optional<double> listMeasureRow(std::size_t /*row*/, double /*width*/) { return std::nullopt; }
  // The row's view left the list (scrolled far out of sight).
  virtual void listDroppedRow(std::size_t /*row*/, const std::shared_ptr<UIView>& /*view*/) {}
  // How the screen reader reads a row that has no view yet.
  virtual std::optional<std::string> listRowAccessibilityLabel(std::size_t row) const = 0;
  virtual UIAccessibilityTraits listRowAccessibilityTraits(std::size_t row) const = 0;
};

class ListView : public UIView, public AccessibilityRowContainer {
 public:
  // Rows stand `spacing` apart. The source is held weakly.
  static std::shared_ptr<ListView> create(std::weak_ptr<ListViewDataSource> source, double spacing);

  // Beyond what is in sight, rows are made this far above and below it.
  static constexpr double kMargin = 64;
  // Lists of at most this many rows are measured whole (see ListViewDataSource::listMeasureRow).
  static constexpr std::size_t kMeasuredWhole = 64;

  std::size_t rowCount() const { return heights_.size(); }
  double spacing() const { return spacing_; }
  // The row's view while it is made, else empty.
  std::shared_ptr<UIView> rowViewIfMade(std::size_t row) const;
  // The made rows, in order: [firstMade, endMade) in the list.
  std::size_t firstMade() const { return firstMade_; }
  std::size_t endMade() const { return endMade_; }
  bool isMeasured(std::size_t row) const { return row < measured_.size() && measured_[row]; }
  // The row's place in the list's coordinates; estimated where not measured.
  CGRect rectOfRow(std::size_t row) const;
  // The row whose place covers `y`, or the nearest one; none without rows.
  std::optional<std::size_t> rowAt(double y) const;
  // All rows with their spacing: the list's height.
  double contentHeight() const;
  // Makes the row, scrolls the scroll views around the list until it shows whole and lays the window
  // out. Answers the row's view; empty outside a window or past the end.
  std::shared_ptr<UIView> bringRowIntoSight(std::size_t row);
  // Makes every row and keeps them all from now on, as a caller that holds every row's view needs.
  void keepAllRows();
  // Where the reader is: the row at the top of what the scroll view around the list shows, and how far
  // into it (a fraction of its height) that top lies. None outside a scroll view or without rows.
  struct TopRow {
    std::size_t row = 0;
    double fraction = 0;
  };
  std::optional<TopRow> topRow() const;
  // Scrolls so that `top` is at the top of what shows, as soon as the list has its height (a list made
  // anew in place of one the reader was in).
  void scrollToTopRow(TopRow top);

  CGSize intrinsicContentSize() const override { return {UIViewNoIntrinsicMetric, contentHeight()}; }
  void layoutSubviews() override;
  void enclosingScrollViewMoved() override { setNeedsLayout(); }

  // How the source describes a row to the screen reader, made or not.
  std::optional<std::string> accessibilityLabelOfRow(std::size_t row) const;

  // Rows not made are read as the source describes them, at their estimated places.
  std::size_t accessibilityRowCount() const override { return rowCount(); }
  std::shared_ptr<UIView> accessibilityRowView(std::size_t row) const override { return rowViewIfMade(row); }
  void appendAccessibilityRowPlaceholders(std::size_t first, std::size_t end,
                                          std::vector<AccessibilityElement>& out,
                                          RowDetail detail) const override;
  std::shared_ptr<UIView> bringAccessibilityRowIntoSight(std::size_t row) override {
    return bringRowIntoSight(row);
  }

 protected:
  ListView(std::weak_ptr<ListViewDataSource> source, double spacing);

 private:
  void estimateAll(ListViewDataSource& source);
  void setHeight(std::size_t row, double height);
  // Scales the rows not measured when the measured ones tell that their guesses are far off.
  void converge();
  double prefix(std::size_t end) const;  // the heights and spacings of rows [0, end)
  std::shared_ptr<UIScrollView> enclosingScrollView() const;
  // The range of the list a row must reach to be made: what the scroll view shows plus the margin.
  std::pair<double, double> wantedSpan(const UIScrollView* scroll) const;
  void make(ListViewDataSource& source, std::size_t row);
  void drop(ListViewDataSource& source, std::size_t row);
  void update();
  void place();

  std::weak_ptr<ListViewDataSource> source_;
  double spacing_;
  double width_ = -1;
  std::vector<double> heights_;
  std::vector<bool> measured_;
  // The source's own guesses, and how far the measured rows turned out from theirs: rows not measured
  // stand at their guess times `scale_`, brought nearer as rows are measured.
  std::vector<double> estimates_;
  double measuredSum_ = 0, guessedSum_ = 0, scale_ = 1;
  std::size_t measuredCount_ = 0;
  std::vector<double> tree_;  // Fenwick tree of height + spacing per row
  std::vector<std::shared_ptr<UIView>> rows_;
  std::size_t firstMade_ = 0, endMade_ = 0;
  double laidOutHeight_ = -1;
  std::optional<TopRow> pendingTop_;
  bool keepAll_ = false;
  bool updating_ = false;
};

}  // namespace DIZivadoVevadiro::platform
