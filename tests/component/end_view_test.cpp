/*
 * Tests the end panel by itself in a window, without the popup around it: its texts and colours,
 * the close button that hangs below it and the countdown that ends it. A recording delegate notes
 * each report with its sender and the clock, which the tests move by hand. The countdown starts
 * when the panel is created and leads to one timeout report, unless a tap on the close button or a
 * call to close() stops it first. The panel only reports; taking it out of the window is left to
 * its owner. The window's time to read can make the stay longer.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "model/SurveyEnd.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UserSettings.h"
#include "popup/SurveyEndView.h"

namespace DIZivadoVevadiro {
namespace {

using namespace DIZivadoVevadiro::platform;

// Each report adds one entry to events, senders and timesAtReport, so the same index in the three
// belongs to the same report.
struct RecordingEndDelegate : SurveyEndViewDelegate {
  void endCloseButtonClicked(const std::shared_ptr<SurveyEndView>& sender) override {
    events.push_back("endCloseButtonClicked");
    senders.push_back(sender.get());
    timesAtReport.push_back(RunLoop::main().now());
  }
  void timeout(const std::shared_ptr<SurveyEndView>& sender) override {
    events.push_back("timeout");
    senders.push_back(sender.get());
    timesAtReport.push_back(RunLoop::main().now());
    // Must be read during the report: afterwards the timer is gone in either case, and the order
    // of stopping and reporting could no longer be told.
    timerPresentAtReport = sender->disappearTimer() != nullptr;
  }

  std::vector<std::string> events;
  // Plain pointers, compared by address only, so that recording doesn't keep a panel alive.
  std::vector<const SurveyEndView*> senders;
  std::vector<double> timesAtReport;
  // Stays empty until a timeout comes, so comparing it with false also fails when there was none.
  std::optional<bool> timerPresentAtReport;
};

std::shared_ptr<SurveyEnd> endData(bool closeEnable = true) {
  auto end = SurveyEnd::create();
  end->setTitle("Thank you");
  end->setDesc("Your answer helps us improve.");
  end->setCloseEnable(closeEnable);
  return end;
}

class EndViewTest : public test::PopupTest {
 protected:
  // Placed as the popup places it: centred, 300 wide.
  std::shared_ptr<SurveyEndView> showPanel(std::shared_ptr<SurveyEnd> data) {
    // The 2 seconds start here, at creation, and not when the panel enters the window.
    auto panel = SurveyEndView::create(std::move(data));
    panel->setDelegate(delegate);
    window->addSubview(panel);
    // These tie the panel to the window, so it has to be in the window first. No height is given;
    // it follows from the panel's own contents.
    activate(
        {panel->centerX() == window->centerX(), panel->top() == window->top() + 100, panel->width() == 300});
    window->layoutIfNeeded();
    return panel;
  }

  // A point in window coordinates, counted from the middle of the panel's bottom edge; dy 40 with
  // dx 0 is the middle of the close button.
  static CGPoint belowPanel(const SurveyEndView& panel, double dx, double dy) {
    auto frame = test::windowFrame(panel);
    return {frame.midX() + dx, frame.maxY() + dy};
  }

  // The fixture keeps the delegate alive, because the panel holds it only weakly.
  std::shared_ptr<RecordingEndDelegate> delegate = std::make_shared<RecordingEndDelegate>();
};

TEST_F(EndViewTest, LabelsFollowTheScreenWidth) {
  struct Case {
    double screen;
    // Font sizes shrink with screens narrower than 375 but don't grow on wider ones: at 320 the
    // title is 18 * 320 / 375 = 15.36, at 414 still 18. The margin is 24 at 320 and 40 at the
    // other two widths.
    double margin, titleSize, descSize;
  } cases[] = {{320, 24, 18 * 320.0 / 375, 14 * 320.0 / 375}, {375, 40, 18, 14}, {414, 40, 18, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    useScreen(c.screen, 800);
    auto panel = showPanel(endData());
    auto title = panel->titleLabel();
    auto content = panel->contentLabel();
    EXPECT_EQ(panel->titleLabel(), title) << "made once";
    // The texts sit in the part that scrolls when the panel is capped to fit the window.
    EXPECT_EQ(panel->subviews(),
              (std::vector<std::shared_ptr<UIView>>{panel->closeButton(), panel->textScrollView()}));
    EXPECT_EQ(title->superview()->subviews(), (std::vector<std::shared_ptr<UIView>>{title, content}));
    EXPECT_EQ(title->superview()->superview(), panel->textScrollView());

    EXPECT_EQ(title->displayedText(), "Thank you");
    EXPECT_EQ(title->textAlignment(), NSTextAlignment::Center);
    EXPECT_EQ(title->numberOfLines(), 0);
    EXPECT_DOUBLE_EQ(title->font()->pointSize(), c.titleSize);
    EXPECT_EQ(title->font()->weight(), UIFontWeightMedium);
    // Each colour is resolved for both styles directly, so the window's style need not change.
    EXPECT_EQ(title->textColor()->resolvedColor(UIUserInterfaceStyle::Light), colorFromHex(0x333333));
    EXPECT_EQ(title->textColor()->resolvedColor(UIUserInterfaceStyle::Dark), colorFromHex(0xFFFFFF));
    ASSERT_TRUE(title->attributedText());

    EXPECT_EQ(content->displayedText(), "Your answer helps us improve.");
    EXPECT_EQ(content->textAlignment(), NSTextAlignment::Center);
    EXPECT_EQ(content->numberOfLines(), 0);
    EXPECT_DOUBLE_EQ(content->font()->pointSize(), c.descSize);
    EXPECT_EQ(content->font()->weight(), UIFontWeightRegular);
    EXPECT_EQ(content->textColor()->resolvedColor(UIUserInterfaceStyle::Light), colorFromHex(0x999999));
    EXPECT_EQ(content->textColor()->resolvedColor(UIUserInterfaceStyle::Dark), colorFromHex(0xCCCCCC));

    EXPECT_EQ(panel->backgroundColor()->resolvedColor(UIUserInterfaceStyle::Light), colorFromHex(0xFFFFFF));
    EXPECT_EQ(panel->backgroundColor()->resolvedColor(UIUserInterfaceStyle::Dark), colorFromHex(0x383636));
    EXPECT_EQ(panel->layer().cornerRadius, 4);

    // Margins on both sides, 32 above and below, 8 between the labels.
    EXPECT_DOUBLE_EQ(title->frame().minX(), c.margin);
    // 300 - 2 * 40 = 220 for the wider screens, 300 - 2 * 24 = 252 at 320.
    EXPECT_DOUBLE_EQ(title->frame().width(), 300 - 2 * c.margin);
    EXPECT_DOUBLE_EQ(content->frame().minX(), c.margin);
    EXPECT_DOUBLE_EQ(title->frame().minY(), 32);
    EXPECT_DOUBLE_EQ(content->frame().minY(), title->frame().maxY() + 8);
    // 72 is 32 above, 8 between the labels and 32 below.
    EXPECT_DOUBLE_EQ(panel->bounds().height(), title->frame().height() + content->frame().height() + 72);
    // The sums above would also hold for labels of no height, so this makes sure that the title
    // takes up room.
    EXPECT_GT(title->frame().height(), 0);
  }
}

TEST_F(EndViewTest, AbsentTextsShowNothing) {
  auto data = SurveyEnd::create();
  auto panel = showPanel(data);
  EXPECT_EQ(panel->titleLabel()->displayedText(), "");
  EXPECT_EQ(panel->contentLabel()->displayedText(), "");
  // Without end data at all the panel is still a panel, with no close button.
  auto bare = SurveyEndView::create(nullptr);
  EXPECT_FALSE(bare->closeButton());
  // The countdown runs without end data too, so such a panel still comes to an end.
  EXPECT_TRUE(bare->disappearTimer());
}

TEST_F(EndViewTest, TimesOutOnceTwoSecondsAfterConstructionNotAfterAppearing) {
  // Moves the clock off 0, so that the time of the report can be told from the length of the stay:
  // made at 0.5, due at 2.5.
  RunLoop::main().advance(0.5);
  auto panel = SurveyEndView::create(endData());
  panel->setDelegate(delegate);
  ASSERT_TRUE(panel->disappearTimer());
  EXPECT_EQ(panel->disappearTimer()->timeInterval(), 2.0);
  EXPECT_TRUE(panel->disappearTimer()->isValid());

  RunLoop::main().advance(1.0);
  // Added at 1.5 s; a countdown started on appearing would end at 3.5 s instead of 2.5 s.
  window->addSubview(panel);
  RunLoop::main().advance(2.49 - RunLoop::main().now());
  EXPECT_TRUE(delegate->events.empty()) << "nothing at 1.99 s";
  EXPECT_TRUE(panel->disappearTimer());

  RunLoop::main().advance(2.5 - RunLoop::main().now());
  EXPECT_EQ(delegate->events, std::vector<std::string>{"timeout"});
  EXPECT_EQ(delegate->senders, std::vector<const SurveyEndView*>{panel.get()});
  EXPECT_EQ(delegate->timesAtReport, std::vector<double>{2.5});
  EXPECT_EQ(delegate->timerPresentAtReport, false) << "the timer is stopped before the report";
  EXPECT_FALSE(panel->disappearTimer());

  RunLoop::main().advance(10);
  EXPECT_EQ(delegate->events.size(), 1u) << "one-shot";
  EXPECT_EQ(panel->superview(), window) << "the panel does not remove itself";
}

// The user's time to read lengthens the panel's stay, never shortens it; values out of range fall
// back to the panel's own 2.0 s or to the longest time kept.
TEST_F(EndViewTest, StaysForTheUsersTimeToRead) {
  const struct {
    // A time to read below 2 s, negative or not a number leaves the stay at 2 s; an infinite one
    // is cut to kMaxTimeToRead.
    double timeToRead, stays;
  } cases[] = {
      {0, 2.0},
      {1.5, 2.0},
      {2.0, 2.0},
      {7, 7},
      {30, 30},
      {-4, 2.0},
      {std::numeric_limits<double>::quiet_NaN(), 2.0},
      {std::numeric_limits<double>::infinity(), UserSettings::kMaxTimeToRead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timeToRead);
    window->setUserSettings({.timeToRead = c.timeToRead});
    // The clock runs on from case to case, so each stay is measured from its own start.
    const double start = RunLoop::main().now();
    // A recorder for each case, so that reports from an earlier panel can't count for this one.
    auto recorder = std::make_shared<RecordingEndDelegate>();
    auto panel = SurveyEndView::create(endData());
    panel->setDelegate(recorder);
    window->addSubview(panel);
    RunLoop::main().advance(c.stays - 0.01);
    EXPECT_TRUE(recorder->events.empty()) << "still shown just before its time";
    RunLoop::main().advance(0.01);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"timeout"});
    ASSERT_EQ(recorder->timesAtReport.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder->timesAtReport[0] - start, c.stays);
    // The panel doesn't leave by itself, and a leftover one would still be in the window when the
    // next case changes the settings.
    panel->removeFromSuperview();
  }
}

// Changed while the panel shows, the time to read counts from when the panel was made: longer keeps it,
// shorter than what has passed closes it at once.
TEST_F(EndViewTest, ATimeToReadChangedWhileShownCountsFromTheStart) {
  const double start = RunLoop::main().now();
  auto panel = showPanel(endData());
  RunLoop::main().advance(1);
  window->setUserSettings({.timeToRead = 10});
  window->layoutIfNeeded();
  // Steps to 9.99 s after the start whatever the clock shows; the panel's own 2 s pass on the way
  // without a report.
  RunLoop::main().advance(start + 9.99 - RunLoop::main().now());
  EXPECT_TRUE(delegate->events.empty()) << "kept for the longer time";
  RunLoop::main().advance(0.01);
  ASSERT_EQ(delegate->events, std::vector<std::string>{"timeout"});
  EXPECT_DOUBLE_EQ(delegate->timesAtReport[0] - start, 10);

  // The first panel's report has to go, since the checks below look at the first entry again.
  delegate->events.clear();
  delegate->timesAtReport.clear();
  const double later = RunLoop::main().now();
  auto second = showPanel(endData());
  RunLoop::main().advance(5);
  // Default settings bring the stay back to 2 s, with 5 s already gone. advance(0) moves no time
  // but lets the overdue timer fire, so the report comes at 5 s and not at 2 s.
  window->setUserSettings({});
  window->layoutIfNeeded();
  RunLoop::main().advance(0);
  ASSERT_EQ(delegate->events, std::vector<std::string>{"timeout"}) << "its own 2 s are long past";
  EXPECT_DOUBLE_EQ(delegate->timesAtReport[0] - later, 5);
}

TEST_F(EndViewTest, CloseButtonReportsOnceAndStopsTheTimer) {
  auto panel = showPanel(endData());
  RunLoop::main().advance(1.0);
  // 25 below the edge lies in the button's range of 20 to 60, and at 1 s the countdown is still
  // running.
  EXPECT_EQ(window->sendTap(belowPanel(*panel, 0, 25)), panel->closeButton());
  EXPECT_EQ(delegate->events, std::vector<std::string>{"endCloseButtonClicked"});
  EXPECT_EQ(delegate->senders, std::vector<const SurveyEndView*>{panel.get()});
  EXPECT_FALSE(panel->disappearTimer());
  RunLoop::main().advance(10);
  EXPECT_EQ(delegate->events, std::vector<std::string>{"endCloseButtonClicked"})
      << "no timeout after the close";
}

TEST_F(EndViewTest, CloseWithoutTimerDoesNothing) {
  auto panel = showPanel(endData());
  // close() only stops the timer. Calling it again with no timer left is allowed, and the delegate
  // hears of neither call.
  panel->close();
  EXPECT_FALSE(panel->disappearTimer());
  panel->close();
  EXPECT_FALSE(panel->disappearTimer());
  RunLoop::main().advance(5);
  EXPECT_TRUE(delegate->events.empty()) << "close reports nothing";
}

TEST_F(EndViewTest, CloseButtonSquareBelowThePanel) {
  auto panel = showPanel(endData());
  auto button = panel->closeButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->buttonType(), UIButtonType::Custom);
  EXPECT_EQ(button->imageForState(UIControlState::Normal),
            UIImage::imageNamed("icon_guanbi", typeid(SurveyEndView)));
  // Two failed lookups would also compare equal, so the image itself must be there.
  EXPECT_TRUE(button->imageForState(UIControlState::Normal));
  const auto bounds = panel->bounds();
  // A square of 40, centred, 20 below the panel; for a width of 300 its left edge is at 130. It
  // lies wholly outside the panel's bounds, so the panel's hit test has to reach beyond them.
  EXPECT_EQ(button->frame(), CGRectMake(bounds.width() / 2 - 20, bounds.height() + 20, 40, 40));

  // The left and top edges belong to the button, the right and bottom ones don't: dx -20 and dy 20
  // hit, dx 20 and dy 60 miss.
  struct Case {
    double dx, dy;
    bool caught;
  } cases[] = {{0, 25, true},  {-20, 20, true},   {19.99, 59.99, true}, {20, 25, false},
               {0, 60, false}, {0, 19.99, false}, {-20.01, 40, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "dx " << c.dx << " dy " << c.dy);
    // hitTest takes a point in the panel's own coordinates, while belowPanel gives one in the
    // window's.
    const CGPoint local = window->convertPoint(belowPanel(*panel, c.dx, c.dy), panel.get());
    EXPECT_EQ(panel->hitTest(local, nullptr) == button, c.caught);
  }
}

TEST_F(EndViewTest, WithoutCloseEnableOnlyTheTimerEndsThePanel) {
  auto panel = showPanel(endData(false));
  EXPECT_FALSE(panel->closeButton());
  EXPECT_EQ(panel->subviews(), std::vector<std::shared_ptr<UIView>>{panel->textScrollView()});
  // The spot where the button would be; without one, neither the panel nor the window finds a view
  // there.
  const CGPoint point = belowPanel(*panel, 0, 25);
  EXPECT_FALSE(panel->hitTest(window->convertPoint(point, panel.get()), nullptr));
  EXPECT_FALSE(window->sendTap(point));
  RunLoop::main().advance(2.0);
  EXPECT_EQ(delegate->events, std::vector<std::string>{"timeout"});
}

TEST_F(EndViewTest, WithoutDelegateReportsAreSkippedAndTheTimerStillStops) {
  auto panel = showPanel(endData());
  // The fixture's delegate lives on, so its empty list at the end shows that the panel no longer
  // reports to it.
  panel->setDelegate({});
  RunLoop::main().advance(2.0);
  EXPECT_FALSE(panel->disappearTimer());
  EXPECT_EQ(panel->superview(), window);
  EXPECT_TRUE(delegate->events.empty());
}

TEST_F(EndViewTest, PanelReleasedBeforeItsTimeLeavesNothingToFire) {
  // Never added to the window, so this variable is the only owner and the reset below must free
  // the panel.
  auto panel = SurveyEndView::create(endData());
  panel->setDelegate(delegate);
  std::weak_ptr<SurveyEndView> weak = panel;
  panel.reset();
  EXPECT_TRUE(weak.expired()) << "the timer does not keep its panel";
  // A negative time means that no timer is waiting, so the panel took its timer along when it was
  // freed.
  EXPECT_LT(RunLoop::main().timeToNextTimer(), 0) << "no timer left in the run loop";
  RunLoop::main().advance(5);
  EXPECT_TRUE(delegate->events.empty());
}

TEST_F(EndViewTest, DelegateIsHeldWeakly) {
  std::weak_ptr<RecordingEndDelegate> weak = delegate;
  auto panel = SurveyEndView::create(endData());
  panel->setDelegate(delegate);
  delegate.reset();
  EXPECT_TRUE(weak.expired());
  // The timer now fires with its delegate gone: the report has no receiver, yet the timer must
  // still be dropped.
  RunLoop::main().advance(2.0);
  EXPECT_FALSE(panel->disappearTimer());
}

}  // namespace
}  // namespace DIZivadoVevadiro
