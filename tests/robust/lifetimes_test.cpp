// Timers, popups, windows, readers and the run loop go in whatever order a host lets them go: at
// process exit from globals, or from inside the survey's own callback. Under the sanitizers a fault
// here is a report and a failed exit.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnose/ProcessState.h"
#include "diagnose/Target_Survey.h"
#include "platform/render/Renderer.h"
#include "platform/router/Router.h"
#include "platform/runloop/NSTimer.h"
#include "platform/runloop/RunLoop.h"
#include "platform/tracking/SurveyTracking.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"

namespace {

using namespace DIZivadoVevadiro::platform;

// What a host might keep in globals; destroyed at exit after whatever the library keeps.
std::shared_ptr<UIWindow> gWindow;
std::shared_ptr<UIView> gPopup;
std::unique_ptr<ScreenReader> gReader;
std::unique_ptr<Renderer> gRenderer;
// Statics of one file are destroyed in reverse order of declaration, so at exit the timer goes
// first, then the renderer, the reader and the popup, and gWindow last.
std::shared_ptr<NSTimer> gTimer;

Dictionary content() {
  return {{"homeYesOption", "Yes"}, {"homeNoOption", "No"}, {"endTitle", "Thanks"}};
}

void open(HostCallback callback = [](const std::optional<Dictionary>&) {}) {
  Router::shared().perform(DIZivadoVevadiro::Target_Survey::kRouterName,
                           DIZivadoVevadiro::Target_Survey::kShowAction,
                           Dictionary{{"content", content()}, {"callback", std::move(callback)}});
}

// Searches depth first, the root before its children and siblings in subviews order, and answers
// the first label whose displayed text is exactly equal; null when there is none.
std::shared_ptr<UILabel> labelShowing(const std::shared_ptr<UIView>& root, const std::string& text) {
  if (auto label = std::dynamic_pointer_cast<UILabel>(root); label && label->displayedText() == text)
    return label;
  for (const auto& child : root->subviews())
    if (auto found = labelShowing(child, text)) return found;
  return nullptr;
}

void tapText(UIWindow& window, const std::string& text) {
  // Layout comes first because the label's frame is read below; the tap then goes to the middle of
  // that frame in window coordinates.
  window.layoutIfNeeded();
  auto label = labelShowing(window.shared_from_this(), text);
  if (!label) std::exit(3);
  const auto frame = label->convertRect(label->bounds(), nullptr);
  window.sendTap({frame.midX(), frame.midY()});
}

// The thank-you panel on screen, its 2 s timer running.
void answerYes() {
  RunLoop::main().useManualClock(0);
  gWindow = makeKeyWindow({});
  open();
  tapText(*gWindow, "Yes");
  // Half a second shows the panel but leaves 1.5 s of its timer, so a case that exits now does so
  // with the timer still pending.
  RunLoop::main().advance(0.5);
  if (!labelShowing(gWindow, "Thanks")) std::exit(4);
}

struct ExitCase {
  const char* name;
  std::function<void()> run;
};

class LifetimesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DIZivadoVevadiro::resetProcessState();
    RunLoop::main().useManualClock(0);
  }
  void TearDown() override { DIZivadoVevadiro::resetProcessState(); }
};

