#include "platform/render/FocusRing.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/CALayer.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIView.h"

namespace DIZivadoVevadiro::platform {

namespace {

int outsideWidth(std::span<const FocusRingTone> tones) {
  int outside = 0;
  for (const auto& tone : tones) outside += tone.width;
  return outside;
}

// The frame on the pixel grid, as a window of that scale shows it.
CGRect framePixels(const CGRect& frame, double scale) {
  const double left = std::round(frame.minX() * scale), top = std::round(frame.minY() * scale);
  const double width = std::max(1.0, std::round(frame.width() * scale));
  const double height = std::max(1.0, std::round(frame.height() * scale));
  return CGRectMake(left, top, width, height);
}

void addRoundedRect(cairo_t* cr, CGRect r, double radius) {
  radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  if (radius <= 0) {
    cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

CGRect grown(const CGRect& r, double by) {
  return CGRectMake(r.minX() - by, r.minY() - by, r.width() + 2 * by, r.height() + 2 * by);
}

}  // namespace

std::span<const FocusRingTone> focusRingTones(bool increasedContrast) {
  return increasedContrast ? std::span<const FocusRingTone>(kFocusRingIncreasedContrast)
                           : std::span<const FocusRingTone>(kFocusRing);
}

std::optional<FocusRingShape> focusRingShape(ScreenReader& reader) {
  const auto frame = reader.focusedFrame();
  if (!frame) return std::nullopt;
  FocusRingShape shape{*frame, 0};
  if (const auto view = reader.focusedView()) {
    // A radius for the view's own size; a frame of another size keeps square corners.
    const CGSize size = view->bounds().size;
    if (std::abs(size.width - frame->width()) < 0.5 && std::abs(size.height - frame->height()) < 0.5)
      shape.cornerRadius = view->layer().cornerRadius;
  }
  return shape;
}

CGRect focusRingPixelBounds(const FocusRingShape& shape, double pixelsPerPoint, bool increasedContrast) {
  return grown(framePixels(shape.frame, pixelsPerPoint), outsideWidth(focusRingTones(increasedContrast)));
}

void drawFocusRing(cairo_t* cr, const FocusRingShape& shape, double pixelsPerPoint, bool increasedContrast,
                   CGPoint originPixels) {
  const auto tones = focusRingTones(increasedContrast);
  CGRect frame = framePixels(shape.frame, pixelsPerPoint);
  frame.origin.x -= originPixels.x;
  frame.origin.y -= originPixels.y;
  const double radius = shape.cornerRadius * pixelsPerPoint;
  cairo_save(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  // Each tone fills the band between two outlines that keep the element's corners, widened by the
  // distance, so the ring runs parallel to the element's edge all round.
  int outside = outsideWidth(tones);
  for (const auto& tone : tones) {
    const int inside = outside - tone.width;
    cairo_set_source_rgb(cr, tone.red / 255.0, tone.green / 255.0, tone.blue / 255.0);
    addRoundedRect(cr, grown(frame, outside), radius > 0 ? radius + outside : 0);
    addRoundedRect(cr, grown(frame, inside), radius > 0 ? radius + inside : 0);
    cairo_fill(cr);
    outside = inside;
  }
  cairo_restore(cr);
}

}  // namespace DIZivadoVevadiro::platform
