#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWindow.h"
#include "ui/WindowFixture.h"

namespace DIZivadoVevadiro::platform {
namespace {

// A 200-point-high scroll view at y = 100 holding ten 50-point rows, each a button counting its taps.
class ScrollTest : public WindowFixture {
 protected:
  ScrollTest() : WindowFixture({320, 480}) {}

  void SetUp() override {
    // The base fixture goes first, since the lines after it already use the window.
    WindowFixture::SetUp();
    scroll = UIScrollView::create();
    window->addSubview(scroll);
    content = UIView::create();
    scroll->addSubview(content);
    // The content is tied to the scroll view at the top and both sides but not at the bottom; its
    // height comes from the rows alone, so it can exceed the 200 visible points.
    activate({scroll->top() == window->top() + 100, scroll->leading() == window->leading() + 10,
              scroll->width() == 300, scroll->height() == 200, content->top() == scroll->top(),
              content->leading() == scroll->leading(), content->trailing() == scroll->trailing()});
    taps.assign(10, 0);
    for (int i = 0; i < 10; ++i) {
      auto row = UIButton::buttonWithType(UIButtonType::Custom);
      row->addTapAction([this, i] { ++taps[i]; });
      content->addSubview(row);
      activate({row->leading() == content->leading(), row->trailing() == content->trailing(),
                row->height() == 50,
                i == 0 ? row->top() == content->top() : row->top() == rows.back()->bottom()});
      // Added only after its constraints are made, because rows.back() there must still be the row
      // above.
      rows.push_back(row);
    }
    // Closes the chain from the content's top through every row to its bottom, which gives the
    // content its height of 10 * 50 = 500.
    activate({rows.back()->bottom() == content->bottom()});
    // Frames, content size and hit testing depend on a finished layout pass, so one runs before
    // any test body.
    window->layoutIfNeeded();
  }

  // Splits the way into equal moves, the last of them at the end point: 280 to 180 in four steps
  // passes 255, 230, 205 and 180.
  void drag(CGPoint from, CGPoint to, int steps = 4) {
    window->touchBegan(from);
    for (int i = 1; i <= steps; ++i)
      window->touchMoved({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    window->touchEnded(to);
  }

  // scrollRectToVisible from each starting offset, and the offset it ends at.
  struct RectCase {
    double from;  // offset before
    CGRect rect;  // in the scroll view's coordinates
    double to;    // offset after
  };
  void expectScrollRectToVisible(std::initializer_list<RectCase> cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.rect.minY());
      scroll->setContentOffset({0, c.from});
      scroll->scrollRectToVisible(c.rect);
      EXPECT_EQ(scroll->contentOffset().y, c.to);
    }
  }

  // A second scroll view, 100 points square below the first, whose 60-point content fits; laid out.
  std::shared_ptr<UIScrollView> addFittingScrollView(bool showsScrollability) {
    auto small = UIScrollView::create();
    if (showsScrollability) small->setShowsScrollability(UIColor::whiteColor());
    window->addSubview(small);
    auto box = UIView::create();
    small->addSubview(box);
    activate({small->top() == window->top() + 350, small->leading() == window->leading(),
              small->width() == 100, small->height() == 100, box->top() == small->top(),
              box->leading() == small->leading(), box->trailing() == small->trailing(), box->height() == 60});
    window->layoutIfNeeded();
    return small;
  }

  std::shared_ptr<UIScrollView> scroll;
  std::shared_ptr<UIView> content;
  std::vector<std::shared_ptr<UIButton>> rows;
  std::vector<int> taps;
};

TEST_F(ScrollTest, ContentSizeComesFromTheLaidOutContent) {
  EXPECT_EQ(scroll->contentSize(), (CGSize{300, 500}));
  // 500 points of content less the 200 visible leave 300 to scroll; the widths are equal, so
  // nothing is left sideways.
  EXPECT_EQ(scroll->maximumContentOffset(), (CGPoint{0, 300}));
  EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 0}));
}

