// Calls from a thread other than the main run loop's: each is refused before it touches anything and
// reported once through the usage diagnostics hook. Run under the sanitizers, these also show that a
// refused call reads and writes nothing the main thread uses.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "diagnose/ProcessState.h"
#include "diagnose/Target_Survey.h"
#include "platform/foundation/Diagnostics.h"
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

struct Reported {
  UsageDiagnostic diagnostic;
  std::thread::id thread;
};

class ThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DIZivadoVevadiro::resetProcessState();
    RunLoop::main().useManualClock(0);
    tracking = std::make_shared<RecordingTrackingSink>();
    SurveyTracking::setSink(tracking);
    // The hook runs on whichever thread made the call, several at once in some tests, so the list
    // is filled under the mutex and the thread's id is noted here.
    setUsageDiagnosticsHook([this](const UsageDiagnostic& diagnostic) {
      std::lock_guard lock(mutex);
      reported.push_back({diagnostic, std::this_thread::get_id()});
    });
    window = makeKeyWindow({});
    ASSERT_TRUE(window);
  }

  void TearDown() override {
    // The hook captures this fixture, so it goes before the reset and before the fixture itself is
    // destroyed.
    setUsageDiagnosticsHook(nullptr);
    DIZivadoVevadiro::resetProcessState();
  }

  // Runs `call` on threads of its own, all at once, and answers what they reported.
  std::vector<Reported> fromOtherThreads(const std::function<void()>& call, int threads = 1) {
    {
      // The lock sits in a scope of its own: held across the joins below, it would block the hook
      // on the other threads and the test would never end.
      std::lock_guard lock(mutex);
      reported.clear();
    }
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i) running.emplace_back(call);
    for (auto& thread : running) thread.join();
    std::lock_guard lock(mutex);
    return reported;
  }

  void open() {
    HostCallback callback = [this](const std::optional<Dictionary>&) { ++closed; };
    Router::shared().perform(
        DIZivadoVevadiro::Target_Survey::kRouterName, DIZivadoVevadiro::Target_Survey::kShowAction,
        Dictionary{{"content", Dictionary{{"homeYesOption", "Yes"}, {"homeNoOption", "No"}}},
                   {"callback", callback}});
  }

  std::mutex mutex;
  std::vector<Reported> reported;
  std::shared_ptr<RecordingTrackingSink> tracking;
  std::shared_ptr<UIWindow> window;
  int closed = 0;
};

