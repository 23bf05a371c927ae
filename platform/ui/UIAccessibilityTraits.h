#pragma once
// What an accessibility element is and in which state, as a set of flags.

#include <DIZivadoVevadiro/Export.h>

#include <cstdint>
#include <string>
#include <vector>

namespace DIZivadoVevadiro::platform {

using UIAccessibilityTraits = std::uint64_t;

inline constexpr UIAccessibilityTraits UIAccessibilityTraitNone = 0;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitButton = 1 << 0;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitHeader = 1 << 1;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitStaticText = 1 << 2;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitImage = 1 << 3;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitSelected = 1 << 4;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitNotEnabled = 1 << 5;

// "button", "header", "staticText", "image", "selected", "notEnabled", in that order.
DIZIVADOVEVADIRO_EXPORT std::vector<std::string> accessibilityTraitNames(UIAccessibilityTraits traits);

}  // namespace DIZivadoVevadiro::platform
