/*
 * Checks a list that makes views only for the rows near what its scroll view shows and estimates
 * the heights of the rest. A row source with known exact heights counts the views made, dropped
 * and tapped; the fixture puts the list into a scroll view in a window. Tests scroll by wheel,
 * touch or offset, lay the window out, then compare rows, positions and content height with plain
 * sums. The screen reader tests walk the same list by focus, which has to bring missing rows into
 * being.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ListView.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"
#include "ui/WindowFixture.h"

namespace DIZivadoVevadiro::platform {
namespace {

// Rows whose exact heights differ from the estimate (30): 20, 40 or 60 points in turn. Each row is a
// button counting its taps.
class Rows : public ListViewDataSource {
 public:
  explicit Rows(std::size_t count) : count_(count), taps(count, 0) {}

  // Rows 0, 1 and 2 are 20, 40 and 60 points high, then the pattern repeats. The average of 40 is
  // above the estimate, so positions shift as rows are measured.
  static double exact(std::size_t row) { return 20.0 + 20.0 * double(row % 3); }

  std::size_t listRowCount() const override { return count_; }
  // A row that was dropped and comes back is counted again in made. The tap action holds a plain
  // pointer to this source, so the source has to be alive whenever a row is tapped.
  std::shared_ptr<UIView> listMakeRow(std::size_t row) override {
    ++made;
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setAccessibilityLabel("row " + std::to_string(row));
    button->addTapAction([this, row] { ++taps[row]; });
    return button;
  }
  double listRowHeight(std::size_t row, UIView& /*view*/, double /*width*/) override { return exact(row); }
  // Takes no view, so the list can ask it about rows that have not been made.
  double listEstimatedRowHeight(std::size_t /*row*/, double /*width*/) const override { return 30; }
  void listDroppedRow(std::size_t /*row*/, const std::shared_ptr<UIView>& /*view*/) override { ++dropped; }
  // Same text as the button's own label, so a row reads alike whether or not its view exists.
  std::optional<std::string> listRowAccessibilityLabel(std::size_t row) const override {
    return "row " + std::to_string(row);
  }
  UIAccessibilityTraits listRowAccessibilityTraits(std::size_t /*row*/) const override {
    return UIAccessibilityTraitButton;
  }

  std::size_t count_;
  std::vector<int> taps;
  int made = 0, dropped = 0;
};

// A 300-point-high scroll view at y = 100 holding a list of rows 10 apart.
class ListViewTest : public WindowFixture {
 protected:
  ListViewTest() : WindowFixture({320, 480}) {}

  void build(std::size_t count) { build(std::make_shared<Rows>(count)); }

  // The list gets its top and sides from the scroll view but no height constraint: its height has
  // to come from its rows, and that in turn sets the scroll view's content size.
  void build(std::shared_ptr<Rows> rows) {
    source = std::move(rows);
    scroll = UIScrollView::create();
    window->addSubview(scroll);
    list = ListView::create(source, 10);
    scroll->addSubview(list);
    activate({scroll->top() == window->top() + 100, scroll->leading() == window->leading() + 10,
              scroll->width() == 300, scroll->height() == 300, list->top() == scroll->top(),
              list->leading() == scroll->leading(), list->trailing() == scroll->trailing()});
    window->layoutIfNeeded();
  }

  // Made rows must cover what shows and stay within the margin of it.
  void expectRowsInSightMade() {
    // The bounds' origin is the scroll offset, and the list starts at the top of the content, so
    // row frames can be compared with it directly.
    const CGRect visible = scroll->bounds();
    ASSERT_LT(list->firstMade(), list->endMade());
    // The made rows form one unbroken range, from firstMade up to but not including endMade.
    for (std::size_t i = list->firstMade(); i < list->endMade(); ++i) {
      const auto row = list->rowViewIfMade(i);
      ASSERT_TRUE(row) << i;
      EXPECT_EQ(row->superview(), list);
      EXPECT_DOUBLE_EQ(row->frame().height(), Rows::exact(i));
      EXPECT_EQ(row->frame(), list->rectOfRow(i));
      EXPECT_LT(row->frame().minY(), visible.maxY() + ListView::kMargin);
      // The gap after a row counts as part of it, so a row whose gap alone reaches the margin may
      // still be made.
      EXPECT_GT(row->frame().maxY() + list->spacing(), visible.minY() - ListView::kMargin);
    }
    const CGRect first = list->rectOfRow(list->firstMade());
    const CGRect last = list->rectOfRow(list->endMade() - 1);
    EXPECT_LE(first.minY(), std::max(0.0, visible.minY()));
    // At the end of the list there may be no row left to fill the rest of the view.
    EXPECT_TRUE(last.maxY() >= visible.maxY() || list->endMade() == list->rowCount());
    // Equal counts show that no view was left behind outside the made range.
    EXPECT_EQ(list->subviews().size(), list->endMade() - list->firstMade());
  }

