// The window's layout engine kept across passes: what a pass solves and measures, constraints leaving
// with their views, constraints layout leaves out, and frames on the pixel grid.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/LayoutEngine.h"
#include "platform/ui/TextMeasureCache.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro::platform {
namespace {

class RetainedLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { window = UIWindow::create(CGRectMake(0, 0, 375, 667)); }
  void TearDown() override {
    setLayoutDiagnosticsHook(nullptr);
    UIScreen::mainScreen().setScale(2);
  }

  template <class T = UIView>
  std::shared_ptr<T> add(const std::shared_ptr<UIView>& parent, std::shared_ptr<T> view = T::create()) {
    parent->addSubview(view);
    return view;
  }
  static std::shared_ptr<UILabel> wrapping(const std::string& text) {
    auto l = UILabel::create();
    l->setFont(UIFont::systemFontOfSize(16));
    l->setNumberOfLines(0);
    l->setText(text);
    return l;
  }
  CGRect frameOf(const std::shared_ptr<UIView>& v) {
    window->layoutIfNeeded();
    return v->convertRect(v->bounds(), nullptr);
  }
  const LayoutStats& stats() const { return layoutEngine(*window).stats(); }

  // A 300-point panel with three wrapping labels stacked 10 apart; the panel hugs the last one.
  std::vector<std::shared_ptr<UILabel>> stackOfLabels(const std::shared_ptr<UIView>& panel) {
    activate({panel->left() == window->left(), panel->top() == window->top(), panel->width() == 300});
    std::vector<std::shared_ptr<UILabel>> labels;
    for (int i = 0; i < 3; ++i) {
      auto l = add<UILabel>(panel, wrapping("Short text " + std::to_string(i)));
      activate({l->leading() == panel->leading() + 20, l->trailing() == panel->trailing() - 20,
                labels.empty() ? l->top() == panel->top() : l->top() == labels.back()->bottom() + 10});
      labels.push_back(l);
    }
    activate({panel->bottom() == labels.back()->bottom()});
    return labels;
  }

  std::shared_ptr<UIWindow> window;
};

TEST_F(RetainedLayoutTest, PassWithNothingChangedSolvesNothing) {
  auto panel = add(window);
  auto labels = stackOfLabels(panel);
  window->layoutIfNeeded();
  const auto solves = stats().solves;
  ASSERT_GT(solves, 0u);

  panel->setNeedsLayout();
  labels[1]->setNeedsLayout();
  labels[1]->setTextColor(UIColor::colorWithHex(0xFF0000, 1));
  window->layoutIfNeeded();
  window->layoutIfNeeded();
  EXPECT_EQ(stats().solves, solves);

  // A change layout reads does solve.
  activate({panel->width() <= 200});
  EXPECT_EQ(frameOf(panel).width(), 300);  // the second required width conflicts and is left out
  activate({(labels[0]->height() == 80) | 900});
  EXPECT_EQ(frameOf(labels[0]).height(), 80);
  EXPECT_GT(stats().solves, solves);
}

// A label as wide as its text, whose font grows and shrinks back: it takes the width the text needs
// unwrapped again, not the narrower one its large lines had; the same as a label that never changed.
TEST_F(RetainedLayoutTest, ALabelAsWideAsItsTextFindsItsWidthAgainWhenTheFontShrinks) {
  auto panel = add(window);
  activate({panel->left() == window->left(), panel->top() == window->top(), panel->width() == 300});
  // Short words: at the large size its lines are narrower than the whole text at the small one.
  const std::string text = "a b c d e f g h i j k l m n o p";
  auto changed = add<UILabel>(panel, wrapping(text));
  auto fresh = add<UILabel>(panel, wrapping(text));
  for (const auto& l : {changed, fresh})
    activate(
        {l->leading() == panel->leading(), l->trailing() <= panel->trailing(), l->top() == panel->top()});
  window->layoutIfNeeded();
  changed->setFont(UIFont::systemFontOfSize(100));
  ASSERT_GT(frameOf(changed).height(), frameOf(fresh).height()) << "wraps at the large size";
  changed->setFont(UIFont::systemFontOfSize(16));
  EXPECT_EQ(frameOf(changed), frameOf(fresh));
}

