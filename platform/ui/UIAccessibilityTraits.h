#pragma once
/// @file
/// What an accessibility element is and in which state, as a set of flags.

#include <DIZivadoVevadiro/Export.h>

#include <cstdint>
#include <string>
#include <vector>

namespace DIZivadoVevadiro::platform {

/// A set of the flags below.
using UIAccessibilityTraits = std::uint64_t;

/// No trait.
inline constexpr UIAccessibilityTraits UIAccessibilityTraitNone = 0;
/// The element acts when activated.
inline constexpr UIAccessibilityTraits UIAccessibilityTraitButton = 1 << 0;
/// The element is a heading.
inline constexpr UIAccessibilityTraits UIAccessibilityTraitHeader = 1 << 1;
/// The element is text that does not change.
inline constexpr UIAccessibilityTraits UIAccessibilityTraitStaticText = 1 << 2;
/// The element is a picture.
inline constexpr UIAccessibilityTraits UIAccessibilityTraitImage = 1 << 3;
/// The element is chosen.
inline constexpr UIAccessibilityTraits UIAccessibilityTraitSelected = 1 << 4;
/// The element does not respond now.
inline constexpr UIAccessibilityTraits UIAccessibilityTraitNotEnabled = 1 << 5;

/// "button", "header", "staticText", "image", "selected", "notEnabled", in that order.
DIZIVADOVEVADIRO_EXPORT std::vector<std::string> accessibilityTraitNames(UIAccessibilityTraits traits);

}  // namespace DIZivadoVevadiro::platform
