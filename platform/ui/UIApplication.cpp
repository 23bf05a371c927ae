#include "platform/ui/UIApplication.h"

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

void NSUserDefaults::setObject(Value value, std::string key) { values_[std::move(key)] = std::move(value); }

void NSUserDefaults::removeObjectForKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

}  // namespace platform
