/*
 * Keeps one shared copy of the user's settings and the arithmetic that holds its numbers in range.
 * The setter clamps as it stores, so readers get values already in range. The shared copy has no
 * lock: its users first check for the main thread, and off it the readers answer with defaults and
 * the setter changes nothing.
 */
#include "platform/ui/UserSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Diagnostics.h"

namespace DIZivadoVevadiro::platform {

namespace {
UserSettings gSettings;
}

double clampTextScale(double scale) {
  if (!std::isfinite(scale)) return 1;
  return std::clamp(scale, UserSettings::kMinTextScale, UserSettings::kMaxTextScale);
}

double clampTimeToRead(double seconds) {
  // The negated comparison also catches NaN, which compares false with everything; infinity passes
  // and is capped below.
  if (!(seconds > 0)) return 0;
  return std::min(seconds, UserSettings::kMaxTimeToRead);
}

double messageDuration(double seconds, const UserSettings& settings) {
  return std::max(seconds, clampTimeToRead(settings.timeToRead));
}

double textScaleForContentSizeCategory(UIContentSizeCategory category) {
  // Body text sizes of the categories over the standard 17 points.
  static constexpr std::array<double, 12> kBody = {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 54};
  // A negative value becomes a huge index, so one comparison covers both ends.
  const auto index = static_cast<std::size_t>(category);
  // ExtraSmall gives 14 / 17, about 0.82, and the last size 54 / 17, about 3.18, just inside the
  // limits.
  return index < kBody.size() ? clampTextScale(kBody[index] / 17) : 1;
}

const UserSettings& currentUserSettings() {
  static const UserSettings standard;
  if (!onMainThread("currentUserSettings")) return standard;
  return gSettings;
}

void setCurrentUserSettings(const UserSettings& settings) {
  if (!onMainThread("setCurrentUserSettings")) return;
  gSettings = settings;
  gSettings.textScale = clampTextScale(settings.textScale);
  gSettings.timeToRead = clampTimeToRead(settings.timeToRead);
}

bool UIAccessibilityIsReduceMotionEnabled() {
  if (!onMainThread("UIAccessibilityIsReduceMotionEnabled")) return false;
  return gSettings.reduceMotion;
}

bool UIAccessibilityDarkerSystemColorsEnabled() {
  if (!onMainThread("UIAccessibilityDarkerSystemColorsEnabled")) return false;
  return gSettings.increasedContrast;
}

}  // namespace DIZivadoVevadiro::platform
