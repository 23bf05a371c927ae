#pragma once
// Colours: fixed, or dynamic with a light and a dark value resolved for an appearance.

#include <DIZivadoVevadiro/Export.h>

#include <cstdint>
#include <memory>

namespace DIZivadoVevadiro::platform {

enum class UIUserInterfaceStyle { Light, Dark };

// The appearance in effect for code that converts colours right now (the key window's).
struct DIZIVADOVEVADIRO_EXPORT UITraitCollection {
  static UIUserInterfaceStyle currentStyle();
  static void setCurrentStyle(UIUserInterfaceStyle);
};

// A resolved colour, as layers hold it; components 0..1, not premultiplied.
struct DIZIVADOVEVADIRO_EXPORT CGColor {
  double red = 0, green = 0, blue = 0, alpha = 0;
  bool operator==(const CGColor&) const = default;
};

class DIZIVADOVEVADIRO_EXPORT UIColor {
 public:
  static std::shared_ptr<const UIColor> colorWithRed(double r, double g, double b, double a);
  static std::shared_ptr<const UIColor> colorWithHex(std::uint32_t rgb, double alpha);
  static std::shared_ptr<const UIColor> dynamic(CGColor light, CGColor dark);
  static std::shared_ptr<const UIColor> blackColor();
  static std::shared_ptr<const UIColor> whiteColor();
  static std::shared_ptr<const UIColor> clearColor();

  CGColor resolvedColor(UIUserInterfaceStyle style) const {
    return style == UIUserInterfaceStyle::Dark ? dark_ : light_;
  }
  // Conversion to a layer colour: resolved once, for the current appearance.
  CGColor CGColorValue() const { return resolvedColor(UITraitCollection::currentStyle()); }
  bool isDynamic() const { return !(light_ == dark_); }

  UIColor(CGColor light, CGColor dark) : light_(light), dark_(dark) {}

 private:
  CGColor light_, dark_;
};

DIZIVADOVEVADIRO_EXPORT CGColor colorFromHex(std::uint32_t rgb, double alpha = 1);

// Relative luminance of an opaque colour (0 black .. 1 white), and the contrast ratio of two (1..21),
// as accessibility guidelines measure them; alpha is not looked at.
DIZIVADOVEVADIRO_EXPORT double relativeLuminance(CGColor color);
DIZIVADOVEVADIRO_EXPORT double contrastRatio(CGColor a, CGColor b);

}  // namespace DIZivadoVevadiro::platform
