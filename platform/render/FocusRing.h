#pragma once
// The ring around the screen reader's focus, drawn over a finished frame by every host that shows one
// (a window, a headless snapshot), so they all show the same ring in the same place. Inline, so that
// each library that draws it has its own copy and none of it is part of the libraries' interface.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/ui/CALayer.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIView.h"

namespace DIZivadoVevadiro::platform {

// The ring's two tones, outermost first, each `width` pixels of the target: against any colour one of
// them stands out at least 3:1, on light and dark screens alike.
struct FocusRingTone {
  std::uint8_t red, green, blue;
  int width;
};
inline constexpr FocusRingTone kFocusRing[] = {{0xFF, 0xFF, 0xFF, 2}, {0x0A, 0x2A, 0x66, 3}};
// With increased contrast: black and white side by side, one of them at least 4.5:1 from any colour.
inline constexpr FocusRingTone kFocusRingIncreasedContrast[] = {{0x00, 0x00, 0x00, 2}, {0xFF, 0xFF, 0xFF, 3}};

// What the ring surrounds, in window points: the focused element's frame and the corner radius of its
// view, so a pill gets a pill-shaped ring and a square a square one.
struct FocusRingShape {
  CGRect frame;
  double cornerRadius = 0;
};

namespace focus_ring_detail {

inline int outsideWidth(std::span<const FocusRingTone> tones) {
  int outside = 0;
  for (const auto& tone : tones) outside += tone.width;
  return outside;
}

// The frame on the pixel grid, as a window of that scale shows it.
inline CGRect framePixels(const CGRect& frame, double scale) {
  const double left = std::round(frame.minX() * scale), top = std::round(frame.minY() * scale);
  const double width = std::max(1.0, std::round(frame.width() * scale));
  const double height = std::max(1.0, std::round(frame.height() * scale));
  return CGRectMake(left, top, width, height);
}

inline void addRoundedRect(cairo_t* cr, CGRect r, double radius) {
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

inline CGRect grown(const CGRect& r, double by) {
  return CGRectMake(r.minX() - by, r.minY() - by, r.width() + 2 * by, r.height() + 2 * by);
}

}  // namespace focus_ring_detail

inline std::span<const FocusRingTone> focusRingTones(bool increasedContrast) {
  return increasedContrast ? std::span<const FocusRingTone>(kFocusRingIncreasedContrast)
                           : std::span<const FocusRingTone>(kFocusRing);
}

// The shape of `reader`'s focus, or nothing when it has none on screen.
inline std::optional<FocusRingShape> focusRingShape(ScreenReader& reader) {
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

// The pixels the ring covers at `pixelsPerPoint`, in pixels of the target.
inline CGRect focusRingPixelBounds(const FocusRingShape& shape, double pixelsPerPoint,
                                   bool increasedContrast) {
  return focus_ring_detail::grown(focus_ring_detail::framePixels(shape.frame, pixelsPerPoint),
                                  focus_ring_detail::outsideWidth(focusRingTones(increasedContrast)));
}

// Draws the ring on `cr`, whose user space is the target's pixels with the window's origin at
// `originPixels` (zero for a whole-window image).
inline void drawFocusRing(cairo_t* cr, const FocusRingShape& shape, double pixelsPerPoint,
                          bool increasedContrast, CGPoint originPixels = {}) {
  const auto tones = focusRingTones(increasedContrast);
  CGRect frame = focus_ring_detail::framePixels(shape.frame, pixelsPerPoint);
  frame.origin.x -= originPixels.x;
  frame.origin.y -= originPixels.y;
  const double radius = shape.cornerRadius * pixelsPerPoint;
  cairo_save(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  // Each tone fills the band between two outlines that keep the element's corners, widened by the
  // distance, so the ring runs parallel to the element's edge all round.
  int outside = focus_ring_detail::outsideWidth(tones);
  for (const auto& tone : tones) {
    const int inside = outside - tone.width;
    cairo_set_source_rgb(cr, tone.red / 255.0, tone.green / 255.0, tone.blue / 255.0);
    focus_ring_detail::addRoundedRect(cr, focus_ring_detail::grown(frame, outside),
                                      radius > 0 ? radius + outside : 0);
    focus_ring_detail::addRoundedRect(cr, focus_ring_detail::grown(frame, inside),
                                      radius > 0 ? radius + inside : 0);
    cairo_fill(cr);
    outside = inside;
  }
  cairo_restore(cr);
}

}  // namespace DIZivadoVevadiro::platform
