#pragma once
/// @file
/// What a custom view draws with: a cairo context set to the view's points, the appearance to resolve
/// colours for, and the renderer's cached pieces (shadows, gradients, images, text). This header needs
/// Cairo and Pango (pkg-config's cairo and pango); the umbrella header does not include it, so only a
/// host that draws views of its own builds against them.

#include <DIZivadoVevadiro/Export.h>

#include <cairo.h>
#include <pango/pango.h>

#include <memory>

#include "platform/ui/Drawing.h"

namespace DIZivadoVevadiro::platform {

class UIImage;
enum class UIUserInterfaceLayoutDirection;

/// A rectangle with circular corners; the radius is limited to half the shorter side.
DIZIVADOVEVADIRO_EXPORT void addRoundedRect(cairo_t* cr, double x, double y, double width, double height,
                                            double radius);

/// What a view draws with for one frame; the renderer makes it and owns it, and it is valid only
/// during the drawing call it is given to. Main thread only.
class DIZIVADOVEVADIRO_EXPORT DrawingContext {
 public:
  /// A context drawing into `cr`, which the caller keeps alive while the context is used.
  DrawingContext(cairo_t* cr, UIUserInterfaceStyle style, UIUserInterfaceLayoutDirection direction)
      : cr_(cr), style_(style), direction_(direction) {}
  virtual ~DrawingContext() = default;
  DrawingContext(const DrawingContext&) = delete;
  DrawingContext& operator=(const DrawingContext&) = delete;

  /// Its matrix maps the view's points to pixels.
  cairo_t* cr() const { return cr_; }
  /// The appearance to resolve dynamic colours for.
  UIUserInterfaceStyle style() const { return style_; }
  /// The layout direction the window lays out in.
  UIUserInterfaceLayoutDirection direction() const { return direction_; }

  /// A blurred drop shadow, from the renderer's cache when it drew the same before.
  virtual void drawShadow(const ShadowShape& shadow) = 0;
  /// A gradient fill, from the renderer's cache when it drew the same before.
  virtual void fillGradient(const LinearGradient& gradient) = 0;
  /// The image scaled to fill `size` points at the origin.
  virtual void drawImage(const std::shared_ptr<UIImage>& image, CGSize size) = 0;
  /// A text layout with its top left corner at `origin`.
  virtual void drawText(PangoLayout* layout, CGPoint origin) = 0;

 private:
  cairo_t* cr_;
  UIUserInterfaceStyle style_;
  UIUserInterfaceLayoutDirection direction_;
};

}  // namespace DIZivadoVevadiro::platform
