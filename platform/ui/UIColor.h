#pragma once
/// @file
/// Colours: fixed, or dynamic with a light and a dark value resolved for an appearance.

#include <DIZivadoVevadiro/Export.h>

#include <cstdint>
#include <memory>

namespace DIZivadoVevadiro::platform {

/// Light or dark appearance.
enum class UIUserInterfaceStyle { Light, Dark };

/// The appearance in effect for code that converts colours right now (the key window's).
struct DIZIVADOVEVADIRO_EXPORT UITraitCollection {
  /// The appearance now in effect.
  static UIUserInterfaceStyle currentStyle();
  /// Sets the appearance colour conversions use; a window sets it when its own changes.
  static void setCurrentStyle(UIUserInterfaceStyle);
};

/// A resolved colour, as layers hold it; components 0..1, not premultiplied.
struct DIZIVADOVEVADIRO_EXPORT CGColor {
  double red = 0;    ///< 0 to 1.
  double green = 0;  ///< 0 to 1.
  double blue = 0;   ///< 0 to 1.
  double alpha = 0;  ///< Opacity, 0 to 1.
  /// Same components.
  bool operator==(const CGColor&) const = default;
};

/// A colour for views: one value, or one for light and one for dark. Immutable and shared through
/// `std::shared_ptr<const UIColor>`, so any thread may read one.
class DIZIVADOVEVADIRO_EXPORT UIColor {
 public:
  /// A fixed colour of these components, 0 to 1.
  static std::shared_ptr<const UIColor> colorWithRed(double r, double g, double b, double a);
  /// A fixed colour from 0xRRGGBB and an alpha of 0 to 1.
  static std::shared_ptr<const UIColor> colorWithHex(std::uint32_t rgb, double alpha);
  /// A colour that is `light` in the light appearance and `dark` in the dark one.
  static std::shared_ptr<const UIColor> dynamic(CGColor light, CGColor dark);
  /// Opaque black.
  static std::shared_ptr<const UIColor> blackColor();
  /// Opaque white.
  static std::shared_ptr<const UIColor> whiteColor();
  /// Fully transparent.
  static std::shared_ptr<const UIColor> clearColor();

  /// The colour in `style`.
  CGColor resolvedColor(UIUserInterfaceStyle style) const {
    return style == UIUserInterfaceStyle::Dark ? dark_ : light_;
  }
  /// Conversion to a layer colour: resolved once, for the current appearance.
  CGColor CGColorValue() const { return resolvedColor(UITraitCollection::currentStyle()); }
  /// Whether light and dark differ.
  bool isDynamic() const { return !(light_ == dark_); }

  /// A colour of `light` and `dark`; the factories above are the usual way.
  UIColor(CGColor light, CGColor dark) : light_(light), dark_(dark) {}

 private:
  CGColor light_, dark_;
};

/// The colour 0xRRGGBB with `alpha`.
DIZIVADOVEVADIRO_EXPORT CGColor colorFromHex(std::uint32_t rgb, double alpha = 1);

/// Relative luminance of an opaque colour (0 black .. 1 white), and the contrast ratio of two (1..21),
/// as accessibility guidelines measure them; alpha is not looked at.
DIZIVADOVEVADIRO_EXPORT double relativeLuminance(CGColor color);
/// See relativeLuminance().
DIZIVADOVEVADIRO_EXPORT double contrastRatio(CGColor a, CGColor b);

}  // namespace DIZivadoVevadiro::platform