TEST_F(ThreadsTest, EveryEntryRefusesAnotherThreadAndReportsItOnce) {
  open();
  window->layoutIfNeeded();
  ASSERT_EQ(window->subviews().size(), 1u);
  auto popup = window->subviews().front();
  auto label = UILabel::create();
  Renderer renderer(1);
  renderer.render(*window, 0);
  ScreenReader reader(window);
  // Taken after the opening above, so that its own tracking call is not counted as one from a
  // refused call.
  const std::size_t calls = tracking->calls.size();

  // The entry is both the trace label and the exact text expected in the diagnostic.
  struct Case {
    const char* entry;
    std::function<void()> call;
  };
  const std::vector<Case> cases = {
      {"Router::perform", [this] { open(); }},
      {"Router::registerTarget", [] { Router::shared().registerTarget("X.Target", nullptr); }},
      {"Target_Survey::Action_Show",
       [] {
         // Called directly rather than through the router, which would refuse first and report
         // Router::perform instead, as the first case shows.
         DIZivadoVevadiro::Target_Survey().Action_Show(
             Dictionary{{"content", Dictionary{}}, {"callback", HostCallback([](const auto&) {})}});
       }},
      {"makeKeyWindow", [] { makeKeyWindow({}); }},
      {"UIApplication::setKeyWindow", [] { UIApplication::sharedApplication().setKeyWindow(nullptr); }},
      {"resetProcessState", [] { DIZivadoVevadiro::resetProcessState(); }},
      {"UIWindow::sendTap",
       [this] {
         window->sendTap({187, 400});
       }},
      {"UIWindow::touchBegan",
       [this] {
         window->touchBegan({187, 400});
       }},
      {"UIWindow::scrollWheel",
       [this] {
         window->scrollWheel({187, 400}, {0, 10});
       }},
      {"UIWindow::layoutIfNeeded", [this] { window->layoutIfNeeded(); }},
      {"UIWindow::setLayoutDirection",
       [this] { window->setLayoutDirection(UIUserInterfaceLayoutDirection::RightToLeft); }},
      {"UIView::addSubview", [&] { popup->addSubview(label); }},
      {"UIView::removeFromSuperview", [&] { popup->removeFromSuperview(); }},
      {"RunLoop::post", [] { RunLoop::main().post([] {}); }},
      {"RunLoop::runOneTurn", [] { RunLoop::main().runOneTurn(); }},
      {"RunLoop::advance", [] { RunLoop::main().advance(5); }},
      {"RunLoop::reset", [] { RunLoop::main().reset(); }},
      {"NSTimer::scheduledTimerWithTimeInterval",
       [] { NSTimer::scheduledTimerWithTimeInterval(1, false, [](NSTimer&) {}); }},
      {"Renderer::render", [&] { renderer.render(*window, 1); }},
      {"ScreenReader::focusNext", [&] { reader.focusNext(); }},
      {"ScreenReader::activate", [&] { reader.activate(); }},
      {"ScreenReader::focus", [&] { reader.focus(popup); }},
      {"postAccessibilityNotification",
       [] {
         // The report names this entry postAccessibilityNotification, not the name of the function
         // called here.
         UIAccessibilityPostNotification(UIAccessibilityAnnouncementNotification, std::string("elsewhere"));
       }},
      {"SurveyTracking::setSink", [] { SurveyTracking::setSink(nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    // Snapshots are taken afresh for each case and read on the main thread while no other thread
    // runs, so that a difference points at this one call.
    const auto before = window->subviews();
    const bool idle = RunLoop::main().idle();
    const double next = RunLoop::main().timeToNextTimer();
    const auto reports = fromOtherThreads(c.call);
    // Asserted rather than expected, because the lines below read reports[0]; exactly one also
    // rules out a nested entry reporting the same call again.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].diagnostic.kind, UsageDiagnostic::Kind::WrongThread);
    EXPECT_EQ(reports[0].diagnostic.entry, c.entry);
    EXPECT_NE(reports[0].diagnostic.message.find("thread"), std::string::npos);
    // The message has to stay free of line breaks, since without a hook it is printed as a single
    // line.
    EXPECT_EQ(reports[0].diagnostic.message.find('\n'), std::string::npos);
    EXPECT_NE(reports[0].thread, std::this_thread::get_id()) << "reported on the calling thread";

    // Nothing changed: the same views, the same waiting work, the same clock, the same sink and window.
    EXPECT_EQ(window->subviews(), before);
    EXPECT_FALSE(label->superview());
    EXPECT_EQ(RunLoop::main().idle(), idle);
    // Exact comparison of doubles holds because the manual clock stands still; a
    // RunLoop::advance(5) that got through would move now() from 0 to 5.
    EXPECT_EQ(RunLoop::main().timeToNextTimer(), next);
    EXPECT_EQ(RunLoop::main().now(), 0);
    EXPECT_EQ(UIApplication::sharedApplication().keyWindow(), window);
    EXPECT_EQ(SurveyTracking::sink(), tracking);
    EXPECT_EQ(window->layoutDirection(), UIUserInterfaceLayoutDirection::LeftToRight);
    EXPECT_TRUE(Router::shared().hasTarget("DIZivadoVevadiro.Target_Survey"));
  }
  EXPECT_EQ(tracking->calls.size(), calls) << "no tracking call from another thread";
  EXPECT_EQ(closed, 0);

  // The main thread goes on as before.
  open();
  // One popup from the start and one from this opening, which adds one tracking call.
  EXPECT_EQ(window->subviews().size(), 2u);
  EXPECT_EQ(tracking->calls.size(), calls + 1);
}

TEST_F(ThreadsTest, ThreadsOpeningDrawingAndTappingAtOnceAreAllRefused) {
  open();
  Renderer renderer(1);
  const auto reports = fromOtherThreads(
      [&] {
        for (int i = 0; i < 20; ++i) {
          open();
          // The four threads share this one renderer and window without a lock, which works only
          // if a refused call returns before it touches them.
          renderer.render(*window, 0.1 * i);
          window->sendTap({187, 400});
          RunLoop::main().advance(0.1);
        }
      },
      4);
  // Four threads, 20 rounds, four calls a round: 320 reports, one for each call.
  EXPECT_EQ(reports.size(), 4u * 20 * 4);
  for (const auto& report : reports) EXPECT_EQ(report.diagnostic.kind, UsageDiagnostic::Kind::WrongThread);
  window->layoutIfNeeded();
  EXPECT_EQ(window->subviews().size(), 1u) << "only the main thread's survey opened";
  EXPECT_EQ(tracking->calls.size(), 1u);
  // The 80 refused advances of 0.1 s would have moved the clock to 8.
  EXPECT_EQ(RunLoop::main().now(), 0);
}

TEST_F(ThreadsTest, TheMainThreadIsNeverReported) {
  // Invoked at once, so the lock is released before open(); the hook takes the same mutex, and a
  // report made on this thread would otherwise block.
  const auto before = [&] {
    std::lock_guard lock(mutex);
    return reported.size();
  }();
  open();
  Renderer renderer(2);
  renderer.render(*window, 0);
  ScreenReader reader(window);
  reader.focusNext();
  reader.activate();
  RunLoop::main().advance(3);
  std::lock_guard lock(mutex);
  EXPECT_EQ(reported.size(), before);
}

// Without a hook every build of the library reports misuse the same way: one line on standard error
// and the call refused; it aborts only where the host asks with DZ_ABORT_ON_MISUSE=1. Each case runs
// in a child process, which sets the environment it needs.
struct MisuseCase {
  const char* abortSetting;  // DZ_ABORT_ON_MISUSE, or unset
  bool aborts;
};

// Called only inside the child processes, so the parent's environment stays as it was for the next
// case.
void setAbortSetting(const char* value) {
  if (value)
    setenv("DZ_ABORT_ON_MISUSE", value, 1);
  else
    unsetenv("DZ_ABORT_ON_MISUSE");
}

TEST(ThreadsDeathTest, WithoutAHookMisuseIsPrintedAndRefusedAndAbortsOnlyWhereTheHostAsks) {
  // The cases start threads and set environment variables, so each child runs the binary afresh up
  // to its own statement rather than forking from this process's state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Both texts are used as patterns searched for in the child's standard error; they contain no
  // characters with a special meaning there.
  const std::string wrongThread =
      "DIZivadoVevadiro: RunLoop::post was called from a thread other than the main run loop's; the call "
      "was refused";
  // 0x100 is width 0 by height 100, the size badKeyWindow asks for, not a hexadecimal number.
  const std::string keyWindow = "DIZivadoVevadiro: makeKeyWindow: the size 0x100 is refused";
  for (const MisuseCase& c : {MisuseCase{nullptr, false}, MisuseCase{"0", false}, MisuseCase{"1", true}}) {
    SCOPED_TRACE(c.abortSetting ? c.abortSetting : "unset");
    const auto postFromAnotherThread = [&] {
      setAbortSetting(c.abortSetting);
      RunLoop::main().useManualClock(0);
      bool ran = false;
      std::thread other([&] { RunLoop::main().post([&] { ran = true; }); });
      other.join();
      // A task that had been queued in spite of the refusal would run here, set ran and turn the
      // exit status into 3.
      RunLoop::main().runUntilIdle();
      std::exit(ran ? 3 : 0);
    };
    const auto badKeyWindow = [&] {
      setAbortSetting(c.abortSetting);
      KeyWindowOptions options;
      options.size = {0, 100};
      std::exit(makeKeyWindow(options) ? 3 : 0);
    };
    if (c.aborts) {
      // EXPECT_DEATH wants a child that ends with a nonzero status or a signal and prints the
      // text; the exits below want status 0 with the same text.
      EXPECT_DEATH(postFromAnotherThread(), wrongThread);
      EXPECT_DEATH(badKeyWindow(), keyWindow);
    } else {
      EXPECT_EXIT(postFromAnotherThread(), testing::ExitedWithCode(0), wrongThread);
      EXPECT_EXIT(badKeyWindow(), testing::ExitedWithCode(0), keyWindow);
    }
  }
}

}  // namespace