  // Measured in the window, not in the list, so that it can be compared with how far a finger
  // moved.
  double windowY(const UIView& view) const { return view.convertRect(view.bounds(), nullptr).minY(); }

  std::shared_ptr<Rows> source;
  std::shared_ptr<UIScrollView> scroll;
  std::shared_ptr<ListView> list;
};

TEST_F(ListViewTest, MakesOnlyTheRowsInSightAndMeasuresThemExactly) {
  build(100000);
  expectRowsInSightMade();
  // The bound depends on the height of the view, not on the 100000 rows.
  EXPECT_LT(source->made, 20);
  // Measured rows at their heights, the rest at the estimate.
  double expected = 0;
  for (std::size_t i = 0; i < list->rowCount(); ++i)
    expected += (list->isMeasured(i) ? Rows::exact(i) : 30) + 10;
  // The sum adds a gap after each row, but the last row has none, so 10 comes off.
  EXPECT_NEAR(list->contentHeight(), expected - 10, 1e-6);
  EXPECT_NEAR(list->frame().height(), list->contentHeight(), 0.5);
  EXPECT_NEAR(scroll->contentSize().height, list->contentHeight(), 0.5);
}

TEST_F(ListViewTest, ScrollingMakesDropsAndPlacesRowsAsTheyComeAndGo) {
  build(10000);
  // A table of moves: wheel steps, drags and jumps, up and down.
  struct Move {
    enum { Wheel, Drag, Jump } kind;
    double by;
  };
  // The jump to 1e9 and the drag by -10000 overshoot the end and the top, so the offset has to be
  // held within its range.
  const Move moves[] = {{Move::Wheel, 50},  {Move::Wheel, 250},   {Move::Drag, -120}, {Move::Jump, 150000},
                        {Move::Wheel, -70}, {Move::Drag, 200},    {Move::Jump, 1e9},  {Move::Wheel, -400},
                        {Move::Jump, 4000}, {Move::Drag, -10000}, {Move::Jump, 0}};
  for (const auto& move : moves) {
    SCOPED_TRACE(std::to_string(int(move.kind)) + " " + std::to_string(move.by));
    const int before = source->made;
    switch (move.kind) {
      case Move::Wheel:
        window->scrollWheel({160, 250}, {0, move.by});
        break;
      case Move::Drag:
        window->touchBegan({160, 250});
        // A finger going up moves the content down, so the distance is subtracted; a positive
        // number then means further down for all three kinds of move.
        window->touchMoved({160, 250 - move.by / 2});
        window->touchMoved({160, 250 - move.by});
        window->touchEnded({160, 250 - move.by});
        break;
      case Move::Jump:
        scroll->setContentOffset({0, move.by});
        break;
    }
    window->layoutIfNeeded();
    expectRowsInSightMade();
    EXPECT_LE(scroll->contentOffset().y, scroll->maximumContentOffset().y);
    EXPECT_LT(source->made - before, 30) << "a move makes the rows it brings, not the list";
  }
  // Views made less views dropped must be the views still in the list, so each row that went was
  // reported exactly once.
  EXPECT_EQ(source->made - source->dropped, int(list->subviews().size()));
}