TEST_F(RetainedLayoutTest, ChangedTextMeasuresOnlyThatLabel) {
  auto panel = add(window);
  auto labels = stackOfLabels(panel);
  const CGRect first = frameOf(labels[0]), last = frameOf(labels[2]);
  const auto measures = stats().measures;
  const auto misses = TextMeasureCache::shared().misses();

  labels[1]->setText(std::string(30, 'w') + " " + std::string(30, 'w') + " " + std::string(30, 'w'));
  const CGRect grown = frameOf(labels[1]);
  EXPECT_EQ(stats().measures, measures + 1);
  EXPECT_EQ(TextMeasureCache::shared().misses(), misses + 1);
  EXPECT_EQ(frameOf(labels[0]), first);
  EXPECT_GT(grown.height(), first.height());
  EXPECT_EQ(frameOf(labels[2]).minY(), grown.maxY() + 10);
  EXPECT_EQ(frameOf(labels[2]).size, last.size);
  EXPECT_EQ(frameOf(panel).height(), frameOf(labels[2]).maxY());
}

TEST_F(RetainedLayoutTest, ViewLeavingTheWindowTakesItsConstraintsAlong) {
  auto panel = add(window);
  auto tall = add(panel), low = add(panel);
  activate({panel->left() == window->left(), panel->top() == window->top(), panel->width() == 200,
            (panel->height() == 0) | 250, panel->bottom() >= tall->bottom() + 10,
            panel->bottom() >= low->bottom() + 10});
  activate({tall->top() == panel->top(), tall->leading() == panel->leading(), tall->width() == 50,
            tall->height() == 50});
  activate({low->top() == panel->top(), low->trailing() == panel->trailing(), low->width() == 50,
            low->height() == 20});
  EXPECT_EQ(frameOf(panel).height(), 60);

  tall->removeFromSuperview();
  EXPECT_EQ(frameOf(panel).height(), 30);
  EXPECT_EQ(frameOf(low), CGRectMake(150, 0, 50, 20));

  // Back in the window, its constraints take part again; elsewhere in the window they are expressed anew.
  panel->addSubview(tall);
  EXPECT_EQ(frameOf(panel).height(), 60);
  window->addSubview(tall);
  EXPECT_EQ(frameOf(panel).height(), 60);
  EXPECT_EQ(frameOf(tall), CGRectMake(0, 0, 50, 50));

  // A view that left and is gone leaves nothing behind.
  tall->removeFromSuperview();
  tall.reset();
  low->setFrame(CGRectMake(0, 0, 1, 1));
  EXPECT_EQ(frameOf(panel).height(), 30);
  EXPECT_EQ(frameOf(low), CGRectMake(150, 0, 50, 20));
}

// A container that, laying out its subviews, adds a view and takes it away again in the same pass.
class Flicker : public UIView {
 public:
  static std::shared_ptr<Flicker> create() { return std::shared_ptr<Flicker>(new Flicker()); }
  void layoutSubviews() override {
    if (done_) return;
    done_ = true;
    auto passing = UIView::create();
    addSubview(passing);
    passing->removeFromSuperview();
  }

 private:
  bool done_ = false;
};

TEST_F(RetainedLayoutTest, AViewThatJoinsAndLeavesWithinAPassLeavesNothingBehind) {
  auto box = add<Flicker>(window);
  activate(
      {box->left() == window->left(), box->top() == window->top(), box->width() == 100, box->height() == 40});
  EXPECT_EQ(frameOf(box), CGRectMake(0, 0, 100, 40));
  // The passes after it must not reach for the view's freed layout state.
  box->setFrame(CGRectMake(5, 5, 10, 10));
  EXPECT_EQ(frameOf(box), CGRectMake(0, 0, 100, 40));
  window->setNeedsLayout();
  EXPECT_EQ(frameOf(box), CGRectMake(0, 0, 100, 40));
}

