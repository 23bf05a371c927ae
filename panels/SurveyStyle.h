#pragma once
// The look that several of the survey's views share, named once: the card face, the pills, the texts.

#include <cstdint>
#include <memory>

#include "platform/ui/UIColor.h"
#include "platform/utility/REDaruv.h"

namespace DIZivadoVevadiro::style {

// The card behind every panel.
inline constexpr std::uint32_t kCardFaceLight = 0xFFFFFF, kCardFaceDark = 0x383636;
inline constexpr double kCardCornerRadius = 4;

// The answer pills and the submit button: 38 high with fully rounded ends.
inline constexpr double kPillHeight = 38;
inline constexpr double kPillCornerRadius = kPillHeight / 2;
inline constexpr double kPillBorderWidth = 1;
// The disabled submit button under increased contrast: an outline this wide.
inline constexpr double kSubmitOutlineWidth = 2;
// The outline and text of an answer pill whose answer brings no colour of its own.
inline constexpr std::uint32_t kPillGreenLight = 0x30C29A, kPillGreenDark = 0x3BA88A;

// The follow-up question and the end panel's title.
inline constexpr std::uint32_t kTitleTextLight = 0x333333, kTitleTextDark = 0xFFFFFF;
// Question texts and the end panel's title.
inline constexpr double kTitleLineHeight = 24;
// Option texts, plain in the row and attributed by the builder.
inline constexpr std::uint32_t kOptionTextLight = 0x666666, kOptionTextDark = 0xCCCCCC;

// Increased contrast: texts stand out from what is behind them by kTextContrast, borders, boxes and
// indicators by kControlContrast.
inline constexpr double kTextContrast = 4.5, kControlContrast = 3;

// The shade of `color` (the same hue, darker or lighter) that stands out from `background` by at least
// `ratio`; `color` itself when it already does.
platform::CGColor shadeAgainst(platform::CGColor color, platform::CGColor background, double ratio);
// With increased contrast on, `color` in the shades that stand out from the card face by `ratio` in
// each appearance; otherwise `color` itself.
std::shared_ptr<const platform::UIColor> onCard(std::shared_ptr<const platform::UIColor> color,
                                                double ratio = kTextContrast);
bool increasedContrast();

inline std::shared_ptr<const platform::UIColor> cardFace() {
  return platform::kq_colorDynamicWithLightHexValue(kCardFaceLight, kCardFaceDark);
}
inline std::shared_ptr<const platform::UIColor> pillGreen() {
  return onCard(platform::kq_colorDynamicWithLightHexValue(kPillGreenLight, kPillGreenDark));
}
inline std::shared_ptr<const platform::UIColor> titleText() {
  return platform::kq_colorDynamicWithLightHexValue(kTitleTextLight, kTitleTextDark);
}
inline std::shared_ptr<const platform::UIColor> optionText() {
  return platform::kq_colorDynamicWithLightHexValue(kOptionTextLight, kOptionTextDark);
}

}  // namespace DIZivadoVevadiro::style