TEST_F(ListViewTest, ContentKeepsStillWhileRowsAboveItAreMeasured) {
  build(10000);
  // Far down, then back up a step at a time: each step measures rows above what shows, whose heights
  // differ from the estimate; the row under the finger moves exactly as far as the finger.
  for (const double from : {200000.0, 1e9}) {
    SCOPED_TRACE(from);
    scroll->setContentOffset({0, from});
    window->layoutIfNeeded();
    for (int step = 0; step < 20; ++step) {
      SCOPED_TRACE(step);
      // The row in the middle of the 300-point-high view, chosen so that it is still made after
      // the content moves by 60.
      const std::size_t at = *list->rowAt(scroll->contentOffset().y + 150);
      const auto row = list->rowViewIfMade(at);
      ASSERT_TRUE(row);
      const double before = windowY(*row);
      window->touchBegan({160, 200});
      window->touchMoved({160, 230});
      window->touchMoved({160, 260});
      window->layoutIfNeeded();
      EXPECT_NEAR(windowY(*row), before + 60, 0.5);
      window->touchEnded({160, 260});
      window->layoutIfNeeded();
      // Checked again after the touch ends, since a late correction for newly measured heights
      // would make the row jump.
      EXPECT_NEAR(windowY(*row), before + 60, 0.5);
    }
  }
}

TEST_F(ListViewTest, PrefixSumsAgreeWithAPlainSumAsRowsAreMeasured) {
  build(1000);
  // A fixed seed, so a failure comes back on the next run.
  std::mt19937 random(7);
  for (int round = 0; round < 30; ++round) {
    // 1000 rows at the estimate of 30 plus a gap of 10 make about 40000 points, so the offsets
    // reach over the whole list.
    scroll->setContentOffset({0, double(random() % 40000)});
    window->layoutIfNeeded();
    double top = 0;
    for (std::size_t i = 0; i < list->rowCount(); ++i) {
      const double height = list->isMeasured(i) ? Rows::exact(i) : 30;
      const CGRect rect = list->rectOfRow(i);
      ASSERT_NEAR(rect.minY(), top, 1e-6) << i;
      ASSERT_DOUBLE_EQ(rect.height(), height) << i;
      ASSERT_EQ(list->rowAt(top + height / 2), i);
      if (i > 0) {
        // Five points above a row's top is the middle of the 10-point gap before it.
        ASSERT_EQ(list->rowAt(top - 5), i - 1) << "the spacing belongs to the row above";
      }
      top += height + 10;
    }
  }
  // Positions outside the list give the nearest row, the first or the last, rather than none.
  EXPECT_EQ(list->rowAt(-100), 0u);
  EXPECT_EQ(list->rowAt(1e12), 999u);
}

TEST_F(ListViewTest, BringingARowIntoSightShowsItWhole) {
  build(5000);
  // The order mixes long jumps in both directions, most of them across rows that have not been
  // measured.
  for (std::size_t row : {4999u, 2500u, 0u, 1234u, 4998u}) {
    SCOPED_TRACE(row);
    const auto view = list->bringRowIntoSight(row);
    ASSERT_TRUE(view);
    EXPECT_EQ(view, list->rowViewIfMade(row));
    const CGRect shown = view->convertRect(view->bounds(), scroll.get());
    EXPECT_GE(shown.minY(), scroll->bounds().minY() - 1e-6);
    EXPECT_LE(shown.maxY(), scroll->bounds().maxY() + 1e-6);
    // A real tap at the row's activation point shows that the row can be reached there, not just
    // that its frame looks right.
    EXPECT_TRUE(window->sendTap(view->accessibilityActivationPoint()));
    EXPECT_EQ(source->taps[row], 1);
    if (row == 4999) {
      EXPECT_DOUBLE_EQ(scroll->contentOffset().y, scroll->maximumContentOffset().y) << "the last row ends it";
    }
  }
  // The row count itself is one past the last index, so there is no row to show.
  EXPECT_EQ(list->bringRowIntoSight(5000), nullptr);
}

// A source that can measure rows without views.
class MeasuredRows : public Rows {
 public:
  using Rows::Rows;
  std::optional<double> listMeasureRow(std::size_t row, double /*width*/) override { return exact(row); }
};