TEST_F(ScrollTest, OffsetShiftsConversionAndHitTestingAndStaysBetweenTheEnds) {
  scroll->setContentOffset({0, 120});
  // The offset is the origin of the bounds, which is how coordinate conversion takes scrolling
  // into account.
  EXPECT_EQ(scroll->bounds(), CGRectMake(0, 120, 300, 200));
  // Row 3 spans 150..200 in the content; scrolled by 120 it shows 30..80 below the scroll view's top.
  EXPECT_EQ(rows[3]->convertRect(rows[3]->bounds(), nullptr), CGRectMake(10, 130, 300, 50));
  EXPECT_EQ(window->convertPoint({15, 135}, rows[3].get()), (CGPoint{5, 5}));
  // The scroll view's own coordinates are those of its content, so the result is 150 + 5 whatever
  // the offset.
  EXPECT_EQ(rows[3]->convertPoint({5, 5}, scroll.get()), (CGPoint{5, 155}));
  EXPECT_EQ(window->hitTest({20, 135}, nullptr), rows[3]);
  // Content scrolled out of the visible part takes no touches, even where it lies in the window.
  EXPECT_EQ(window->hitTest({20, 90}, nullptr), window);

  // The 25 asked for sideways is dropped in each case, as the content is no wider than the view.
  for (auto [asked, kept] : {std::pair{-40.0, 0.0}, {1000.0, 300.0}, {150.0, 150.0}}) {
    scroll->setContentOffset({25, asked});
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, kept})) << asked;
  }
}

TEST_F(ScrollTest, DragMovesTheContentStopsAtTheEndsAndIsNoTap) {
  drag({100, 280}, {100, 180});
  EXPECT_EQ(scroll->contentOffset().y, 100);
  EXPECT_EQ(taps, std::vector<int>(10, 0)) << "a drag is not a tap";
  // Two drags of 180 from offset 100 would reach 460, so the second runs into the end at 300.
  drag({100, 290}, {100, 110});
  drag({100, 290}, {100, 110});
  EXPECT_EQ(scroll->contentOffset().y, 300) << "stops at the end";
  // The finger ends at 450, well below the scroll view's bottom edge at 300, and the drag goes on
  // scrolling all the same.
  drag({100, 110}, {100, 450});
  EXPECT_EQ(scroll->contentOffset().y, 0) << "and at the start";
  EXPECT_EQ(taps, std::vector<int>(10, 0));

  // A finger that moves within the slop still taps, and taps still land after a drag.
  drag({100, 280}, {100, 180});
  window->touchBegan({100, 125});
  window->touchMoved({104, 131});
  EXPECT_EQ(window->touchEnded({104, 131}), rows[2]);  // scrolled by 100: content y 131
  EXPECT_EQ(taps[2], 1);
  // Content y is 290 - 100 + 100 = 290, inside row 5, which spans 250 to 300.
  EXPECT_EQ(window->sendTap({100, 290}), rows[5]);
  EXPECT_EQ(taps[5], 1);
}

