#pragma once
// The maker's utility operations the component uses: colours, tap callbacks and label text.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UIButton.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"

namespace DIZivadoVevadiro::platform {

// 0xRRGGBB with an alpha from 0 to 1.
std::shared_ptr<const UIColor> kq_colorWithHexValue(std::uint32_t rgb, float alpha);
// Opaque light and dark values.
std::shared_ptr<const UIColor> kq_colorDynamicWithLightHexValue(std::uint32_t light, std::uint32_t dark);
// The button keeps the callback for its life and calls it on every tap.
void kq_controlTapAction(UIButton& button, std::function<void()> action);
// Lines of exactly `lineHeight` points; font, colour, alignment and line count set before stay in force.
// An absent text empties the label.
void kq_setText(UILabel& label, const std::optional<std::string>& text, double lineHeight);

}  // namespace DIZivadoVevadiro::platform
