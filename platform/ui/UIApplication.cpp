/*
 * Holds the UI state the whole process shares, builds a host's key window from it and puts it all
 * back. Each singleton is a function-local static whose members ask onMainThread() first: when
 * that says no, a getter answers with a default and a setter changes nothing. makeKeyWindow()
 * writes the screen and languages, then builds the window and hands it to setKeyWindow(), which
 * also puts the window's user settings into effect. resetProcessState() returns this state, along
 * with hooks and caches, to its defaults.
 */
#include "platform/ui/UIApplication.h"

#include <cstdio>
#include <string>

#include "platform/foundation/Diagnostics.h"
#include "platform/foundation/Random.h"
#include "platform/layout/Solver.h"
#include "platform/runloop/RunLoop.h"
#include "platform/tracking/SurveyTracking.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/TextMeasureCache.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"

namespace DIZivadoVevadiro::platform {

// Getting the object needs no main-thread check, as C++ initialises a local static once even when
// threads race; keyWindow() and setKeyWindow() do the checking.
UIApplication& UIApplication::sharedApplication() {
  // Never destroyed, like the run loop: the key window's views are not torn down while other
  // process-wide state goes at exit.
  static UIApplication* const app = new UIApplication();
  return *app;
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

CGRect UIScreen::bounds() const {
  if (!onMainThread("UIScreen::bounds")) return CGRectMake(0, 0, 375, 667);
  return bounds_;
}

void UIScreen::setBounds(CGRect bounds) {
  if (!onMainThread("UIScreen::setBounds")) return;
  bounds_ = bounds;
}

double UIScreen::scale() const {
  if (!onMainThread("UIScreen::scale")) return 2;
  return scale_;
}

void UIScreen::setScale(double scale) {
  if (!onMainThread("UIScreen::setScale")) return;
  scale_ = scale;
}

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom() const {
  if (!onMainThread("UIDevice::userInterfaceIdiom")) return UIUserInterfaceIdiom::Phone;
  return idiom_;
}

void UIDevice::setUserInterfaceIdiom(UIUserInterfaceIdiom idiom) {
  if (!onMainThread("UIDevice::setUserInterfaceIdiom")) return;
  idiom_ = idiom;
}

const Dictionary& NSUserDefaults::dictionaryRepresentation() const {
  // The function returns a reference, so the refused case needs an empty dictionary that outlives
  // the call.
  static const Dictionary none;
  if (!onMainThread("NSUserDefaults::dictionaryRepresentation")) return none;
  return values_;
}

Value NSUserDefaults::objectForKey(std::string_view key) const {
  if (!onMainThread("NSUserDefaults::objectForKey")) return {};
  auto it = values_.find(key);
  // A key stored with a null value reads the same as a missing one; dictionaryRepresentation()
  // still lists it.
  return it == values_.end() ? Value() : it->second;
}

void NSUserDefaults::setObject(Value value, std::string key) {
  if (!onMainThread("NSUserDefaults::setObject")) return;
  values_[std::move(key)] = std::move(value);
}

void NSUserDefaults::removeObjectForKey(std::string_view key) {
  if (!onMainThread("NSUserDefaults::removeObjectForKey")) return;
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

std::shared_ptr<UIWindow> UIApplication::keyWindow() const {
  if (!onMainThread("UIApplication::keyWindow")) return nullptr;
  return keyWindow_;
}

// Null drops the application's share of the window but leaves the current user settings alone,
// which is why resetProcessState() sets those itself.
void UIApplication::setKeyWindow(std::shared_ptr<UIWindow> window) {
  if (!onMainThread("UIApplication::setKeyWindow")) return;
  keyWindow_ = std::move(window);
  // The settings in effect are the key window's.
  if (keyWindow_) setCurrentUserSettings(keyWindow_->userSettings());
}

namespace {

// Both ends count as inside: with {1, 16384}, 16384 passes and 16384.5 does not. Infinity fails
// one of the comparisons.
bool within(double value, const double (&range)[2]) {
  // NaN fails both comparisons.
  return value >= range[0] && value <= range[1];
}

// %g keeps at most six significant digits and drops trailing zeros, so 0.25 reads "0.25", and 32
// characters are ample even with an exponent.
std::string pointsText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::shared_ptr<UIWindow> makeKeyWindow(const KeyWindowOptions& options) {
  if (!onMainThread("makeKeyWindow")) return nullptr;
  const auto refuse = [](std::string message) {
    reportUsage({UsageDiagnostic::Kind::KeyWindow, "makeKeyWindow", std::move(message)});
    return nullptr;
  };
  // Size and scale are both checked before the first write, so a refusal leaves the screen, the
  // defaults and the key window untouched.
  if (!within(options.size.width, kKeyWindowPoints) || !within(options.size.height, kKeyWindowPoints))
    return refuse("makeKeyWindow: the size " + pointsText(options.size.width) + "x" +
                  pointsText(options.size.height) +
                  " is refused; each side must be a number of points from " +
                  pointsText(kKeyWindowPoints[0]) + " to " + pointsText(kKeyWindowPoints[1]));
  if (!within(options.scale, kKeyWindowScales))
    return refuse("makeKeyWindow: the scale " + pointsText(options.scale) +
                  " is refused; it must be a number of pixels per point from " +
                  pointsText(kKeyWindowScales[0]) + " to " + pointsText(kKeyWindowScales[1]));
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
  window->setUserSettings(options.settings);
  // Comes after setUserSettings(), because setKeyWindow() reads the settings from the window at
  // this moment and makes them current.
  UIApplication::sharedApplication().setKeyWindow(window);
  return window;
}

void resetProcessState() {
  if (!onMainThread("resetProcessState")) return;
  UIApplication::sharedApplication().setKeyWindow(nullptr);
  // Timers and tasks may hold views; they go before anything they could still reach.
  RunLoop::main().reset();
  RunLoop::main().useRealClock();
  SurveyTracking::setSink(nullptr);
  // Assigning a fresh object keeps the singleton's address, so references obtained earlier stay
  // valid and now read 375 by 667 at scale 2.
  UIScreen::mainScreen() = UIScreen();
  UIDevice::currentDevice() = UIDevice();
  UITraitCollection::setCurrentStyle(UIUserInterfaceStyle::Light);
  setCurrentUserSettings(UserSettings());
  NSUserDefaults::standardUserDefaults() = NSUserDefaults();
  Random::useSystem();
  setLayoutDiagnosticsHook(nullptr);
  // Cleared after the steps above, so a usage report raised while they run can still reach the
  // hook.
  setUsageDiagnosticsHook(nullptr);
  TextMeasureCache::shared() = TextMeasureCache();
  UILabel::forgetFittingScales();
  UIImage::forgetNamedImages();
  layout::Solver::releaseSpareStorage();
}

}  // namespace DIZivadoVevadiro::platform
