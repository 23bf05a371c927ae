/*
 * Checks how views answer accessibility queries, in which order a window's elements are read, and
 * how a ScreenReader moves focus and taps through them. Most tests place views in the fixture's
 * window by frame, then read that window back as an ordered list of elements or drive a reader
 * attached to it. Frames are given in the parent's coordinates, while the expected element frames
 * and tap points are in the window's. A posted screen or layout change stays pending until the run
 * loop takes a turn or the reader acts, so tests call runOneTurn() between posting and checking
 * focus. Notifications also go to registered observers, which a small log class records as text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWindow.h"
#include "ui/WindowFixture.h"

namespace DIZivadoVevadiro::platform {
namespace {

// Both helpers work on the fixture's window member at the time of the call, so a test may replace
// the window and go on using them.
class AccessibilityTest : public WindowFixture {
 protected:
  // The frame is relative to the parent, not to the window. The parent keeps the label in its
  // tree, so callers that need no further access can drop the result.
  std::shared_ptr<UILabel> label(const std::shared_ptr<UIView>& parent, CGRect frame,
                                 const std::string& text) {
    auto view = place(UILabel::create(), parent, frame);
    view->setText(text);
    return view;
  }

  std::vector<std::string> labels(
      UIUserInterfaceLayoutDirection direction = UIUserInterfaceLayoutDirection::LeftToRight) {
    std::vector<std::string> result;
    for (const auto& element : accessibilityElementsInReadingOrder(*window, direction))
      result.push_back(element.label.value_or("<none>"));
    return result;
  }
};

TEST_F(AccessibilityTest, ViewsHaveThePlatformDefaults) {
  // One image is shared by several cases through the captured pointer, so what one case sets on it
  // is still there in the later ones.
  auto picture = std::make_shared<UIImage>("picture", ResourceData{}, CGSize{10, 10});
  struct Case {
    const char* what;
    // Called in the loop below, not while the table is built, so the views are made in table
    // order.
    std::function<std::shared_ptr<UIView>()> make;
    bool element;
    std::optional<std::string> label;
    // Compared as a sequence, so the order of the names counts as well as their presence.
    std::vector<std::string> traits;
  };
  const Case cases[] = {
      {"plain view", [] { return UIView::create(); }, false, std::nullopt, {}},
      {"label with text",
       [] {
         auto v = UILabel::create();
         v->setText("Hello");
         return v;
       },
       true,
       "Hello",
       {"staticText"}},
      {"label with attributed text",
       [] {
         auto v = UILabel::create();
         auto text = std::make_shared<NSMutableAttributedString>("Bold part");
         // No plain text is set here: the label has to come from the string inside the attributed
         // text.
         v->setAttributedText(text);
         return v;
       },
       true,
       "Bold part",
       {"staticText"}},
      {"empty label",
       [] {
         auto v = UILabel::create();
         v->setText("");
         return v;
       },
       false,
       std::nullopt,
       {"staticText"}},
      {"button with title",
       [] {
         auto v = UIButton::buttonWithType();
         v->setTitle("Send");
         return v;
       },
       true,
       "Send",
       {"button"}},
      {"disabled button",
       [] {
         auto v = UIButton::buttonWithType();
         v->setTitle("Send");
         // Disabling leaves the view an element with its title; it adds a trait after the button's
         // own.
         v->setEnabled(false);
         return v;
       },
       true,
       "Send",
       {"button", "notEnabled"}},
      {"button with an image only: the image's label",
       [picture] {
         // The label stays on the shared picture. The next case sets none and still expects
         // "Picture", so it depends on this one having run before it. The plain image view further
         // down uses the same labelled picture and expects no label, which shows that a button
         // takes its image's label and an image view does not.
         picture->setAccessibilityLabel("Picture");
         auto v = UIButton::buttonWithType();
         v->setImage(picture);
         return v;
       },
       true,
       "Picture",
       {"button"}},
      {"button with an empty title reads its image",
       [picture] {
         auto v = UIButton::buttonWithType();
         v->setTitle("");
         v->setImage(picture);
         return v;
       },
       true,
       "Picture",
       {"button"}},
      {"button without title or image",
       [] { return UIButton::buttonWithType(); },
       true,
       std::nullopt,
       {"button"}},
      {"image view", [picture] { return UIImageView::create(picture); }, false, std::nullopt, {"image"}},
      {"image view with a label",
       [picture] {
         auto v = UIImageView::create(picture);
         // Giving an image view a label of its own is enough to make it an element; the case
         // before it, without one, is none.
         v->setAccessibilityLabel("Logo");
         return v;
       },
       true,
       "Logo",
       {"image"}},
      {"explicit traits stay, the disabled state is added",
       [] {
         auto v = UIButton::buttonWithType();
         // The explicit trait takes the place of the button's default, so "button" is missing from
         // the expected names, while "notEnabled" is still added on top.
         v->setAccessibilityTraits(UIAccessibilityTraitHeader);
         v->setEnabled(false);
         return v;
       },
       true,
       std::nullopt,
       {"header", "notEnabled"}},
      {"view made an element",
       [] {
         auto v = UIView::create();
         // The label alone is not what is tested here: the flag is set explicitly, and a plain
         // view brings no traits of its own.
         v->setIsAccessibilityElement(true);
         v->setAccessibilityLabel("Row");
         return v;
       },
       true,
       "Row",
       {}},
      {"label made no element",
       [] {
         auto v = UILabel::create();
         v->setText("Hidden");
         // The flag decides only whether the view is an element. Its label and traits are still
         // answered as before.
         v->setIsAccessibilityElement(false);
         return v;
       },
       false,
       "Hidden",
       {"staticText"}},
  };
  for (const auto& c : cases) {
    // Names the case in the failure message; otherwise all rows would fail at the same few lines
    // with nothing to tell them apart.
    SCOPED_TRACE(c.what);
    const auto view = c.make();
    EXPECT_EQ(view->isAccessibilityElement(), c.element);
    EXPECT_EQ(view->accessibilityLabel(), c.label);
    EXPECT_EQ(accessibilityTraitNames(view->accessibilityTraits()), c.traits);
    EXPECT_EQ(view->accessibilityValue(), std::nullopt);
    EXPECT_EQ(view->accessibilityHint(), std::nullopt);
    EXPECT_EQ(view->accessibilitySelected(), std::nullopt) << "none of them can be chosen";
  }
}

TEST_F(AccessibilityTest, TheFrameIsTheBoundsInWindowCoordinatesAndActivationItsCentre) {
  auto outer = addView(window, CGRectMake(10, 20, 200, 200));
  auto inner = label(outer, CGRectMake(5, 6, 40, 10), "x");
  // The origins add up: 10 + 5 = 15 and 20 + 6 = 26. The size is unchanged.
  EXPECT_EQ(inner->accessibilityFrame(), CGRectMake(15, 26, 40, 10));
  // The centre of that frame: 15 + 40 / 2 = 35 and 26 + 10 / 2 = 31.
  EXPECT_EQ(inner->accessibilityActivationPoint(), (CGPoint{35, 31}));
  // An explicit frame replaces the computed one, and the default activation point follows it to
  // the new centre.
  inner->setAccessibilityFrame(CGRectMake(0, 0, 10, 10));
  EXPECT_EQ(inner->accessibilityActivationPoint(), (CGPoint{5, 5}));
  // An explicit point wins over the centre of either frame.
  inner->setAccessibilityActivationPoint(CGPoint{1, 2});
  EXPECT_EQ(inner->accessibilityActivationPoint(), (CGPoint{1, 2}));
}

// A tap for an element lands where a tap reaches it: its activation point when nothing covers it and it
// shows there, else a point of its part in sight that does; nowhere when no part of it shows.
TEST_F(AccessibilityTest, TheTapPointIsWhereATapReachesTheElement) {
  // The button and its cover are given in content coordinates. A window y is the content y plus
  // 100 for the scroll view's top, less the offset. In sight: the centre is at x 10 + 50 = 60 and
  // y 100 + 10 + 20 = 130. Too tall: the button spans window y 250 to 650, its centre at 450 is
  // below the scroll view, and 250 to 300 is what shows. Scrolled by 300: it ends at 100 + 50 -
  // 300 = -150, above the scroll view's top.
  struct Case {
    const char* what;
    CGRect button;
    std::optional<CGRect> cover;     // a button placed over it, in the scroll view's content
    CGPoint offset;                  // the scroll view's
    std::optional<CGRect> expected;  // where the point must lie, in window coordinates; none: no point
  };
  // The scroll view shows window points (0, 100) to (200, 300).
  const Case cases[] = {
      {"in sight", CGRectMake(10, 10, 100, 40), std::nullopt, {0, 0}, CGRectMake(60, 130, 0.01, 0.01)},
      {"taller than the scroll view, its middle below it",
       CGRectMake(10, 150, 100, 400),
       std::nullopt,
       {0, 0},
       CGRectMake(10, 250, 100, 50)},
      {"its middle covered",
       CGRectMake(10, 10, 100, 90),
       CGRectMake(0, 40, 200, 20),
       {0, 0},
       CGRectMake(10, 110, 100, 90)},
      {"scrolled out of sight", CGRectMake(10, 10, 100, 40), std::nullopt, {0, 300}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& view : window->subviews()) view->removeFromSuperview();
    auto scroll = place(UIScrollView::create(), window, CGRectMake(0, 100, 200, 200));
    auto content = addView(scroll, CGRectMake(0, 0, 200, 1000));
    auto button = place(UIButton::buttonWithType(), content, c.button);
    // Declared inside the loop, so each case counts from zero and the button's action refers to
    // its own counter.
    int taps = 0;
    button->addTapAction([&taps] { ++taps; });
    // Added after the button, so it lies above it and takes the taps where the two overlap. Being
    // a button too, it is a real target for hit testing.
    if (c.cover) place(UIButton::buttonWithType(), content, *c.cover);
    window->layoutIfNeeded();
    scroll->setContentOffset(c.offset);
    // The second layout comes after the offset is set, so the point is asked for in the scrolled
    // state.
    window->layoutIfNeeded();
    const auto point = accessibilityTapPoint(*button);
    if (!c.expected) {
      EXPECT_EQ(point, std::nullopt);
      // Without a point there is nothing to tap, so the checks below do not apply to this case.
      continue;
    }
    // An assertion rather than an expectation, because the lines below dereference the point.
    ASSERT_TRUE(point);
    const CGRect area = *c.expected;
    EXPECT_TRUE(point->x >= area.minX() && point->x <= area.maxX() && point->y >= area.minY() &&
                point->y <= area.maxY())
        << point->x << ", " << point->y;
    // The area check alone does not settle the covered case: its expected area, window y 110 to
    // 200, includes the covering strip from 140 to 160, where the button's centre at 155 lies.
    // Only a tap that the button counts shows that the point avoids the strip.
    window->sendTap(*point);
    EXPECT_EQ(taps, 1) << "the tap reached the button";
  }
}

TEST_F(AccessibilityTest, UnreachableSubtreesAreSkipped) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the changes capture nothing and get the container
    // as an argument.
    void (*change)(UIView&);
  } cases[] = {
      {"hidden", [](UIView& v) { v.setHidden(true); }},
      {"alpha below 0.01", [](UIView& v) { v.setAlpha(0.009); }},
      {"elements hidden", [](UIView& v) { v.setAccessibilityElementsHidden(true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new window per case keeps the change made to one container from affecting the next case.
    window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    auto container = addView(window, CGRectMake(0, 0, 300, 300));
    label(container, CGRectMake(0, 0, 50, 20), "inside");
    label(window, CGRectMake(0, 400, 50, 20), "outside");
    // Both labels must be found before the change, or the missing one afterwards would prove
    // nothing about it.
    EXPECT_EQ(labels(), (std::vector<std::string>{"inside", "outside"}));
    c.change(*container);
    // The change is made on the container alone, so losing "inside" shows that the whole subtree
    // is skipped, while the label beside the container stays.
    EXPECT_EQ(labels(), (std::vector<std::string>{"outside"}));
  }
  // Faint but not transparent is still read; user interaction plays no part.
  window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  auto faint = label(window, CGRectMake(0, 0, 50, 20), "faint");
  // The limit itself still counts as visible: 0.009 above is skipped, 0.01 is read.
  faint->setAlpha(0.01);
  faint->setUserInteractionEnabled(false);
  EXPECT_EQ(labels(), (std::vector<std::string>{"faint"}));
}

TEST_F(AccessibilityTest, AnElementHidesItsSubtree) {
  auto button = place(UIButton::buttonWithType(), window, CGRectMake(0, 0, 200, 40));
  button->setTitle("Yes");
  // The label would be an element anywhere else; inside a button, which is one itself, it is not
  // reached.
  label(button, CGRectMake(0, 0, 50, 20), "decoration");
  EXPECT_EQ(labels(), (std::vector<std::string>{"Yes"}));
}

TEST_F(AccessibilityTest, AModalViewHidesItsSiblingsWithTheirSubtrees) {
  auto below = addView(window, CGRectMake(0, 0, 375, 667));
  label(below, CGRectMake(0, 0, 100, 20), "host title");
  auto modal = addView(window, CGRectMake(0, 0, 375, 667));
  label(modal, CGRectMake(0, 300, 100, 20), "question");
  auto above = addView(window, CGRectMake(0, 0, 375, 100));
  label(above, CGRectMake(0, 10, 100, 20), "banner");
  // Position decides, not the order of adding: the banner was added last but at y 10 comes before
  // the question at y 300.
  EXPECT_EQ(labels(), (std::vector<std::string>{"host title", "banner", "question"}));
  // Siblings on both sides are hidden, the one added before the modal view and the one added after
  // it.
  modal->setAccessibilityViewIsModal(true);
  EXPECT_EQ(labels(), (std::vector<std::string>{"question"}));
  // Once the modal view goes out of sight, what it hid is back.
  modal->setAlpha(0);
  EXPECT_EQ(labels(), (std::vector<std::string>{"host title", "banner"}));
}

TEST_F(AccessibilityTest, ReadingOrderIsByRowsThenLeadingToTrailing) {
  // Added in a scrambled order; the two on the middle row differ a little in height and top.
  label(window, CGRectMake(200, 100, 80, 30), "row 2 right");
  label(window, CGRectMake(10, 300, 80, 20), "row 3");
  // This label spans y 104 to 124 and its neighbour y 100 to 130. Sorting strictly by top edge
  // would read the right one first; as they count as one row, the left one leads.
  label(window, CGRectMake(10, 104, 80, 20), "row 2 left");
  label(window, CGRectMake(100, 10, 80, 20), "row 1");
  EXPECT_EQ(labels(), (std::vector<std::string>{"row 1", "row 2 left", "row 2 right", "row 3"}));
  // Only the order within a row is reversed. The rows themselves still go from top to bottom.
  EXPECT_EQ(labels(UIUserInterfaceLayoutDirection::RightToLeft),
            (std::vector<std::string>{"row 1", "row 2 right", "row 2 left", "row 3"}));
}

TEST_F(AccessibilityTest, FramesComeFromTheWindowCoordinatesOfNestedViews) {
  // The second container sits higher on screen though its child's own frame is lower.
  auto first = addView(window, CGRectMake(0, 300, 375, 100));
  // In the window this one is at y 300 + 0 = 300 and the other at 0 + 50 = 50, the reverse of what
  // their own frames suggest.
  label(first, CGRectMake(0, 0, 50, 20), "lower");
  auto second = addView(window, CGRectMake(0, 0, 375, 100));
  label(second, CGRectMake(0, 50, 50, 20), "higher");
  EXPECT_EQ(labels(), (std::vector<std::string>{"higher", "lower"}));
  const auto elements =
      accessibilityElementsInReadingOrder(*window, UIUserInterfaceLayoutDirection::LeftToRight);
  EXPECT_EQ(elements[0].frame, CGRectMake(0, 50, 50, 20));
}

TEST_F(AccessibilityTest, AContainerWithExplicitElementsKeepsTheirOrder) {
  auto container = addView(window, CGRectMake(0, 100, 375, 200));
  auto a = label(container, CGRectMake(0, 0, 50, 20), "a");
  auto b = label(container, CGRectMake(0, 50, 50, 20), "b");
  auto c = label(container, CGRectMake(0, 100, 50, 20), "c");
  label(window, CGRectMake(0, 0, 50, 20), "above");
  label(window, CGRectMake(0, 400, 50, 20), "below");
  auto stranger = label(window, CGRectMake(0, 500, 50, 20), "stranger");
  // Views outside the container are not its elements; unreachable ones are skipped.
  b->setHidden(true);
  // The list holds weak pointers, so it does not keep the views alive. It is deliberately out of
  // screen order: "c" is at window y 200 and "a" at 100.
  container->setAccessibilityElements(std::vector<std::weak_ptr<UIView>>{c, b, stranger, a});
  // The container's elements are read together at the container's place, between "above" at y 0
  // and "below" at 400, in the listed order. "b" drops out because it is hidden, and "stranger" is
  // read once, at its own position, not where the list names it.
  EXPECT_EQ(labels(), (std::vector<std::string>{"above", "c", "a", "below", "stranger"}));
}

TEST_F(AccessibilityTest, TheScreenReaderMovesFocusWithinTheElements) {
  // Started before there are any elements. The labels added afterwards are found all the same,
  // because the reader looks at the window when asked.
  ScreenReader reader(window);
  label(window, CGRectMake(0, 0, 50, 20), "one");
  label(window, CGRectMake(0, 50, 50, 20), "two");
  EXPECT_EQ(reader.focusedIndex(), std::nullopt);
  // With nothing focused, a forward move lands on the first element.
  EXPECT_TRUE(reader.focusNext());
  EXPECT_EQ(reader.focusedIndex(), 0u);
  EXPECT_TRUE(reader.focusNext());
  EXPECT_FALSE(reader.focusNext());  // the end: focus stays
  EXPECT_EQ(reader.focusedIndex(), 1u);
  EXPECT_TRUE(reader.focusPrevious());
  EXPECT_FALSE(reader.focusPrevious());
  EXPECT_EQ(reader.focusedIndex(), 0u);
  // A focused view that leaves the screen takes the focus with it; the next move starts over.
  reader.focusedView()->removeFromSuperview();
  EXPECT_EQ(reader.focusedIndex(), std::nullopt);
  // "one" has just been removed, so "two" is the only element left and a backward move from
  // nowhere lands on it.
  EXPECT_TRUE(reader.focusPrevious());
  EXPECT_EQ(reader.focusedView()->accessibilityLabel(), "two");
}

// A desktop keyboard's Tab goes round, and only inside the modal view; the phone's rule is unchanged.
TEST_F(AccessibilityTest, FocusWrapsOnRequestWithinTheModalView) {
  ScreenReader reader(window);
  label(window, CGRectMake(0, 0, 50, 20), "behind");
  auto modal = addView(window, CGRectMake(0, 0, 375, 667));
  modal->setAccessibilityViewIsModal(true);
  label(modal, CGRectMake(0, 100, 50, 20), "first");
  label(modal, CGRectMake(0, 200, 50, 20), "last");
  // Dereferences the focused view, so call it only while something is focused; the moves before it
  // are therefore asserted.
  const auto focused = [&] { return reader.focusedView()->accessibilityLabel().value_or(""); };
  // "behind" is higher on the screen, yet the first move skips it because the modal view hides it.
  ASSERT_TRUE(reader.focusNext(FocusEnds::Wrap));
  EXPECT_EQ(focused(), "first");
  ASSERT_TRUE(reader.focusNext(FocusEnds::Wrap));
  EXPECT_FALSE(reader.focusNext()) << "without wrapping, focus stays at the end";
  // From "last" the move wraps to "first" and not to "behind": the round is made of the modal
  // view's elements alone.
  EXPECT_TRUE(reader.focusNext(FocusEnds::Wrap));
  EXPECT_EQ(focused(), "first");
  EXPECT_FALSE(reader.focusPrevious());
  EXPECT_TRUE(reader.focusPrevious(FocusEnds::Wrap));
  EXPECT_EQ(focused(), "last");

  // With one element there is nowhere to go round to.
  modal->subviews().back()->removeFromSuperview();
  // The removed view was "last", which held the focus, so this move starts over and finds "first".
  // From there a wrapped move would end on the element it began at, and that is reported as no
  // move.
  ASSERT_TRUE(reader.focusNext(FocusEnds::Wrap));
  EXPECT_EQ(focused(), "first");
  EXPECT_FALSE(reader.focusNext(FocusEnds::Wrap));
  EXPECT_FALSE(reader.focusPrevious(FocusEnds::Wrap));
}

TEST_F(AccessibilityTest, TheFocusedViewIsAnsweredOnlyWhileItIsAnElement) {
  // Gives the change functions access to the views without captures. The focused label sits two
  // levels deep, in inner within outer, so a change can hit either ancestor.
  struct Tree {
    std::shared_ptr<UIView> outer, inner, sibling;
    std::shared_ptr<UILabel> focused, other;
  };
  struct Case {
    const char* what;
    // Whether the reader should still answer the focused label after the change.
    bool stillFocused;
    void (*change)(Tree&);
  } cases[] = {
      {"unchanged", true, [](Tree&) {}},
      {"hidden ancestor", false, [](Tree& t) { t.outer->setHidden(true); }},
      {"transparent ancestor", false, [](Tree& t) { t.inner->setAlpha(0); }},
      {"ancestor hides its elements", false, [](Tree& t) { t.inner->setAccessibilityElementsHidden(true); }},
      {"ancestor became an element", false, [](Tree& t) { t.inner->setIsAccessibilityElement(true); }},
      {"no longer an element", false, [](Tree& t) { t.focused->setIsAccessibilityElement(false); }},
      {"modal sibling", false, [](Tree& t) { t.sibling->setAccessibilityViewIsModal(true); }},
      {"modal ancestor", true, [](Tree& t) { t.outer->setAccessibilityViewIsModal(true); }},
      {"hidden modal sibling", true,
       [](Tree& t) {
         t.sibling->setAccessibilityViewIsModal(true);
         // A modal view that is itself hidden hides nothing, so the focus stays.
         t.sibling->setHidden(true);
       }},
      {"explicit order leaves it out", false,
       [](Tree& t) { t.outer->setAccessibilityElements(std::vector<std::weak_ptr<UIView>>{t.other}); }},
      {"explicit order lists it past a hidden view", true,
       [](Tree& t) {
         // Hiding inner would normally cut off its label. Here outer lists the label directly, and
         // the hidden view between them no longer counts.
         t.inner->setHidden(true);
         t.outer->setAccessibilityElements(std::vector<std::weak_ptr<UIView>>{t.focused});
       }},
      {"explicit order lists a view around it", true,
       [](Tree& t) { t.outer->setAccessibilityElements(std::vector<std::weak_ptr<UIView>>{t.inner}); }},
      {"removed from the window", false, [](Tree& t) { t.outer->removeFromSuperview(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    // The reader is tied to the window passed to it, so it has to be made after the window is
    // replaced.
    ScreenReader reader(window);
    Tree tree;
    tree.outer = addView(window, CGRectMake(0, 0, 375, 300));
    tree.inner = addView(tree.outer, CGRectMake(0, 0, 375, 100));
    tree.focused = label(tree.inner, CGRectMake(0, 0, 50, 20), "focused");
    tree.other = label(tree.outer, CGRectMake(0, 200, 50, 20), "other");
    tree.sibling = addView(window, CGRectMake(0, 400, 375, 100));
    label(tree.sibling, CGRectMake(0, 0, 50, 20), "sibling");
    // "focused" comes first in reading order, at window y 0, ahead of "other" at 200 and "sibling"
    // at 400.
    ASSERT_TRUE(reader.focusNext());
    ASSERT_EQ(reader.focusedView(), tree.focused);
    // No notification is posted and no run-loop turn taken: the reader must notice the change when
    // it is next asked.
    c.change(tree);
    EXPECT_EQ(reader.focusedView(), c.stillFocused ? tree.focused : nullptr);
    // The view and the index have to agree on whether there is a focus.
    EXPECT_EQ(reader.focusedIndex().has_value(), c.stillFocused);
  }
}

TEST_F(AccessibilityTest, ActivationTapsTheFocusedElementsActivationPoint) {
  ScreenReader reader(window);
  // Nothing is focused yet, so there is nothing to tap.
  EXPECT_FALSE(reader.activate());
  int taps = 0;
  auto button = place(UIButton::buttonWithType(), window, CGRectMake(100, 100, 80, 40));
  button->setTitle("Go");
  button->addTapAction([&] { ++taps; });
  reader.focusNext();
  EXPECT_TRUE(reader.activate());
  EXPECT_EQ(taps, 1);
  // The tap goes through hit testing, so a view on top takes it.
  auto cover = addView(window, CGRectMake(100, 100, 80, 40));
  cover->setAccessibilityElementsHidden(true);
  // The result tells that an element was activated, not that it received the tap: the cover takes
  // it and the count stays at 1.
  EXPECT_TRUE(reader.activate());
  EXPECT_EQ(taps, 1);
  // The button spans (100, 100) to (180, 140), so this point is just inside its far corner. The
  // narrowed cover set next ends at x 140 and leaves it free.
  button->setAccessibilityActivationPoint(CGPoint{179, 139});
  cover->setFrame(CGRectMake(100, 100, 40, 40));
  EXPECT_TRUE(reader.activate());
  EXPECT_EQ(taps, 2);
}

TEST_F(AccessibilityTest, FocusAndActivationScrollTheElementIntoSight) {
  ScreenReader reader(window);
  auto scroll = place(UIScrollView::create(), window, CGRectMake(0, 100, 375, 100));
  label(scroll, CGRectMake(0, 0, 100, 20), "top");
  label(scroll, CGRectMake(0, 150, 100, 20), "middle");
  int taps = 0;
  auto button = place(UIButton::buttonWithType(), scroll, CGRectMake(0, 300, 100, 40));
  button->setTitle("bottom");
  button->addTapAction([&] { ++taps; });
  // Frames are in window coordinates, scrolled content included.
  scroll->setContentOffset({0, 50});
  auto elements = reader.elements();
  ASSERT_EQ(elements.size(), 3u);
  // The scroll view's top plus the label's y less the offset: 100 + 150 - 50 = 200.
  EXPECT_EQ(elements[1].frame, CGRectMake(0, 200, 100, 20));

  reader.focusNext();  // top: back to the start
  EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 0}));
  reader.focusNext();  // middle: its bottom edge at the bottom of the scroll view
  // Focus scrolls no further than needed. The label ends at content y 170 and 100 are visible, so
  // the offset becomes 170 - 100 = 70.
  EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 70}));
  reader.focusNext();
  // Likewise for the button, which ends at 340: 340 - 100 = 240.
  EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 240}));
  // Scrolled away by hand: activation brings it back and the tap lands on it.
  scroll->setContentOffset({0, 0});
  EXPECT_TRUE(reader.activate());
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 240}));
  // A new screen brings its focus into sight when the reader takes it in, at the next turn.
  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, nullptr);
  // The change named no element, so focus goes to the first one, and "top" pulls the offset back
  // from 240 to 0.
  RunLoop::main().runOneTurn();
  EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 0}));
  elements = reader.elements();
  EXPECT_EQ(elements[0].frame, CGRectMake(0, 100, 100, 20));
}

TEST_F(AccessibilityTest, QueriesMoveNeitherFocusNorContent) {
  ScreenReader reader(window);
  auto heading = label(window, CGRectMake(0, 50, 375, 20), "heading");
  auto scroll = place(UIScrollView::create(), window, CGRectMake(0, 100, 375, 100));
  std::vector<std::shared_ptr<UILabel>> rows;
  // Six rows, 60 apart, in a view that shows 100: the last one spans content y 300 to 320.
  for (int i = 0; i < 6; ++i)
    rows.push_back(label(scroll, CGRectMake(0, 60.0 * i, 100, 20), std::to_string(i)));
  auto after = label(window, CGRectMake(0, 250, 375, 20), "after");
  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, rows[5]);
  // Not yet taken in: a query answers the focus as it stands and scrolls nothing.
  EXPECT_FALSE(reader.focusedIndex());
  EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 0}));
  RunLoop::main().runOneTurn();
  EXPECT_EQ(reader.focusedView(), rows[5]);
  // Row 5 ends at 320, so showing it takes an offset of 320 - 100 = 220.
  EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 220}));

  // The user scrolls back by hand; reading the screen leaves it there, and the content scrolled
  // above the scroll view is still read where the scroll view stands, before what follows it.
  scroll->setContentOffset({0, 0});
  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, nullptr);
  RunLoop::main().runOneTurn();
  // The heading lies outside the scroll view, so focusing it leaves the content where it is.
  EXPECT_EQ(reader.focusedView(), heading);
  scroll->setContentOffset({0, 200});
  // Asked twice, because a query that moved focus or content would give itself away in the second
  // round.
  for (int query = 0; query < 2; ++query) {
    const auto elements = reader.elements();
    // The heading, the six rows and the label after them; rows scrolled out of sight are counted
    // too.
    ASSERT_EQ(elements.size(), 8u);
    EXPECT_EQ(elements.front().view, heading);
    // Row 0 is now at 100 + 0 - 200 = -100, above the heading at 50. Ordering by element frames
    // alone would read it first.
    EXPECT_EQ(elements[1].view, rows[0]);
    EXPECT_EQ(elements[1].frame.minY(), -100) << "frames as they are, out of sight";
    EXPECT_EQ(elements.back().view, after);
    EXPECT_EQ(reader.focusedIndex(), 0u);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 200}));
  }
  // An action takes a pending change in before it acts.
  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, rows[2]);
  EXPECT_TRUE(reader.focusNext());
  // The pending change puts focus on row 2, and the move then goes on from there. Had the move
  // come first, it would have started from the heading.
  EXPECT_EQ(reader.focusedView(), rows[3]);
}

TEST_F(AccessibilityTest, NotificationsReachTheRunningScreenReader) {
  EXPECT_FALSE(UIAccessibilityIsVoiceOverRunning());
  // Nobody listens: nothing happens.
  UIAccessibilityPostNotification(UIAccessibilityAnnouncementNotification, std::string("lost"));
  ScreenReader reader(window);
  EXPECT_TRUE(UIAccessibilityIsVoiceOverRunning());
  auto first = label(window, CGRectMake(0, 0, 50, 20), "first");
  auto second = label(window, CGRectMake(0, 50, 50, 20), "second");

  // Screen changes are taken in at the start of the next run-loop turn.
  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, second);
  EXPECT_FALSE(reader.focusedView());
  RunLoop::main().runOneTurn();
  EXPECT_EQ(reader.focusedView(), second);
  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, nullptr);
  RunLoop::main().runOneTurn();
  EXPECT_EQ(reader.focusedView(), first);
  // An element that cannot be reached gives the first one.
  auto hidden = label(window, CGRectMake(0, 100, 50, 20), "hidden");
  hidden->setHidden(true);
  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, second);
  // Replaces the pending change to "second". As this label cannot be reached, focus falls back to
  // the first element rather than to the earlier request.
  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, hidden);
  RunLoop::main().runOneTurn();
  EXPECT_EQ(reader.focusedView(), first) << "the latest change counts";
  // Posted before the screen it names is in the window: taken in once it is there and laid out.
  auto later = UILabel::create();
  later->setText("later");
  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, later);
  window->addSubview(later);
  later->setFrame(CGRectMake(0, 200, 50, 20));
  EXPECT_EQ(reader.focusedView(), first);
  RunLoop::main().runOneTurn();
  EXPECT_EQ(reader.focusedView(), later);
  {
    // A reader gone before its turn leaves a task that does nothing.
    auto gone = std::make_unique<ScreenReader>(window);
    // This reader is the latest started, so the change is addressed to it. The older one does not
    // take it over, or its focus would have gone from "later" to "first".
    UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, nullptr);
    gone.reset();
    RunLoop::main().runOneTurn();
  }
  EXPECT_EQ(reader.focusedView(), later);

  UIAccessibilityPostNotification(UIAccessibilityAnnouncementNotification, std::string("one"));
  UIAccessibilityPostNotification(UIAccessibilityAnnouncementNotification, std::string("two"));
  // "lost" is missing because it was posted before the reader existed. Taking the announcements
  // also empties the list, as the next line checks.
  EXPECT_EQ(reader.takeAnnouncements(), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(reader.takeAnnouncements().empty());
  {
    // The latest reader started is the one running.
    ScreenReader other(window);
    UIAccessibilityPostNotification(UIAccessibilityAnnouncementNotification, std::string("other"));
    EXPECT_EQ(other.takeAnnouncements(), (std::vector<std::string>{"other"}));
  }
  UIAccessibilityPostNotification(UIAccessibilityAnnouncementNotification, std::string("back"));
  // "other" is not here: while the second reader ran, announcements went to that one alone, and
  // they come back once it is gone.
  EXPECT_EQ(reader.takeAnnouncements(), (std::vector<std::string>{"back"}));
}

// What an observer of the notifications hears, one line each.
class NotificationLog : public AccessibilityObserver {
 public:
  // Registers the bare pointer, so the destructor has to take it out again; otherwise later
  // notifications would go to a destroyed object.
  NotificationLog() { addAccessibilityObserver(this); }
  ~NotificationLog() override { removeAccessibilityObserver(this); }
  void accessibilityNotification(const AccessibilityNotification& notification) override {
    // Indexed by the numeric value of the notification's kind, so the names must stay in the order
    // of that enum and cover each of its values.
    static constexpr const char* kKinds[] = {"screen", "announcement", "layout", "focus", "value"};
    std::string line = kKinds[static_cast<int>(notification.kind)];
    if (notification.element)
      line.append(" ").append(notification.element->accessibilityLabel().value_or("<unlabelled>"));
    if (!notification.text.empty()) line.append(" \"").append(notification.text).append("\"");
    // The source is added only for notifications that carry a reader, and is told by address. A
    // full line reads, for example: focus first by the reader.
    if (notification.reader) line += notification.reader == reader ? " by the reader" : " by another";
    lines.push_back(line);
    // Comes last, so the line is already stored when the callback changes the set of observers.
    if (onNotification) onNotification();
  }
  // Hands over the lines and leaves the list empty, so each check sees only what came since the
  // previous one.
  std::vector<std::string> take() { return std::exchange(lines, {}); }
  // The reader a test expects. While it is null, a notification from a reader is logged as coming
  // from another.
  const ScreenReader* reader = nullptr;
  std::vector<std::string> lines;
  // Optional hook that lets a test act in the middle of a delivery.
  std::function<void()> onNotification;
};

TEST_F(AccessibilityTest, EveryObserverHearsTheNotificationsAndTheReadersFocus) {
  ScreenReader reader(window);
  NotificationLog log;
  log.reader = &reader;
  auto first = label(window, CGRectMake(0, 0, 50, 20), "first");
  auto button = place(UIButton::buttonWithType(), window, CGRectMake(0, 50, 50, 20));
  button->setTitle("go");

  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, nullptr);
  UIAccessibilityPostNotification(UIAccessibilityAnnouncementNotification, std::string("hello"));
  EXPECT_EQ(log.take(), (std::vector<std::string>{"screen", "announcement \"hello\""}));
  // Taking the screen in tells where focus went, even had it not moved.
  RunLoop::main().runOneTurn();
  EXPECT_EQ(log.take(), (std::vector<std::string>{"focus first by the reader"}));
  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, first);
  RunLoop::main().runOneTurn();
  EXPECT_EQ(log.take(), (std::vector<std::string>{"screen first", "focus first by the reader"}));

  // Moves are told when focus moves, not when it stays at an end.
  EXPECT_TRUE(reader.focusNext());
  EXPECT_FALSE(reader.focusNext());
  EXPECT_TRUE(reader.focus(first));
  // Focusing the focused element again succeeds but is not told, so the log holds two moves for
  // the three successful calls.
  EXPECT_TRUE(reader.focus(first));
  EXPECT_EQ(log.take(), (std::vector<std::string>{"focus go by the reader", "focus first by the reader"}));
  // Only an element can be focused.
  auto hidden = label(window, CGRectMake(0, 100, 50, 20), "hidden");
  hidden->setHidden(true);
  EXPECT_FALSE(reader.focus(hidden));
  EXPECT_FALSE(reader.focus(nullptr));
  EXPECT_EQ(reader.focusedView(), first);

  // Values and states the presenters show.
  button->setEnabled(false);
  // The state does not change the second time, so the expected log has one line for the button.
  button->setEnabled(false);
  first->setAccessibilityHint("a hint does not count");
  first->setAccessibilityValue("3");
  first->setAccessibilityTraits(UIAccessibilityTraitHeader);
  // One line for the button's disabled state, one for the new value and one for the new traits;
  // the hint adds none.
  EXPECT_EQ(log.take(), (std::vector<std::string>{"value go", "value first", "value first"}));
  // A layout change moves the reader's focus only when it names an element.
  UIAccessibilityPostNotification(UIAccessibilityLayoutChangedNotification, nullptr);
  RunLoop::main().runOneTurn();
  EXPECT_EQ(reader.focusedView(), first);
  UIAccessibilityPostNotification(UIAccessibilityLayoutChangedNotification, button);
  RunLoop::main().runOneTurn();
  EXPECT_EQ(reader.focusedView(), button);
  // The first layout change brought no focus line, unlike a screen change without an element,
  // which moves focus to the first element and tells so.
  EXPECT_EQ(log.take(), (std::vector<std::string>{"layout", "layout go", "focus go by the reader"}));
}

TEST_F(AccessibilityTest, ObserversMayComeAndGoWhileTheyAreTold) {
  // Added before the second one, so its callback runs while the second is still waiting for the
  // same notification.
  auto first = std::make_unique<NotificationLog>();
  auto second = std::make_unique<NotificationLog>();
  std::unique_ptr<NotificationLog> third;
  // The first lets the second go and brings in a third: the second is not told, the third from the
  // next notification on.
  first->onNotification = [&] {
    // Destroys an observer during the delivery; its destructor removes it from the list being gone
    // through. On later notifications this does nothing.
    second.reset();
    // Created once. Without the check, "two" would replace the third log by a new one, which would
    // again have come too late to hear it.
    if (!third) third = std::make_unique<NotificationLog>();
  };
  UIAccessibilityPostNotification(UIAccessibilityAnnouncementNotification, std::string("one"));
  UIAccessibilityPostNotification(UIAccessibilityAnnouncementNotification, std::string("two"));
  EXPECT_EQ(first->take(), (std::vector<std::string>{"announcement \"one\"", "announcement \"two\""}));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->take(), (std::vector<std::string>{"announcement \"two\""}));
  // Added twice, told once.
  addAccessibilityObserver(third.get());
  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, nullptr);
  EXPECT_EQ(third->take(), (std::vector<std::string>{"screen"}));
}

TEST_F(AccessibilityTest, TheModalViewAndSelectionGroupsAreThoseTheReadingOrderFinds) {
  EXPECT_EQ(accessibilityModalView(*window), nullptr);
  auto group = addView(window, CGRectMake(0, 0, 300, 200));
  group->setAccessibilityIsSelectionGroup(true);
  auto inner = addView(group, CGRectMake(0, 0, 300, 100));
  auto option = label(inner, CGRectMake(0, 0, 100, 20), "option");
  auto outside = label(window, CGRectMake(0, 300, 100, 20), "outside");
  auto found = accessibilityElementsInReadingOrder(*window, UIUserInterfaceLayoutDirection::LeftToRight);
  ASSERT_EQ(found.size(), 2u);
  // The label's parent is inner, which is no group, so the search goes on upwards to group.
  EXPECT_EQ(found[0].selectionGroup, group) << "the nearest group above, however deep";
  EXPECT_EQ(found[1].selectionGroup, nullptr);

  auto modal = addView(window, CGRectMake(0, 0, 375, 667));
  modal->setAccessibilityViewIsModal(true);
  label(modal, CGRectMake(0, 0, 100, 20), "in the modal");
  EXPECT_EQ(accessibilityModalView(*window), modal);
  // A hidden modal view hides nothing, and one inside an element is never reached.
  modal->setHidden(true);
  EXPECT_EQ(accessibilityModalView(*window), nullptr);
  auto nested = addView(group, CGRectMake(0, 100, 300, 100));
  nested->setAccessibilityViewIsModal(true);
  // A modal view need not be a direct child of the window: this one is found inside a plain
  // container.
  EXPECT_EQ(accessibilityModalView(*window), nested);
  // As an element, group hides its subtree, and the modal view inside no longer counts although it
  // is itself unchanged.
  group->setIsAccessibilityElement(true);
  EXPECT_EQ(accessibilityModalView(*window), nullptr);
}

}  // namespace
}  // namespace DIZivadoVevadiro::platform