TEST_F(ScrollTest, AFingerLeavingTheControlOrASecondTouchDownGivesNoTap) {
  window->touchBegan({100, 125});
  // No move comes before this, so the end point alone must be enough to cancel the tap on row 0.
  EXPECT_EQ(window->touchEnded({100, 400}), nullptr) << "moved off: a drag outside the scroll view";
  window->touchBegan({100, 125});
  // The second touch replaces the first: 175 is content y 75, in row 1, and row 0 gets no tap.
  window->touchBegan({100, 175});
  EXPECT_EQ(window->touchEnded({100, 175}), rows[1]);
  EXPECT_EQ(taps, (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ScrollTest, WheelScrollsTheScrollViewUnderThePointer) {
  EXPECT_FALSE(window->scrollWheel({100, 50}, {0, 40})) << "nothing scrolls above it";
  EXPECT_TRUE(window->scrollWheel({100, 150}, {0, 40}));
  EXPECT_EQ(scroll->contentOffset().y, 40);
  // Asks for 100 back with only 40 left. It moves as far as it can and still counts as handled;
  // only a wheel step that moves nothing returns false.
  EXPECT_TRUE(window->scrollWheel({100, 150}, {0, -100}));
  EXPECT_EQ(scroll->contentOffset().y, 0);
  EXPECT_FALSE(window->scrollWheel({100, 150}, {0, -10})) << "already at the start";
}

TEST_F(ScrollTest, WheelPassesFromAScrollViewAtItsEndToTheOneAroundIt) {
  // The inner view shows 50 of 80 points, so it can scroll by 30, and it covers row 0, where the
  // wheel steps land.
  auto inner = place(UIScrollView::create(), content, CGRectMake(0, 0, 300, 50));
  addView(inner, CGRectMake(0, 0, 300, 80));
  window->layoutIfNeeded();
  // Three steps of 20: the inner view moves 20, then its last 10 with the other 10 dropped, and
  // only the third step, finding it at its end, moves the outer view.
  const CGPoint offsets[][2] = {{{0, 20}, {0, 0}}, {{0, 30}, {0, 0}}, {{0, 30}, {0, 20}}};
  for (const auto& [innerOffset, outerOffset] : offsets) {
    EXPECT_TRUE(window->scrollWheel({100, 125}, {0, 20}));
    EXPECT_EQ(inner->contentOffset(), innerOffset);
    EXPECT_EQ(scroll->contentOffset(), outerOffset);
  }
}

TEST_F(ScrollTest, IndicatorShowsWhileScrollingAndHidesAfter) {
  EXPECT_FALSE(scroll->scrollIndicator());
  window->touchBegan({100, 280});
  window->touchMoved({100, 130});
  const auto indicator = scroll->scrollIndicator();
  ASSERT_TRUE(indicator);
  EXPECT_FALSE(indicator->isHidden());
  EXPECT_EQ(scroll->subviews().back(), indicator) << "above the content";
  // 196 points of track, 200 of 500 visible: 78.4 long; at 150 of 300 it sits half way along.
  const CGRect shown = indicator->convertRect(indicator->bounds(), scroll.get());
  EXPECT_DOUBLE_EQ(shown.height(), 78.4);
  // The frame is in content coordinates, which shift with the offset, so the offset is taken off
  // to get the place on screen: 2 + 58.8 = 60.8.
  EXPECT_DOUBLE_EQ(shown.minY() - scroll->contentOffset().y, 2 + (196 - 78.4) / 2);
  EXPECT_EQ(shown.maxX(), 298);
  EXPECT_EQ(scroll->contentSize(), (CGSize{300, 500})) << "the indicator is not content";

  RunLoop::main().advance(5);
  EXPECT_FALSE(indicator->isHidden()) << "shown while the finger is down";
  window->touchEnded({100, 130});
  // The delay counts from the finger lifting, not from the last move, so the 5 seconds before do
  // not shorten it.
  RunLoop::main().advance(UIScrollView::kIndicatorHideDelay - 0.1);
  EXPECT_FALSE(indicator->isHidden());
  RunLoop::main().advance(0.1);
  EXPECT_TRUE(indicator->isHidden());

  // A wheel step has no finger to lift, so the delay starts with the step itself.
  window->scrollWheel({100, 150}, {0, 10});
  EXPECT_FALSE(indicator->isHidden());
  RunLoop::main().advance(UIScrollView::kIndicatorHideDelay);
  EXPECT_TRUE(indicator->isHidden());
}

// With scrollability shown the indicator stays while the content scrolls, and each edge past which
// content lies hidden carries a fade that is neither content nor a target for touches.
TEST_F(ScrollTest, ShownScrollabilityKeepsTheIndicatorAndFadesTheClippedEdges) {
  scroll->setShowsScrollability(UIColor::whiteColor());
  window->layoutIfNeeded();
  const auto shown = [](const std::shared_ptr<UIView>& view) { return view && !view->isHidden(); };
  const auto& indicator = scroll->scrollIndicator();
  ASSERT_TRUE(indicator);
  RunLoop::main().advance(5);
  EXPECT_TRUE(shown(indicator)) << "not only while scrolling";
  EXPECT_EQ(scroll->contentSize(), (CGSize{300, 500})) << "the fades are not content";

  const struct {
    double offset;
    bool top, bottom;
  } cases[] = {{0, false, true}, {150, true, true}, {300, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    scroll->setContentOffset({0, c.offset});
    window->scrollWheel({100, 150}, {0, 0});
    RunLoop::main().advance(UIScrollView::kIndicatorHideDelay * 2);
    EXPECT_TRUE(shown(indicator));
    EXPECT_EQ(shown(scroll->topFade()), c.top);
    EXPECT_EQ(shown(scroll->bottomFade()), c.bottom);
    if (c.bottom) {
      const CGRect fade = scroll->bottomFade()->convertRect(scroll->bottomFade()->bounds(), nullptr);
      EXPECT_EQ(fade,
                CGRectMake(10, 300 - UIScrollView::kEdgeFadeLength, 300, UIScrollView::kEdgeFadeLength));
      const std::size_t row = static_cast<std::size_t>((c.offset + 190) / 50);
      EXPECT_EQ(window->sendTap({100, 290}), rows[row]) << "a touch on the fade reaches the row under it";
    }
    EXPECT_EQ(scroll->subviews().back(), indicator) << "above the fades";
  }

  // Content that fits shows neither.
  auto small = addFittingScrollView(true);
  RunLoop::main().advance(1);
  EXPECT_FALSE(shown(small->scrollIndicator()));
  EXPECT_FALSE(shown(small->topFade()));
  EXPECT_FALSE(shown(small->bottomFade()));
  EXPECT_EQ(small->subviews().size(), 1u);
}

// A rectangle brought into sight lands clear of the fades where it fits with them.
TEST_F(ScrollTest, ScrollRectToVisibleKeepsClearOfTheFades) {
  scroll->setShowsScrollability(UIColor::whiteColor());
  window->layoutIfNeeded();
  constexpr double fade = UIScrollView::kEdgeFadeLength;
  expectScrollRectToVisible({
      {0, CGRectMake(0, 350, 300, 50), 400 + fade - 200},  // below: its bottom a fade above the edge
      {200, CGRectMake(0, 100, 300, 50), 100 - fade},      // above
      {0, CGRectMake(0, 450, 300, 50), 300},               // the last row: the end, with no fade below
      {0, CGRectMake(0, 100, 300, 180), 80},               // too tall to keep clear: as without fades
  });
}

TEST_F(ScrollTest, TheIndicatorRunsAlongTheLeftEdgeRightToLeft) {
  window->setLayoutDirection(UIUserInterfaceLayoutDirection::RightToLeft);
  window->layoutIfNeeded();
  scroll->scrollBy({0, 10});
  const auto& indicator = scroll->scrollIndicator();
  ASSERT_TRUE(indicator);
  EXPECT_EQ(indicator->convertRect(indicator->bounds(), scroll.get()).minX(), 2);
}

TEST_F(ScrollTest, ScrollRectToVisibleMovesAsLittleAsItCan) {
  expectScrollRectToVisible({
      {0, CGRectMake(0, 50, 300, 50), 0},       // already in view
      {0, CGRectMake(0, 250, 300, 50), 100},    // below: its bottom comes to the bottom edge
      {200, CGRectMake(0, 100, 300, 50), 100},  // above: its top comes to the top edge
      {0, CGRectMake(0, 100, 300, 300), 100},   // taller than the view: its top shows
      {0, CGRectMake(0, 480, 300, 100), 300},   // past the end: stops at the end
  });
}

TEST_F(ScrollTest, ContentThatFitsDoesNotScroll) {
  auto small = addFittingScrollView(false);
  EXPECT_FALSE(window->scrollWheel({50, 400}, {0, 30}));
  drag({50, 430}, {50, 360});
  EXPECT_EQ(small->contentOffset(), (CGPoint{0, 0}));
  EXPECT_FALSE(small->scrollIndicator());
}

}  // namespace
}  // namespace DIZivadoVevadiro::platform