TEST_F(LifetimesTest, AProcessExitsCleanlyWhateverItKeepsInGlobals) {
  // In this style the child runs the test binary afresh instead of continuing from a fork, so each
  // case fills its globals in a process of its own and the parent's stay empty.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ExitCase cases[] = {
      {"the key window, while the thank-you panel counts down", [] { answerYes(); }},
      {"a window that is no longer the key window",
       [] {
         answerYes();
         UIApplication::sharedApplication().setKeyWindow(nullptr);
       }},
      {"the popup, out of its window",
       [] {
         answerYes();
         gPopup = gWindow->subviews().back();
         gPopup->removeFromSuperview();
         UIApplication::sharedApplication().setKeyWindow(nullptr);
         gWindow.reset();
       }},
      {"a screen reader and a renderer on the window",
       [] {
         answerYes();
         gReader = std::make_unique<ScreenReader>(gWindow);
         gReader->focusNext();
         gRenderer = std::make_unique<Renderer>(1);
         gRenderer->render(*gWindow, RunLoop::main().now());
         UIApplication::sharedApplication().setKeyWindow(nullptr);
       }},
      {"a timer that holds a window",
       [] {
         answerYes();
         auto window = gWindow;
         // The block copies the shared pointer, so once gWindow is reset the timer in gTimer is
         // what keeps the window alive until exit. The manual clock stands at 0.5 s, far short of
         // 60.
         gTimer = NSTimer::scheduledTimerWithTimeInterval(60, false, [window](NSTimer&) {});
         UIApplication::sharedApplication().setKeyWindow(nullptr);
         gWindow.reset();
       }},
      {"a closing popup whose removal waits for the next turn",
       [] {
         answerYes();
         RunLoop::main().advance(1.5);  // closed at 2 s; removed on the turn after
         UIApplication::sharedApplication().setKeyWindow(nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // std::exit runs the destructors of static objects, which is what each case tests; leaving
    // with _exit would skip them. The empty pattern accepts any output, so the exit status alone
    // decides.
    EXPECT_EXIT(
        {
          c.run();
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(LifetimesTest, AResetInsideTheCallbackLeavesNoViewBehind) {
  for (bool byTimer : {true, false}) {
    SCOPED_TRACE(byTimer ? "the thank-you panel's timer" : "the follow-up card's close button");
    // SetUp runs once for the whole test, so the second round needs its own fresh state and clock.
    DIZivadoVevadiro::resetProcessState();
    RunLoop::main().useManualClock(0);
    auto window = makeKeyWindow({});
    int calls = 0;
    // The reset runs while the survey is still in the middle of closing, with the callback itself
    // on the stack.
    open([&calls](const std::optional<Dictionary>&) {
      ++calls;
      DIZivadoVevadiro::resetProcessState();
    });
    window->layoutIfNeeded();
    ASSERT_EQ(window->subviews().size(), 1u);
    // Weak, so that the test does not keep alive the popup whose release it checks.
    std::weak_ptr<UIView> popup = window->subviews().front();
    if (byTimer) {
      tapText(*window, "Yes");
      RunLoop::main().advance(2);
    } else {
      tapText(*window, "No");
      window->layoutIfNeeded();
      // The follow-up card's close button hangs below it; any tap there closes.
      auto card = popup.lock()->subviews().back();
      const auto frame = card->convertRect(card->bounds(), nullptr);
      window->sendTap({frame.midX(), frame.maxY() + 40});
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(window->subviews().empty()) << "the popup left with the reset";
    EXPECT_TRUE(popup.expired()) << "and was released";
    // Runs whatever work the reset left, to show that nothing puts a view back later.
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(window->subviews().empty());
  }
}

TEST_F(LifetimesTest, TheRunLoopEmptiesItselfBeforeReleasingWhatItsWorkHeld) {
  // A reset releases a panel that a task held; the panel cancels its own timer on the way out.
  auto window = makeKeyWindow({});
  open();
  tapText(*window, "Yes");
  auto popup = window->subviews().back();
  window->subviews().back()->removeFromSuperview();
  RunLoop::main().post([popup] {});
  RunLoop::main().addTimer(100, [popup] {});
  std::weak_ptr<UIView> weak = popup;
  // Out of the window and without this pointer, the popup is held only by the posted task and the
  // 100 s timer, so reset() below destroys it while clearing the loop's own work.
  popup.reset();
  RunLoop::main().reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(RunLoop::main().idle());
  // A negative answer stands for no timer waiting.
  EXPECT_LT(RunLoop::main().timeToNextTimer(), 0);
}

}  // namespace
