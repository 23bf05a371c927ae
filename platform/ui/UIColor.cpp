/*
 * Builds colours as pairs of a light and a dark value, and measures their luminance and contrast.
 * A fixed colour stores the same value in both halves, so resolving needs no special case for it.
 * The current style is one process-wide value, read and written on the main thread only; it
 * decides which half a conversion picks.
 */
#include "platform/ui/UIColor.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Diagnostics.h"

namespace DIZivadoVevadiro::platform {

namespace {
UIUserInterfaceStyle gStyle = UIUserInterfaceStyle::Light;
}

UIUserInterfaceStyle UITraitCollection::currentStyle() {
  // Off the main thread the answer is Light, the enum's zero value, whatever style is set.
  if (!onMainThread("UITraitCollection::currentStyle")) return {};
  return gStyle;
}
void UITraitCollection::setCurrentStyle(UIUserInterfaceStyle style) {
  if (!onMainThread("UITraitCollection::setCurrentStyle")) return;
  gStyle = style;
}

// 0xFF8000 gives red 1, green 128 / 255 (about 0.502) and blue 0; bits above the low 24 are
// ignored.
CGColor colorFromHex(std::uint32_t rgb, double alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

double relativeLuminance(CGColor color) {
  const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

double contrastRatio(CGColor a, CGColor b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  // The lighter colour goes on top, so argument order does not matter: black and white give 1.05 /
  // 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::shared_ptr<const UIColor> UIColor::colorWithRed(double r, double g, double b, double a) {
  CGColor c{r, g, b, a};
  return std::make_shared<const UIColor>(c, c);
}

std::shared_ptr<const UIColor> UIColor::colorWithHex(std::uint32_t rgb, double alpha) {
  CGColor c = colorFromHex(rgb, alpha);
  return std::make_shared<const UIColor>(c, c);
}

std::shared_ptr<const UIColor> UIColor::dynamic(CGColor light, CGColor dark) {
  return std::make_shared<const UIColor>(light, dark);
}

std::shared_ptr<const UIColor> UIColor::blackColor() {
  static const auto c = colorWithRed(0, 0, 0, 1);
  return c;
}

std::shared_ptr<const UIColor> UIColor::whiteColor() {
  static const auto c = colorWithRed(1, 1, 1, 1);
  return c;
}

std::shared_ptr<const UIColor> UIColor::clearColor() {
  static const auto c = colorWithRed(0, 0, 0, 0);
  return c;
}

}  // namespace DIZivadoVevadiro::platform