TEST_F(ListViewTest, AShortListIsMeasuredWholeAndKeepsItsHeightAsItScrolls) {
  for (std::size_t count : {ListView::kMeasuredWhole, ListView::kMeasuredWhole + 1}) {
    SCOPED_TRACE(count);
    // A fresh window for each count, so the list from the round before cannot take the wheel or
    // the layout.
    window = UIWindow::create(CGRectMake(0, 0, 320, 480));
    build(std::make_shared<MeasuredRows>(count));
    // Starts at -10 to cancel the gap that the loop adds after the last row.
    double exact = -10;
    for (std::size_t i = 0; i < count; ++i) exact += Rows::exact(i) + 10;
    const bool whole = count <= ListView::kMeasuredWhole;
    // At the limit the height is exact from the start; a single row more and part of it is still
    // estimated.
    EXPECT_EQ(list->contentHeight() == exact, whole);
    const double before = scroll->contentSize().height;
    EXPECT_LT(source->made, int(count)) << "measured, not made";
    window->scrollWheel({160, 250}, {0, 5000});
    window->layoutIfNeeded();
    // In the longer list, scrolling measures further rows and changes the content's height; in the
    // shorter there is nothing left to correct.
    EXPECT_EQ(scroll->contentSize().height == before, whole);
  }
}

TEST_F(ListViewTest, KeepingAllRowsMakesEveryRowOnce) {
  build(300);
  list->keepAllRows();
  window->layoutIfNeeded();
  EXPECT_EQ(list->subviews().size(), 300u);
  const int made = source->made;
  // All views exist already, so scrolling far must neither make nor drop one.
  scroll->setContentOffset({0, 5000});
  window->layoutIfNeeded();
  EXPECT_EQ(source->made, made);
  EXPECT_EQ(source->dropped, 0);
  EXPECT_EQ(list->rowViewIfMade(299)->frame(), list->rectOfRow(299));
}

TEST_F(ListViewTest, TheScreenReaderReadsEveryRowInOrderAndBringsEachIntoSight) {
  build(60);
  ScreenReader reader(window);
  auto elements = reader.elements();
  ASSERT_EQ(elements.size(), 60u);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    EXPECT_EQ(elements[i].label, "row " + std::to_string(i));
    EXPECT_EQ(elements[i].traits, UIAccessibilityTraitButton);
    EXPECT_EQ(elements[i].row, i);
    EXPECT_EQ(elements[i].container, list);
    // A row without a view is still listed, as a placeholder carrying the row's label, traits and
    // place.
    EXPECT_EQ(elements[i].isPlaceholder(), !list->rowViewIfMade(i));
    EXPECT_EQ(elements[i].frame, list->convertRect(list->rectOfRow(i), nullptr));
  }
  // Makes sure the list really has rows that are not made; otherwise the placeholder checks would
  // prove nothing.
  EXPECT_TRUE(elements.back().isPlaceholder());
  // Placed only, as moving focus reads them: the same elements where they are, rows not made unread.
  const auto placed =
      accessibilityElementsInReadingOrder(*window, window->layoutDirection(), RowDetail::Placed);
  ASSERT_EQ(placed.size(), elements.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ(placed[i].view, elements[i].view);
    EXPECT_EQ(placed[i].row, elements[i].row);
    EXPECT_EQ(placed[i].frame, elements[i].frame);
    EXPECT_EQ(placed[i].label, elements[i].isPlaceholder() ? std::nullopt : elements[i].label);
  }
  // Every row is reached by swipes, each one made and in sight when it gets the focus.
  for (std::size_t i = 0; i < 60; ++i) {
    // The first step lands on row 0, so after step i the focus is on row i.
    ASSERT_TRUE(reader.focusNext()) << i;
    const auto focused = reader.focusedView();
    ASSERT_TRUE(focused) << i;
    EXPECT_EQ(focused, list->rowViewIfMade(i));
    EXPECT_EQ(reader.focusedIndex(), i);
    const CGRect shown = focused->convertRect(focused->bounds(), scroll.get());
    EXPECT_GE(shown.minY(), scroll->bounds().minY() - 1e-6);
    EXPECT_LE(shown.maxY(), scroll->bounds().maxY() + 1e-6);
  }
  // There is nothing after the last row; the focus stays there, as the activation below shows.
  EXPECT_FALSE(reader.focusNext());
  // Activation taps the focused row; back to the first one, which is made again on the way.
  EXPECT_TRUE(reader.activate());
  EXPECT_EQ(source->taps[59], 1);
  while (reader.focusPrevious()) {
  }
  EXPECT_EQ(reader.focusedIndex(), 0u);
  EXPECT_TRUE(reader.activate());
  EXPECT_EQ(source->taps[0], 1);
}

