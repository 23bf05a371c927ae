#pragma once
/// @file
/// Process-wide UI state: the application's key window, the main screen, the device and user defaults.

#include <DIZivadoVevadiro/Export.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro::platform {

/// The application: it holds the key window. One per process, never destroyed; main thread only.
class DIZIVADOVEVADIRO_EXPORT UIApplication {
 public:
  /// The application object, made on first use.
  static UIApplication& sharedApplication();
  /// The window the survey opens over, or null.
  std::shared_ptr<UIWindow> keyWindow() const;
  /// Sets the key window, which the application then shares; null clears it.
  void setKeyWindow(std::shared_ptr<UIWindow> window);

 private:
  std::shared_ptr<UIWindow> keyWindow_;
};

/// The screen the window is shown on. One per process, never destroyed; main thread only.
class DIZIVADOVEVADIRO_EXPORT UIScreen {
 public:
  /// The screen, made on first use.
  static UIScreen& mainScreen();
  /// The screen's bounds in points.
  CGRect bounds() const;
  /// Sets bounds(); makeKeyWindow() sets it to the window's size.
  void setBounds(CGRect bounds);
  /// Pixels per point.
  double scale() const;
  /// Sets scale(); makeKeyWindow() sets it.
  void setScale(double scale);

 private:
  CGRect bounds_ = CGRectMake(0, 0, 375, 667);
  double scale_ = 2;
};

/// The kind of device: the survey lays out for a phone or a tablet.
enum class UIUserInterfaceIdiom { Phone = 0, Pad = 1 };

/// The device. One per process, never destroyed; main thread only.
class DIZIVADOVEVADIRO_EXPORT UIDevice {
 public:
  /// The device, made on first use.
  static UIDevice& currentDevice();
  /// Phone by default.
  UIUserInterfaceIdiom userInterfaceIdiom() const;
  /// Sets userInterfaceIdiom() for views made from now on.
  void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom);

 private:
  UIUserInterfaceIdiom idiom_ = UIUserInterfaceIdiom::Phone;
};

/// The user's preferences by key (such as "AppleLanguages"). One per process, never destroyed;
/// main thread only; kept in memory only.
class DIZIVADOVEVADIRO_EXPORT NSUserDefaults {
 public:
  /// The defaults, made on first use.
  static NSUserDefaults& standardUserDefaults();
  /// Null when the key has no value.
  Value objectForKey(std::string_view key) const;
  /// Sets the value of `key`.
  void setObject(Value value, std::string key);
  /// Removes the value of `key`, if any.
  void removeObjectForKey(std::string_view key);
  /// Every key with its value.
  const Dictionary& dictionaryRepresentation() const;

 private:
  Dictionary values_;
};

/// How a host's key window looks; see makeKeyWindow().
struct DIZIVADOVEVADIRO_EXPORT KeyWindowOptions {
  CGSize size{375, 667};  ///< points
  double scale = 2;       ///< pixels per point
  /// Light or dark.
  UIUserInterfaceStyle style = UIUserInterfaceStyle::Light;
  /// Left to right, or mirrored.
  UIUserInterfaceLayoutDirection direction = UIUserInterfaceLayoutDirection::LeftToRight;
  /// Preferred languages, most wanted first ("AppleLanguages" in the user defaults); empty leaves the
  /// defaults as they are.
  std::vector<std::string> languages;
  /// The user's text size, contrast, motion and screen-reader settings.
  UserSettings settings;
};

/// Sets the main screen to the window's size and scale and the preferred languages, then makes a window
/// of that size with the appearance, direction and user settings and makes it the application's key
/// window.
/// A size that is not finite or lies outside kKeyWindowPoints a side, or a scale outside
/// kKeyWindowScales, is refused: nothing changes, the refusal goes to the usage diagnostics hook
/// (platform/foundation/Diagnostics.h) and the answer is empty.
DIZIVADOVEVADIRO_EXPORT std::shared_ptr<UIWindow> makeKeyWindow(const KeyWindowOptions& options = {});
/// Beyond these a layout cannot be answered: frames off the pixel grid, sums that lose their points.
inline constexpr double kKeyWindowPoints[] = {1, 16384};
/// The pixels per point makeKeyWindow() accepts, from and to.
inline constexpr double kKeyWindowScales[] = {0.25, 16};

/// Puts every process-wide setting of the platform layer back the way a fresh process has it: no key
/// window, an empty run loop on the real clock, no tracking sink and no layout or usage diagnostics hook, the
/// default screen, device and appearance, empty user defaults, the system's random source, and empty
/// text, image and solver caches. What loading the libraries set up stays: registered router targets and
/// resource tables, the text contexts. Running screen readers stay registered until they are destroyed,
/// and the real clock keeps counting, so timer ids and times handed out before never come back.
DIZIVADOVEVADIRO_EXPORT void resetProcessState();

}  // namespace DIZivadoVevadiro::platform
