#pragma once
// Process-wide UI state: the application's key window, the main screen, the device and user defaults.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro::platform {

class UIApplication {
 public:
  static UIApplication& sharedApplication();
  std::shared_ptr<UIWindow> keyWindow() const;
  void setKeyWindow(std::shared_ptr<UIWindow> window);

 private:
  std::shared_ptr<UIWindow> keyWindow_;
};

class UIScreen {
 public:
  static UIScreen& mainScreen();
  CGRect bounds() const;
  void setBounds(CGRect bounds);
  double scale() const;
  void setScale(double scale);

 private:
  CGRect bounds_ = CGRectMake(0, 0, 375, 667);
  double scale_ = 2;
};

enum class UIUserInterfaceIdiom { Phone = 0, Pad = 1 };

class UIDevice {
 public:
  static UIDevice& currentDevice();
  UIUserInterfaceIdiom userInterfaceIdiom() const;
  void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom);

 private:
  UIUserInterfaceIdiom idiom_ = UIUserInterfaceIdiom::Phone;
};

class NSUserDefaults {
 public:
  static NSUserDefaults& standardUserDefaults();
  // Null when the key has no value.
  Value objectForKey(std::string_view key) const;
  void setObject(Value value, std::string key);
  void removeObjectForKey(std::string_view key);
  // Every key with its value.
  const Dictionary& dictionaryRepresentation() const;

 private:
  Dictionary values_;
};

// How a host's key window looks; see makeKeyWindow().
struct KeyWindowOptions {
  CGSize size{375, 667};  // points
  double scale = 2;       // pixels per point
  UIUserInterfaceStyle style = UIUserInterfaceStyle::Light;
  UIUserInterfaceLayoutDirection direction = UIUserInterfaceLayoutDirection::LeftToRight;
  // Preferred languages, most wanted first ("AppleLanguages" in the user defaults); empty leaves the
  // defaults as they are.
  std::vector<std::string> languages;
  // The user's text size, contrast, motion and screen-reader settings.
  UserSettings settings;
};

// Sets the main screen to the window's size and scale and the preferred languages, then makes a window
// of that size with the appearance, direction and user settings and makes it the application's key
// window.
// A size that is not finite or lies outside kKeyWindowPoints a side, or a scale outside
// kKeyWindowScales, is refused: nothing changes, the refusal goes to the usage diagnostics hook
// (platform/foundation/Diagnostics.h) and the answer is empty.
std::shared_ptr<UIWindow> makeKeyWindow(const KeyWindowOptions& options = {});
// Beyond these a layout cannot be answered: frames off the pixel grid, sums that lose their points.
inline constexpr double kKeyWindowPoints[] = {1, 16384};
inline constexpr double kKeyWindowScales[] = {0.25, 16};

// Puts every process-wide setting of the platform layer back the way a fresh process has it: no key
// window, an empty run loop on the real clock, no tracking sink and no layout or usage diagnostics hook, the
// default screen, device and appearance, empty user defaults, the system's random source, and empty
// text, image and solver caches. What loading the libraries set up stays: registered router targets and
// resource tables, the text contexts. Running screen readers stay registered until they are destroyed,
// and the real clock keeps counting, so timer ids and times handed out before never come back.
void resetProcessState();

}  // namespace DIZivadoVevadiro::platform