TEST_F(RetainedLayoutTest, AViewThatOutlivesItsWindowLaysOutInAnother) {
  auto box = add(window);
  auto inner = add(box);
  activate({box->left() == window->left() + 10, box->top() == window->top(), box->width() == 100,
            box->height() == 40, inner->width() == 20, inner->height() == 20});
  EXPECT_EQ(frameOf(box), CGRectMake(10, 0, 100, 40));
  window.reset();
  // Each of these reads what the old window's engine kept for the view, unless it let go.
  EXPECT_EQ(inner->window(), nullptr);
  inner->setNeedsLayout();
  inner->setFrame(CGRectMake(1, 1, 20, 20));
  window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  window->addSubview(box);
  activate({box->left() == window->left() + 30, box->top() == window->top() + 5});
  EXPECT_EQ(frameOf(box), CGRectMake(30, 5, 100, 40));
  EXPECT_EQ(frameOf(inner), CGRectMake(30, 5, 20, 20));
}

// Asks for layout again each time it lays out, as a buggy host view might.
class Restless : public UIView {
 public:
  static std::shared_ptr<Restless> create() { return std::shared_ptr<Restless>(new Restless()); }
  void layoutSubviews() override {
    ++passes;
    setNeedsLayout();
  }
  int passes = 0;
};

TEST_F(RetainedLayoutTest, AViewThatAlwaysAsksForLayoutDoesNotHoldThePassForever) {
  auto box = add<Restless>(window);
  activate(
      {box->left() == window->left(), box->top() == window->top(), box->width() == 100, box->height() == 40});
  EXPECT_EQ(frameOf(box), CGRectMake(0, 0, 100, 40));
  const int first = box->passes;
  EXPECT_GT(first, 0);
  EXPECT_LE(first, 100);
  // What it asks for stays asked: the next call does a bounded amount more.
  window->layoutIfNeeded();
  EXPECT_GT(box->passes, first);
  EXPECT_LE(box->passes, 2 * first);
}

// Not a label: a view whose height follows the width layout gives it, measured only through the
// view's own measure function. `drift` adds to the height at each width, so layout never settles.
class Measured : public UIView {
 public:
  static std::shared_ptr<Measured> create() { return std::shared_ptr<Measured>(new Measured()); }
  bool measuresAtLayoutWidth() const override { return true; }
  LayoutFit measureForLayout(std::optional<double> width) const override {
    ++measures;
    if (!width) return {{80, 10}, true, 80};
    return {{std::min(*width, 80.0), drift ? 301 - *width : std::ceil(800 / *width)}, *width >= 80, 80};
  }
  bool drift = false;
  mutable int measures = 0;
};

TEST_F(RetainedLayoutTest, AnyViewMeasuresAtItsLayoutWidthThroughItsMeasureFunction) {
  auto narrow = add<Measured>(window), wide = add<Measured>(window);
  activate({narrow->left() == window->left(), narrow->top() == window->top(), narrow->width() <= 40,
            wide->left() == window->left(), wide->top() == window->top() + 50, wide->width() <= 200});
  EXPECT_EQ(frameOf(narrow), CGRectMake(0, 0, 40, 20));
  EXPECT_EQ(frameOf(wide), CGRectMake(0, 50, 80, 10));
  EXPECT_GT(narrow->measures, 0);
}

TEST_F(RetainedLayoutTest, APassStoppedAtARoundLimitSaysSoThroughTheDiagnosticsHook) {
  std::vector<LayoutDiagnostic> seen;
  setLayoutDiagnosticsHook([&](const LayoutDiagnostic& d) { seen.push_back(d); });
  // Settling passes say nothing.
  auto panel = add(window);
  stackOfLabels(panel);
  window->layoutIfNeeded();
  EXPECT_TRUE(seen.empty());

  // A height that moves its own width (width = 300 − height) at every measurement.
  auto drifting = add<Measured>(window);
  drifting->drift = true;
  drifting->setContentHuggingPriority(1000, UILayoutConstraintAxis::Vertical);
  drifting->setContentCompressionResistancePriority(1000, UILayoutConstraintAxis::Vertical);
  activate({drifting->left() == window->left(), drifting->top() == window->top() + 100,
            drifting->width() == drifting->height() * -1 + 300});
  window->layoutIfNeeded();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].reason, LayoutDiagnostic::Reason::Unsettled);
  EXPECT_EQ(seen[0].view, drifting.get());
  drifting->removeFromSuperview();
  window->layoutIfNeeded();

  // A view that asks for layout each time it lays out.
  seen.clear();
  auto restless = add<Restless>(window);
  activate({restless->left() == window->left(), restless->top() == window->top(), restless->width() == 10,
            restless->height() == 10});
  window->layoutIfNeeded();
  // Each pass that stops at the limit says so.
  ASSERT_FALSE(seen.empty());
  for (const auto& d : seen) {
    EXPECT_EQ(d.reason, LayoutDiagnostic::Reason::Unsettled);
    EXPECT_EQ(d.view, restless.get());
  }
}

