/*
 * Thin helpers that hand colours, tap callbacks and label text on to the platform's UI classes.
 */
#include "platform/utility/REDaruv.h"

namespace DIZivadoVevadiro::platform {

std::shared_ptr<const UIColor> kq_colorWithHexValue(std::uint32_t rgb, float alpha) {
  return UIColor::colorWithHex(rgb, static_cast<double>(alpha));
}

std::shared_ptr<const UIColor> kq_colorDynamicWithLightHexValue(std::uint32_t light, std::uint32_t dark) {
  return UIColor::dynamic(colorFromHex(light), colorFromHex(dark));
}

void kq_controlTapAction(UIButton& button, std::function<void()> action) {
  button.addTapAction(std::move(action));
}

void kq_setText(UILabel& label, const std::optional<std::string>& text, double lineHeight) {
  // Only an absent text takes this way out; an empty string still gets attributes.
  if (!text) {
    label.setText(std::nullopt);
    return;
  }
  // Font and colour are read from the label at this moment, so callers set them before the text.
  TextAttributes attributes;
  attributes.font = label.font();
  attributes.foregroundColor = label.textColor();
  attributes.lineHeight = lineHeight;
  label.setAttributedText(std::make_shared<NSMutableAttributedString>(*text, attributes));
}

}  // namespace DIZivadoVevadiro::platform
