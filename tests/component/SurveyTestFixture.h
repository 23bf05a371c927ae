#pragma once
// The shared fixture of headless component tests: a manual clock, a key window as wide as the screen,
// recorded tracking calls and a seeded random source; teardown puts every global back.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "diagnose/ProcessState.h"
#include "diagnose/SurveyDiagnoseData.h"
#include "platform/foundation/Random.h"
#include "platform/runloop/RunLoop.h"
#include "platform/tracking/SurveyTracking.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "popup/SurveyGroupContentView.h"

namespace DIZivadoVevadiro::test {

class SurveyTestFixture : public ::testing::Test {
 protected:
  static constexpr std::uint64_t kSeed = 20240611;

  void SetUp() override {
    resetProcessState();
    DIZivadoVevadiro::platform::RunLoop::main().useManualClock(0);
    tracking = std::make_shared<DIZivadoVevadiro::platform::RecordingTrackingSink>();
    DIZivadoVevadiro::platform::SurveyTracking::setSink(tracking);
    DIZivadoVevadiro::platform::Random::useSeed(kSeed);
  }

  void TearDown() override {
    resetProcessState();
    window.reset();
  }

  // The key window, with the main screen set to the same size. Style and direction are the window's,
  // so set them before making views whose layer colours are converted once.
  const std::shared_ptr<DIZivadoVevadiro::platform::UIWindow>& makeKeyWindow(
      double width, double height = 667,
      DIZivadoVevadiro::platform::UIUserInterfaceStyle style =
          DIZivadoVevadiro::platform::UIUserInterfaceStyle::Light,
      DIZivadoVevadiro::platform::UIUserInterfaceLayoutDirection direction =
          DIZivadoVevadiro::platform::UIUserInterfaceLayoutDirection::LeftToRight) {
    DIZivadoVevadiro::platform::UIScreen::mainScreen().setBounds(
        DIZivadoVevadiro::platform::CGRectMake(0, 0, width, height));
    window = DIZivadoVevadiro::platform::UIWindow::create(
        DIZivadoVevadiro::platform::CGRectMake(0, 0, width, height));
    window->setUserInterfaceStyle(style);
    window->setLayoutDirection(direction);
    DIZivadoVevadiro::platform::UIApplication::sharedApplication().setKeyWindow(window);
    return window;
  }

  // Places a panel the way the question card does: 42 points in from both sides of the window.
  void mount(const std::shared_ptr<DIZivadoVevadiro::platform::UIView>& panel, double top = 80) {
    window->addSubview(panel);
    DIZivadoVevadiro::platform::activate({panel->leading() == window->leading() + 42,
                                          panel->trailing() == window->trailing() - 42,
                                          panel->top() == window->top() + top});
    window->layoutIfNeeded();
  }

  // In window coordinates, after layout.
  DIZivadoVevadiro::platform::CGRect frameOf(
      const std::shared_ptr<DIZivadoVevadiro::platform::UIView>& view) const {
    if (window) window->layoutIfNeeded();
    return view->convertRect(view->bounds(), nullptr);
  }

  // A real tap at the view's centre; answers the control that ran its actions, or none.
  std::shared_ptr<DIZivadoVevadiro::platform::UIView> tap(
      const std::shared_ptr<DIZivadoVevadiro::platform::UIView>& view) {
    DIZivadoVevadiro::platform::CGRect f = frameOf(view);
    return window->sendTap({f.midX(), f.midY()});
  }

  std::shared_ptr<DIZivadoVevadiro::platform::RecordingTrackingSink> tracking;
  std::shared_ptr<DIZivadoVevadiro::platform::UIWindow> window;
};

// Records what a panel reports and, through `onChoose`, lets a test look around at that moment.
class RecordingContentDelegate : public SurveyGroupContentViewDelegate {
 public:
  void chooseItem(const std::shared_ptr<SurveyItem>& item) override {
    chosen.push_back(item);
    if (onChoose) onChoose(item);
  }

  std::vector<std::shared_ptr<SurveyItem>> chosen;
  std::function<void(const std::shared_ptr<SurveyItem>&)> onChoose;
};

}  // namespace DIZivadoVevadiro::test
