#pragma once
// Helpers for the popup's tests: the shared fixture on a phone or tablet of a chosen size, taps where the
// user sees a text, and walks over view trees.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SurveyTestFixture.h"
#include "model/SurveyData.h"
#include "model/SurveyEnd.h"
#include "model/SurveyItemGroup.h"
#include "platform/tracking/SurveyTracking.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro::test {

// The survey's screens on the way to the thank-you by "No".
enum class Screen { Home, Choice, End };

// A survey of one home question that ends on the default end page.
inline std::shared_ptr<SurveyData> homeOnlySurvey(std::shared_ptr<SurveyItemGroup> home) {
  auto data = SurveyData::create();
  data->setGroup(std::move(home));
  data->setEnd(SurveyEnd::create());
  return data;
}

// The view and every view below it, parents first.
inline std::vector<std::shared_ptr<DIZivadoVevadiro::platform::UIView>> viewTree(
    const std::shared_ptr<DIZivadoVevadiro::platform::UIView>& root) {
  std::vector<std::shared_ptr<DIZivadoVevadiro::platform::UIView>> views{root};
  for (std::size_t i = 0; i < views.size(); ++i)
    for (const auto& child : views[i]->subviews()) views.push_back(child);
  return views;
}

inline std::vector<std::weak_ptr<DIZivadoVevadiro::platform::UIView>> weakTree(
    const std::shared_ptr<DIZivadoVevadiro::platform::UIView>& root) {
  auto views = viewTree(root);
  return {views.begin(), views.end()};
}

inline DIZivadoVevadiro::platform::CGRect windowFrame(const DIZivadoVevadiro::platform::UIView& view) {
  return view.convertRect(view.bounds(), nullptr);
}

inline DIZivadoVevadiro::platform::CGPoint centreOf(const DIZivadoVevadiro::platform::UIView& view) {
  auto frame = windowFrame(view);
  return {frame.midX(), frame.midY()};
}

// The first label under `root` that shows exactly `text`.
inline std::shared_ptr<DIZivadoVevadiro::platform::UILabel> labelShowing(
    const std::shared_ptr<DIZivadoVevadiro::platform::UIView>& root, std::string_view text) {
  for (const auto& view : viewTree(root))
    if (auto label = std::dynamic_pointer_cast<DIZivadoVevadiro::platform::UILabel>(view);
        label && label->displayedText() == text)
      return label;
  return nullptr;
}

// A tap where the user sees `text`; fails the test when nothing shows it.
inline std::shared_ptr<DIZivadoVevadiro::platform::UIView> tapText(
    DIZivadoVevadiro::platform::UIWindow& window, std::string_view text) {
  window.layoutIfNeeded();
  auto label = labelShowing(window.shared_from_this(), text);
  EXPECT_TRUE(label) << "nothing shows \"" << text << "\"";
  return label ? window.sendTap(centreOf(*label)) : nullptr;
}

// The shared fixture on a phone of a chosen size (375 x 667 unless a test says otherwise).
class PopupTest : public SurveyTestFixture {
 protected:
  void SetUp() override {
    SurveyTestFixture::SetUp();
    useScreen(375, 667);
  }

  // A new key window filling a main screen of this size.
  void useScreen(double width, double height,
                 DIZivadoVevadiro::platform::UIUserInterfaceIdiom idiom =
                     DIZivadoVevadiro::platform::UIUserInterfaceIdiom::Phone,
                 DIZivadoVevadiro::platform::UIUserInterfaceStyle style =
                     DIZivadoVevadiro::platform::UIUserInterfaceStyle::Light) {
    DIZivadoVevadiro::platform::UIDevice::currentDevice().setUserInterfaceIdiom(idiom);
    makeKeyWindow(width, height, style);
  }

  // A tap on the text, scrolled into sight first as a user would.
  void tapAnswer(const std::string& text) {
    window->layoutIfNeeded();
    auto label = labelShowing(window, text);
    ASSERT_TRUE(label) << text;
    DIZivadoVevadiro::platform::scrollIntoSight(*label);
    window->layoutIfNeeded();
    ASSERT_TRUE(window->sendTap(centreOf(*label))) << text;
    window->layoutIfNeeded();
  }

  // From the home card to `screen` by "No", "Something else" and "Submit", as the tests' content has it.
  void answerTo(Screen screen) {
    if (screen != Screen::Home) tapAnswer("No");
    if (screen == Screen::End) {
      tapAnswer("Something else");
      tapAnswer("Submit");
    }
  }

  // The calls the tracking service received, one JSON line each, so a failure reads like the host's log.
  std::vector<std::string> trackingLines() const {
    std::vector<std::string> lines;
    for (const auto& call : tracking->calls) lines.push_back(DIZivadoVevadiro::platform::toJsonLine(call));
    return lines;
  }
};

template <typename T>
std::shared_ptr<T> findView(const std::shared_ptr<DIZivadoVevadiro::platform::UIView>& root) {
  for (const auto& view : viewTree(root))
    if (auto found = std::dynamic_pointer_cast<T>(view)) return found;
  return nullptr;
}

// Tracking calls as JSON lines in one log that a test may add to (the host's callbacks, say), in the
// order they happened.
using Log = std::vector<std::string>;
struct LogSink : DIZivadoVevadiro::platform::TrackingSink {
  explicit LogSink(std::shared_ptr<Log> into) : log(std::move(into)) {}
  void record(const DIZivadoVevadiro::platform::TrackingCall& call) override {
    log->push_back(DIZivadoVevadiro::platform::toJsonLine(call));
  }
  std::shared_ptr<Log> log;
};

}  // namespace DIZivadoVevadiro::test
