#pragma once
// Process-wide UI state: the application's key window, the main screen, the device and user defaults.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/UIWindow.h"

namespace platform {

class UIApplication {
 public:
  static UIApplication& sharedApplication();
  std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_; }
  void setKeyWindow(std::shared_ptr<UIWindow> window) { keyWindow_ = std::move(window); }

 private:
  std::shared_ptr<UIWindow> keyWindow_;
};

class UIScreen {
 public:
  static UIScreen& mainScreen();
  CGRect bounds() const { return bounds_; }
  void setBounds(CGRect bounds) { bounds_ = bounds; }
  double scale() const { return scale_; }
  void setScale(double scale) { scale_ = scale; }

 private:
  CGRect bounds_ = CGRectMake(0, 0, 375, 667);
  double scale_ = 2;
};

enum class UIUserInterfaceIdiom { Phone = 0, Pad = 1 };

class UIDevice {
 public:
  static UIDevice& currentDevice();
  UIUserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
  void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom) { idiom_ = idiom; }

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
};

// Sets the main screen to the window's size and scale and the preferred languages, then makes a window
// of that size with the appearance and direction and makes it the application's key window.
std::shared_ptr<UIWindow> makeKeyWindow(const KeyWindowOptions& options = {});

// Puts every process-wide setting of the platform layer back the way a fresh process has it: no key
// window, an empty run loop on the real clock, no tracking sink, the default screen, device and
// appearance, empty user defaults and the system's random source.
void resetProcessState();

}  // namespace platform
