#pragma once
/// @file
/// The user's own display and accessibility settings, as a window carries them for every view in it.

#include <DIZivadoVevadiro/Export.h>

#include <array>

namespace DIZivadoVevadiro::platform {

/// The user's settings as a value: copied into a window (UIWindow::setUserSettings). Any thread may hold
/// one.
struct DIZIVADOVEVADIRO_EXPORT UserSettings {
  static constexpr double kMinTextScale = 0.8;  ///< The smallest textScale.
  static constexpr double kMaxTextScale = 3.2;  ///< The largest textScale.
  /// Ten minutes: longer is the same as waiting for the user to close the message.
  static constexpr double kMaxTimeToRead = 600;

  /// Every text's size is multiplied by this; 1 is the standard size.
  double textScale = 1;
  /// Darker (light) or lighter (dark) colours, so texts stand out at least 4.5:1.
  bool increasedContrast = false;
  /// Cards appear without their zoom.
  bool reduceMotion = false;
  /// A screen reader runs: nothing closes by itself on a timer.
  bool screenReaderRunning = false;
  /// Seconds a message that goes away by itself stays at least ("time to take action"); 0 leaves each
  /// message its own time.
  double timeToRead = 0;

  /// Same settings.
  bool operator==(const UserSettings&) const = default;
  /// Larger than the standard size: texts wrap instead of shrinking, and targets grow with them.
  bool largerText() const { return textScale > 1; }
};

/// A text scale in range: NaN and infinities become 1, the rest is clamped to kMin..kMaxTextScale.
DIZIVADOVEVADIRO_EXPORT double clampTextScale(double scale);
/// A time to read in range: NaN and negatives become 0, the rest is capped at kMaxTimeToRead.
DIZIVADOVEVADIRO_EXPORT double clampTimeToRead(double seconds);
/// How long a message whose own time is `seconds` stays under `settings`.
DIZIVADOVEVADIRO_EXPORT double messageDuration(double seconds, const UserSettings& settings);

/// The phone toolkit's named text sizes, as steps of the text scale (Large is 1).
enum class UIContentSizeCategory {
  ExtraSmall,
  Small,
  Medium,
  Large,
  ExtraLarge,
  ExtraExtraLarge,
  ExtraExtraExtraLarge,
  AccessibilityMedium,
  AccessibilityLarge,
  AccessibilityExtraLarge,
  AccessibilityExtraExtraLarge,
  AccessibilityExtraExtraExtraLarge,
};
/// The text scale of a named size.
DIZIVADOVEVADIRO_EXPORT double textScaleForContentSizeCategory(UIContentSizeCategory category);

/// The settings in effect for code that builds or styles views right now: the key window's, as for the
/// appearance (UITraitCollection::currentStyle).
DIZIVADOVEVADIRO_EXPORT const UserSettings& currentUserSettings();
/// Sets currentUserSettings(); a window sets it when its own change.
DIZIVADOVEVADIRO_EXPORT void setCurrentUserSettings(const UserSettings& settings);

/// currentUserSettings().reduceMotion.
DIZIVADOVEVADIRO_EXPORT bool UIAccessibilityIsReduceMotionEnabled();
/// currentUserSettings().increasedContrast.
DIZIVADOVEVADIRO_EXPORT bool UIAccessibilityDarkerSystemColorsEnabled();

}  // namespace DIZivadoVevadiro::platform