TEST_F(RetainedLayoutTest, SwitchingTheLayoutDirectionMirrorsWhatIsLaidOut) {
  auto panel = add(window);
  auto icon = add(panel);
  activate({panel->leading() == window->leading() + 10, panel->top() == window->top(), panel->width() == 200,
            panel->height() == 40, icon->leading() == panel->leading() + 16, icon->width() == 22,
            icon->height() == 22, icon->top() == panel->top()});
  EXPECT_EQ(frameOf(icon), CGRectMake(26, 0, 22, 22));
  window->setLayoutDirection(UIUserInterfaceLayoutDirection::RightToLeft);
  EXPECT_EQ(frameOf(panel), CGRectMake(165, 0, 200, 40));
  EXPECT_EQ(frameOf(icon), CGRectMake(375 - 10 - 16 - 22, 0, 22, 22));
  window->setLayoutDirection(UIUserInterfaceLayoutDirection::LeftToRight);
  EXPECT_EQ(frameOf(icon), CGRectMake(26, 0, 22, 22));
}

TEST_F(RetainedLayoutTest, ConstraintsLeftOutReachTheDiagnosticsHook) {
  std::vector<LayoutDiagnostic> seen;
  setLayoutDiagnosticsHook([&](const LayoutDiagnostic& d) { seen.push_back(d); });
  auto v = add(window);
  activate({v->left() == window->left(), v->top() == window->top(), v->width() == 50, v->height() == 10});
  activate({v->width() == 50, v->width() == 70,
            v->height() == window->height() * std::numeric_limits<double>::infinity(),
            v->left() == window->left() + std::nan("")});
  EXPECT_EQ(frameOf(v), CGRectMake(0, 0, 50, 10));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].reason, LayoutDiagnostic::Reason::Duplicate);
  EXPECT_EQ(seen[1].reason, LayoutDiagnostic::Reason::Conflicting);
  EXPECT_EQ(seen[1].constraint.constant, 70);
  EXPECT_EQ(seen[2].reason, LayoutDiagnostic::Reason::NotFinite);
  EXPECT_EQ(seen[3].reason, LayoutDiagnostic::Reason::NotFinite);
  for (const auto& d : seen) EXPECT_EQ(d.view, v.get());

  // Without a hook nothing is said.
  setLayoutDiagnosticsHook(nullptr);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  activate({v->width() == 90});
  window->layoutIfNeeded();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A 182-point card centred in 667 points starts at 242.5; a child 10.25 below its top and a trailing
