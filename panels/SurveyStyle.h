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
// The outline and text of an answer pill whose answer brings no colour of its own.
inline constexpr std::uint32_t kPillGreenLight = 0x30C29A, kPillGreenDark = 0x3BA88A;

// The follow-up question and the end panel's title.
inline constexpr std::uint32_t kTitleTextLight = 0x333333, kTitleTextDark = 0xFFFFFF;
// Question texts and the end panel's title.
inline constexpr double kTitleLineHeight = 24;
// Option texts, plain in the row and attributed by the builder.
inline constexpr std::uint32_t kOptionTextLight = 0x666666, kOptionTextDark = 0xCCCCCC;

inline std::shared_ptr<const platform::UIColor> cardFace() {
  return platform::kq_colorDynamicWithLightHexValue(kCardFaceLight, kCardFaceDark);
}
inline std::shared_ptr<const platform::UIColor> pillGreen() {
  return platform::kq_colorDynamicWithLightHexValue(kPillGreenLight, kPillGreenDark);
}
inline std::shared_ptr<const platform::UIColor> titleText() {
  return platform::kq_colorDynamicWithLightHexValue(kTitleTextLight, kTitleTextDark);
}
inline std::shared_ptr<const platform::UIColor> optionText() {
  return platform::kq_colorDynamicWithLightHexValue(kOptionTextLight, kOptionTextDark);
}

}  // namespace DIZivadoVevadiro::style
