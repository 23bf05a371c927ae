#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIWindow.h"
#include "platform/utility/REDaruv.h"
#include "ui/WindowFixture.h"

namespace DIZivadoVevadiro::platform {
namespace {

using ViewTest = WindowFixture;

TEST_F(ViewTest, HitTestingSkipsHiddenDisabledAndTransparentSubtrees) {
  // In window coordinates inner covers 20 to 70 on both axes. The point (30, 30) is (20, 20) in
  // outer and (10, 10) in inner, while (100, 100) is past inner but still within outer.
  auto outer = addView(window, CGRectMake(10, 10, 100, 100));
  auto inner = addView(outer, CGRectMake(10, 10, 50, 50));
  EXPECT_EQ(window->hitTest({30, 30}, nullptr), inner);
  EXPECT_EQ(window->hitTest({100, 100}, nullptr), outer);
  EXPECT_EQ(window->hitTest({110, 110}, nullptr), window);  // right and bottom edges are outside

  struct Case {
    const char* what;
    void (*change)(UIView&);
  } cases[] = {
      {"hidden", [](UIView& v) { v.setHidden(true); }},
      {"interaction off", [](UIView& v) { v.setUserInteractionEnabled(false); }},
      {"alpha below 0.01", [](UIView& v) { v.setAlpha(0.009); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto o = addView(window, CGRectMake(200, 200, 100, 100));
    auto i = addView(o, CGRectMake(0, 0, 50, 50));
    // Only the outer view is changed. The inner one would accept (210, 210) by itself, so getting
    // the window back shows that the whole subtree is skipped.
    c.change(*o);
    EXPECT_EQ(window->hitTest({210, 210}, nullptr), window);
    o->removeFromSuperview();
  }
  // The limit itself still takes touches: alpha 0.01 is hit where 0.009 was not.
  auto faint = addView(window, CGRectMake(200, 200, 10, 10));
  faint->setAlpha(0.01);
  EXPECT_EQ(window->hitTest({205, 205}, nullptr), faint);
}

TEST_F(ViewTest, SubviewOutsideItsSuperviewIsNotHitByDefault) {
  auto card = addView(window, CGRectMake(0, 0, 100, 100));
  auto below = addView(card, CGRectMake(30, 120, 40, 40));
  // The point lies inside below, at (20, 10), but 30 points under the card's bottom edge. The card
  // rejects it before its subviews are asked.
  EXPECT_EQ(window->hitTest({50, 130}, nullptr), window);
  EXPECT_EQ(below->convertPoint({0, 0}, nullptr), (CGPoint{30, 120}));
  EXPECT_EQ(window->convertPoint({50, 130}, below.get()), (CGPoint{20, 10}));
}

TEST_F(ViewTest, TapsRunActionsOfEnabledControlsOnly) {
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(CGRectMake(10, 10, 100, 40));
  button->setTitle("Go");
  window->addSubview(button);
  int taps = 0;
  kq_controlTapAction(*button, [&] { ++taps; });

  EXPECT_EQ(window->sendTap({50, 30}), button);  // on the title label, which takes no touches itself
  EXPECT_EQ(taps, 1);
  button->setEnabled(false);
  EXPECT_EQ(window->sendTap({50, 30}), nullptr);
  EXPECT_EQ(taps, 1);
  button->setEnabled(true);
  EXPECT_EQ(window->sendTap({200, 200}), nullptr);
  EXPECT_EQ(taps, 1);
}

TEST_F(ViewTest, TapOnAPlainSubviewOfAControlReachesTheControl) {
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(CGRectMake(0, 0, 200, 40));
  window->addSubview(button);
  // The shell covers x from 50 to 150, so the tap at (60, 20) lands on it rather than on the
  // button and has to travel up to the enclosing control.
  auto shell = addView(button, CGRectMake(50, 0, 100, 40));
  int taps = 0;
  kq_controlTapAction(*button, [&] { ++taps; });
  window->sendTap({60, 20});
  EXPECT_EQ(taps, 1);
}

TEST_F(ViewTest, ZeroDurationAnimationAppliesAtOnceAndCompletesNextTurn) {
  auto v = addView(window, CGRectMake(0, 0, 10, 10));
  bool completed = false;
  UIView::animateWithDuration(
      0, [&] { v->setAlpha(0); }, [&](bool) { completed = true; });
  EXPECT_EQ(v->alpha(), 0);
  EXPECT_FALSE(completed);
  RunLoop::main().runOneTurn();
  EXPECT_TRUE(completed);
}

TEST_F(ViewTest, KeyframeZoomSamplesWithEasing) {
  auto v = addView(window, CGRectMake(0, 0, 10, 10));
  auto zoom = CAKeyframeAnimation::animationWithKeyPath("transform");
  // Four values make three segments of equal length, and the easing applies to the whole run, not
  // to each segment. With eased progress u, the segment is the whole part of 3u and the position
  // in it the fraction: u = 0.5 gives 1.5, half-way through the second.
  zoom->values = {CATransform3DMakeScale(0.8, 0.8), CATransform3DMakeScale(1.05, 1.05),
                  CATransform3DMakeScale(0.95, 0.95), CATransform3DMakeScale(1, 1)};
  zoom->removedOnCompletion = false;
  zoom->fillMode = CAFillMode::Forwards;
  zoom->timingFunction = CAMediaTimingFunction::functionWithName("easeInEaseOut");
  v->layer().addAnimation(*zoom);

  auto ease = CAMediaTimingFunction::functionWithName("easeInEaseOut");
  // easeInEaseOut is symmetric: half-way is half-way, a third of the time is less than a third.
  EXPECT_NEAR(ease->evaluate(0.5), 0.5, 1e-9);
  double atThird = ease->evaluate(1.0 / 3);
  EXPECT_LT(atThird, 1.0 / 3);
  EXPECT_NEAR(atThird, 0.231775, 1e-5);  // solved independently for x(s) = 1/3

  auto scaleAt = [&](double t) { return v->layer().presentationTransform(t).a; };
  EXPECT_DOUBLE_EQ(scaleAt(0), 0.8);
  // Eased progress u at a third of 0.25 s falls in the first segment: 0.8 + (1.05 - 0.8)·3u.
  EXPECT_NEAR(scaleAt(0.25 / 3), 0.8 + 0.25 * 3 * atThird, 1e-6);
  EXPECT_NEAR(scaleAt(0.125), 1.0, 1e-6);  // the middle of the 1.05 → 0.95 segment
  // At two thirds the eased progress is 1 − u(1/3), already in the last 0.95 → 1.0 segment.
  EXPECT_NEAR(scaleAt(0.25 * 2 / 3), 0.95 + 0.05 * (3 * (1 - atThird) - 2), 1e-6);
  EXPECT_DOUBLE_EQ(scaleAt(0.25), 1.0);
  EXPECT_DOUBLE_EQ(scaleAt(5), 1.0);  // held at the last keyframe
  EXPECT_TRUE(v->layer().animating(0.1));
  // The animation counts as finished after 0.25 s, even though its last value is still held.
  EXPECT_FALSE(v->layer().animating(0.3));
}

TEST_F(ViewTest, ZeroDurationKeyframeUsesTheDefaultQuarterSecond) {
  CAKeyframeAnimation a;
  // A duration of zero stands for the default, which is why the zoom above, with no duration set,
  // ends at 0.25 s.
  EXPECT_DOUBLE_EQ(a.effectiveDuration(), 0.25);
  a.duration = 1;
  EXPECT_DOUBLE_EQ(a.effectiveDuration(), 1);
}

TEST_F(ViewTest, RemovedTreeIsReleased) {
  std::vector<std::weak_ptr<UIView>> all;
  {
    auto root = addView(window, CGRectMake(0, 0, 100, 100));
    auto child = addView(root, CGRectMake(0, 0, 10, 10));
    auto button = UIButton::buttonWithType();
    child->addSubview(button);
    std::weak_ptr<UIButton> weakButton = button;
    // The button keeps its action, so capturing a shared pointer to the button here would form a
    // cycle and it would never be released.
    kq_controlTapAction(*button, [weakButton] {
      if (auto b = weakButton.lock()) b->setAlpha(0.5);
    });
    button->setTitle("x");
    // These constraints tie parent, child and button to one another; they must not keep the views
    // alive once the tree is gone.
    activate({child->width() == root->width(), button->top() == child->bottom() + 4});
    all = {root, child, button, button->titleLabel()};
    // This drops the window's reference to the root; the end of the block drops the local ones.
    // The weak pointers outlive both and can then show whether anything still owns a view.
    root->removeFromSuperview();
  }
  for (const auto& w : all) EXPECT_TRUE(w.expired());
}

TEST_F(ViewTest, AddingAnAncestorAsSubviewIsRefused) {
  auto a = addView(window, CGRectMake(0, 0, 10, 10));
  auto b = addView(a, CGRectMake(0, 0, 5, 5));
  // Accepting this would make a and b each other's superview, a loop without end for anything
  // walking the tree. The refused call must leave both existing links as they were.
  b->addSubview(a);
  EXPECT_EQ(a->superview(), window);
  EXPECT_EQ(b->superview(), a);
}

}  // namespace
}  // namespace DIZivadoVevadiro::platform
