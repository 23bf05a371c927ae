#include "platform/ui/UIApplication.h"

#include "platform/foundation/Random.h"
#include "platform/runloop/RunLoop.h"
#include "platform/tracking/SurveyTracking.h"
#include "platform/ui/UIColor.h"

namespace platform {

UIApplication& UIApplication::sharedApplication() {
  static UIApplication app;
  return app;
}

UIScreen& UIScreen::mainScreen() {
  static UIScreen screen;
  return screen;
}

UIDevice& UIDevice::currentDevice() {
  static UIDevice device;
  return device;
}

NSUserDefaults& NSUserDefaults::standardUserDefaults() {
  static NSUserDefaults defaults;
  return defaults;
}

Value NSUserDefaults::objectForKey(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? Value() : it->second;
}

void NSUserDefaults::setObject(Value value, std::string key) {
  values_[std::move(key)] = std::move(value);
}

void NSUserDefaults::removeObjectForKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

std::shared_ptr<UIWindow> makeKeyWindow(const KeyWindowOptions& options) {
  const CGRect bounds{{0, 0}, options.size};
  UIScreen::mainScreen().setBounds(bounds);
  UIScreen::mainScreen().setScale(options.scale);
  if (!options.languages.empty()) {
    NSUserDefaults::standardUserDefaults().setObject(
        Array(options.languages.begin(), options.languages.end()), "AppleLanguages");
  }
  auto window = UIWindow::create(bounds);
  window->setUserInterfaceStyle(options.style);
  window->setLayoutDirection(options.direction);
  UIApplication::sharedApplication().setKeyWindow(window);
  return window;
}

void resetProcessState() {
  UIApplication::sharedApplication().setKeyWindow(nullptr);
  // Timers and tasks may hold views; they go before anything they could still reach.
  RunLoop::main().reset();
  RunLoop::main().useRealClock();
  SurveyTracking::setSink(nullptr);
  UIScreen::mainScreen() = UIScreen();
  UIDevice::currentDevice() = UIDevice();
  UITraitCollection::setCurrentStyle(UIUserInterfaceStyle::Light);
  NSUserDefaults::standardUserDefaults() = NSUserDefaults();
  Random::useSystem();
}

}  // namespace platform
