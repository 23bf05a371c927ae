#pragma once
// The user's own display and accessibility settings, as a window carries them for every view in it.

#include <array>

namespace DIZivadoVevadiro::platform {

struct UserSettings {
  static constexpr double kMinTextScale = 0.8, kMaxTextScale = 3.2;
  // Ten minutes: longer is the same as waiting for the user to close the message.
  static constexpr double kMaxTimeToRead = 600;

  // Every text's size is multiplied by this; 1 is the standard size.
  double textScale = 1;
  bool increasedContrast = false;
  bool reduceMotion = false;
  bool screenReaderRunning = false;
  // Seconds a message that goes away by itself stays at least ("time to take action"); 0 leaves each
  // message its own time.
  double timeToRead = 0;

  bool operator==(const UserSettings&) const = default;
  // Larger than the standard size: texts wrap instead of shrinking, and targets grow with them.
  bool largerText() const { return textScale > 1; }
};

// A text scale in range: NaN and infinities become 1, the rest is clamped to kMin..kMaxTextScale.
double clampTextScale(double scale);
// A time to read in range: NaN and negatives become 0, the rest is capped at kMaxTimeToRead.
double clampTimeToRead(double seconds);
// How long a message whose own time is `seconds` stays under `settings`.
double messageDuration(double seconds, const UserSettings& settings);

// The phone toolkit's named text sizes, as steps of the text scale (Large is 1).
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
double textScaleForContentSizeCategory(UIContentSizeCategory category);

// The settings in effect for code that builds or styles views right now: the key window's, as for the
// appearance (UITraitCollection::currentStyle).
const UserSettings& currentUserSettings();
void setCurrentUserSettings(const UserSettings& settings);

bool UIAccessibilityIsReduceMotionEnabled();
bool UIAccessibilityDarkerSystemColorsEnabled();

}  // namespace DIZivadoVevadiro::platform