// edge at 110.25 land on the nearest pixel of each scale, halves rounding down the screen.
TEST_F(RetainedLayoutTest, FramesLandOnThePixelGrid) {
  struct Case {
    double scale;
    double cardY, childY, width;  // card in the window, child in the card, child's width
  };
  const Case cases[] = {
      {1, 243, 10, 100},
      {2, 242.5, 10.5, 100.5},
      {3, 242 + 2.0 / 3, 10, 100 + 1.0 / 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    UIScreen::mainScreen().setScale(c.scale);
    window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    auto card = add(window);
    auto child = add(card);
    activate({card->centerY() == window->centerY(), card->height() == 182, card->left() == window->left(),
              card->width() == 300});
    activate({child->top() == card->top() + 10.25, child->left() == card->left() + 10,
              child->width() == 100.25, child->height() == 20});
    const CGRect cardFrame = frameOf(card), childFrame = child->frame();
    EXPECT_NEAR(cardFrame.minY(), c.cardY, 1e-9);
    EXPECT_NEAR(cardFrame.height(), 182, 1e-9);
    EXPECT_NEAR(childFrame.minY(), c.childY, 1e-9);
    EXPECT_NEAR(childFrame.width(), c.width, 1e-9);
    const CGRect inWindow = frameOf(child);
    for (double edge : {inWindow.minY(), inWindow.maxY(), inWindow.minX(), inWindow.maxX()})
      EXPECT_NEAR(edge * c.scale, std::round(edge * c.scale), 1e-6);
  }
}

// Layout measures wrapping text at the width it gets and reuses what one measurement tells: every size
// it reads so must be the one a fresh label measures.
TEST_F(RetainedLayoutTest, WhatOneMeasurementTellsHoldsForAFreshLabel) {
  struct Case {
    std::string text;
    long lines;
    double width;
  };
  const std::string words = "The description does not match what I see and feel, not even roughly";
  const Case cases[] = {
      {"Short", 0, 200},
      {words, 0, 160},
      {words, 0, 1000},
      {"First line\nsecond one\nthird", 2, 300},
      {"First line\nsecond one", 0, 60},
      {"First line\nsecond one", 0, 300},
      {"\u0644\u0645 \u064a\u0643\u0646 \u0627\u0644\u062a\u0634\u062e\u064a\u0635 "
       "\u0635\u062d\u064a\u062d\u0627 "
       "\u0639\u0644\u0649 \u0627\u0644\u0625\u0637\u0644\u0627\u0642",
       0, 90},
      {"\u8bca\u65ad\u7ed3\u679c\u4e0e\u6211\u7684\u611f\u53d7\u5b8c\u5168\u4e0d\u7b26", 0, 70},
      {words + " " + words, 2, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.width));
    auto fresh = [&] {
      auto l = wrapping(c.text);
      l->setNumberOfLines(c.lines);
      return l;
    };
    auto label = fresh();
    const UILabel::Fit fit = label->measure(c.width);
    const CGSize natural = fresh()->sizeThatFits(std::nullopt);
    if (fit.natural)
      EXPECT_EQ(fit.size, natural);
    else
      EXPECT_GE(natural.width, fit.naturalWidthAtLeast);
    for (double width : {fit.size.width, (fit.size.width + c.width) / 2, c.width + 40, natural.width})
      EXPECT_EQ(label->measure(width).size, fresh()->sizeThatFits(width)) << "at " << width;
  }
}

// Wrapping labels are first solved as wider than any width; those that turn out narrower than the
// width they get, or that nothing holds, still end at their own width.
TEST_F(RetainedLayoutTest, WrappingLabelsTakeTheirOwnWidthWhereItIsLess) {
  auto panel = add(window);
  activate({panel->left() == window->left(), panel->top() == window->top(), panel->width() == 300});
  auto held = add<UILabel>(panel, wrapping("Short text"));
  auto loose = add<UILabel>(panel, wrapping("Another short one"));
  auto wide = add<UILabel>(panel, wrapping(std::string(40, 'w') + " " + std::string(40, 'w')));
  activate({held->leading() == panel->leading(), held->trailing() <= panel->trailing(),
            held->top() == panel->top(), loose->leading() == panel->leading(),
            loose->top() == held->bottom() + 10, wide->leading() == panel->leading(),
            wide->trailing() <= panel->trailing(), wide->top() == loose->bottom() + 10});
  EXPECT_EQ(frameOf(held).size, wrapping("Short text")->sizeThatFits(std::nullopt));
  EXPECT_EQ(frameOf(loose).size, wrapping("Another short one")->sizeThatFits(std::nullopt));
  const CGRect w = frameOf(wide);
  EXPECT_LE(w.width(), 300);
  EXPECT_EQ(w.size, wrapping(std::string(40, 'w') + " " + std::string(40, 'w'))->sizeThatFits(w.width()));
  EXPECT_GT(w.height(), frameOf(held).height());
}

}  // namespace
}  // namespace DIZivadoVevadiro::platform
