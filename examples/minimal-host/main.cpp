// The smallest host: opens the survey through the router and answers it headless, Yes and then the end
// panel's timeout, on a manual clock.

#include <DIZivadoVevadiro/DIZivadoVevadiro.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

using namespace DIZivadoVevadiro::platform;

namespace {

// The view showing `text`, searched depth first.
std::shared_ptr<UIView> viewWithText(const std::shared_ptr<UIView>& view, const std::string& text) {
  if (const auto label = std::dynamic_pointer_cast<UILabel>(view); label && label->displayedText() == text) {
    return view;
  }
  for (const auto& subview : view->subviews()) {
    // The first match ends the search, and a parent is tested before its children; null means that
    // no label in this subtree shows the text.
    if (auto found = viewWithText(subview, text)) return found;
  }
  return nullptr;
}

// Writes to stderr, which keeps stdout for the tracking lines, and returns 1 for main to pass on
// as its exit status.
int fail(const char* what) {
  std::fprintf(stderr, "minimal-host: %s\n", what);
  return 1;
}

}  // namespace

int main() {
  // Comes before the survey opens, so its timers wait for advance() instead of real time.
  RunLoop::main().useManualClock(0);
  KeyWindowOptions screen;
  screen.size = {375, 667};
  auto window = makeKeyWindow(screen);

  auto recording = std::make_shared<RecordingTrackingSink>();
  // Set before the show so that the open call is recorded too; main keeps its own pointer to read
  // the calls later.
  SurveyTracking::setSink(recording);

  int callbacks = 0;
  const Dictionary content{
      {"diseaseId", "D-1"},       {"itemIds", Array{"I-1"}},
      {"from", "result_page"},    {"homeTitle", "Was this diagnosis right?"},
      {"homeYesOption", "Yes"},   {"homeNoOption", "No"},
      {"endTitle", "Thank you!"},
  };
  const HostCallback callback = [&callbacks](const std::optional<Dictionary>&) { ++callbacks; };
  Router::shared().perform(DIZivadoVevadiro::Target_Survey::kRouterName,
                           DIZivadoVevadiro::Target_Survey::kShowAction,
                           Dictionary{{"content", content}, {"callback", callback}});
  // The show does nothing when content or callback is missing or ill-typed, so an empty window is
  // the sign of a refused call.
  if (window->subviews().empty()) return fail("the router opened nothing");

  // The tap point comes from the label's frame, so layout has to run first.
  window->layoutIfNeeded();
  const auto yes = viewWithText(window, "Yes");
  if (!yes) return fail("no Yes answer on screen");
  const CGRect frame = yes->convertRect(yes->bounds(), nullptr);
  window->sendTap({frame.midX(), frame.midY()});
  // Has to cover both the end panel's timeout and the later run-loop turn in which the popup
  // leaves the window.
  RunLoop::main().advance(2.0);

  // Printed ahead of the checks, so a wrong count still shows what was recorded.
  for (const auto& call : recording->calls) std::cout << toJsonLine(call) << '\n';
  if (recording->calls.size() != 3) return fail("expected open, result and one tag");
  if (callbacks != 1) return fail("the callback did not run once when the end panel closed");
  if (!window->subviews().empty()) return fail("the popup is still in the window");
  DIZivadoVevadiro::resetProcessState();
  std::cout << "minimal-host: the survey opened, was answered and closed\n";
  return 0;
}