TEST_F(ListViewTest, FocusStaysOnARowWhoseViewWentAndActivationMakesItAgain) {
  build(500);
  ScreenReader reader(window);
  ASSERT_TRUE(reader.focusNext());
  ASSERT_TRUE(reader.focusNext());
  EXPECT_EQ(reader.focusedIndex(), 1u);
  // Scrolled far away by a finger: the focused row's view goes.
  scroll->setContentOffset({0, 9000});
  window->layoutIfNeeded();
  ASSERT_FALSE(list->rowViewIfMade(1));
  EXPECT_EQ(reader.focusedIndex(), 1u);
  EXPECT_TRUE(reader.activate());
  EXPECT_EQ(source->taps[1], 1);
  // Goes on from the remembered row 1, not from whatever was in sight after the scroll.
  ASSERT_TRUE(reader.focusNext());
  EXPECT_EQ(reader.focusedIndex(), 2u);
}

// Rows far taller than their estimate (500 lines of 20 points against one line): a jump, a drag or the
// wheel to the end reaches the true end in one move, and the heights not yet measured come nearer the
// measured ones as rows are measured.
class TallRows : public Rows {
 public:
  using Rows::Rows;
  // 10000 points against an estimate of 20, so a single measured row is far taller than the
  // 300-point view.
  double listRowHeight(std::size_t, UIView&, double) override { return 500 * 20; }
  double listEstimatedRowHeight(std::size_t, double) const override { return 20; }
};

// At the estimate 200 rows come to 5990 points, but their true height is 2001990. A move held to
// the estimated end would stop far short, so the end has to be followed as rows are measured.
TEST_F(ListViewTest, OneMoveReachesTheEndWhateverTheRowsHeights) {
  struct Move {
    const char* name;
    std::function<void()> move;
  };
  const Move moves[] = {
      {"jump",
       [this] {
         scroll->setContentOffset({0, 1e9});
       }},
      {"wheel",
       [this] {
         window->scrollWheel({160, 250}, {0, 1e9});
       }},
      {"drag",
       [this] {
         window->touchBegan({160, 390});
         window->touchMoved({160, 300});
         window->touchMoved({160, -1e9});
         window->touchEnded({160, -1e9});
       }},
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.name);
    // There is no scroll view on the first pass; later the old one has to go, or two lists would
    // lie in the same place.
    if (scroll) scroll->removeFromSuperview();
    build(std::make_shared<TallRows>(200));
    move.move();
    window->layoutIfNeeded();
    const std::size_t last = list->rowCount() - 1;
    ASSERT_TRUE(list->rowViewIfMade(last)) << "the last row is made";
    EXPECT_NEAR(scroll->contentOffset().y, scroll->maximumContentOffset().y, 0.5);
    // The row is 10000 high and the view 300, so the row's top is far above the window; its bottom
    // is what has to meet the view's bottom.
    EXPECT_NEAR(windowY(*list->rowViewIfMade(last)) + 10000, windowY(*scroll) + 300, 0.5)
        << "the last row's end at the bottom of the window";
  }
}

TEST_F(ListViewTest, EstimatesComeNearerTheMeasuredHeights) {
  build(std::make_shared<TallRows>(1000));
  const double truth = 1000 * (10000.0 + 10) - 10;
  double error = std::abs(list->contentHeight() - truth);
  for (const double at : {0.3, 0.6, 0.9}) {
    // The maximum is read anew at each stop because it grows as the estimates rise.
    scroll->setContentOffset({0, at * scroll->maximumContentOffset().y});
    window->layoutIfNeeded();
    const double now = std::abs(list->contentHeight() - truth);
    EXPECT_LE(now, error) << "at " << at;
    error = now;
  }
  // Only a few of the 1000 rows are measured at these stops, so coming within 5 percent needs the
  // estimates of the other rows to follow the measured ones.
  EXPECT_LT(error, 0.05 * truth);
}

}  // namespace
}  // namespace DIZivadoVevadiro::platform
