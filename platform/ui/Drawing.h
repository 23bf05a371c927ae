#pragma once
// What a view draws with: a cairo context set to the view's points, the appearance to resolve colours
// for, and the costly pieces (blurred shadows, gradients, images, text) that a renderer keeps between
// frames. Views describe what they draw; the renderer decides how those pieces are cached.

#include <DIZivadoVevadiro/Export.h>

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

namespace DIZivadoVevadiro::platform {

class UIImage;
enum class UIUserInterfaceLayoutDirection;

// A drop shadow: the blurred rounded rectangle of `size` moved by `offset`, opacity folded into `color`.
struct DIZIVADOVEVADIRO_EXPORT ShadowShape {
  CGSize size;
  double cornerRadius = 0;
  CGSize offset;
  double blurRadius = 0;
  CGColor color;
};

// A linear gradient filling the rounded rectangle of `size`; the points are in unit coordinates.
struct DIZIVADOVEVADIRO_EXPORT LinearGradient {
  CGSize size;
  double cornerRadius = 0;
  CGPoint start, end;
  std::vector<CGColor> colors;
};

// A rectangle with circular corners; the radius is limited to half the shorter side.
DIZIVADOVEVADIRO_EXPORT void addRoundedRect(cairo_t* cr, double x, double y, double width, double height,
                                            double radius);

class DIZIVADOVEVADIRO_EXPORT DrawingContext {
 public:
  DrawingContext(cairo_t* cr, UIUserInterfaceStyle style, UIUserInterfaceLayoutDirection direction)
      : cr_(cr), style_(style), direction_(direction) {}
  virtual ~DrawingContext() = default;
  DrawingContext(const DrawingContext&) = delete;
  DrawingContext& operator=(const DrawingContext&) = delete;

  // Its matrix maps the view's points to pixels.
  cairo_t* cr() const { return cr_; }
  UIUserInterfaceStyle style() const { return style_; }
  UIUserInterfaceLayoutDirection direction() const { return direction_; }

  virtual void drawShadow(const ShadowShape& shadow) = 0;
  virtual void fillGradient(const LinearGradient& gradient) = 0;
  // The image scaled to fill `size` points at the origin.
  virtual void drawImage(const std::shared_ptr<UIImage>& image, CGSize size) = 0;
  // A text layout with its top left corner at `origin`.
  virtual void drawText(PangoLayout* layout, CGPoint origin) = 0;

 private:
  cairo_t* cr_;
  UIUserInterfaceStyle style_;
  UIUserInterfaceLayoutDirection direction_;
};

}  // namespace DIZivadoVevadiro::platform
