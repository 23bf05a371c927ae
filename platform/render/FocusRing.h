#pragma once
// The ring around the screen reader's focus, drawn over a finished frame by every host that shows one
// (a window, a headless snapshot), so they all show the same ring in the same place.

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <span>

#include "platform/ui/Geometry.h"

namespace DIZivadoVevadiro::platform {

class ScreenReader;

// The ring's two tones, outermost first, each `width` pixels of the target: against any colour one of
// them stands out at least 3:1, on light and dark screens alike.
struct FocusRingTone {
  std::uint8_t red, green, blue;
  int width;
};
inline constexpr FocusRingTone kFocusRing[] = {{0xFF, 0xFF, 0xFF, 2}, {0x0A, 0x2A, 0x66, 3}};
// With increased contrast: black and white side by side, one of them at least 4.5:1 from any colour.
inline constexpr FocusRingTone kFocusRingIncreasedContrast[] = {{0x00, 0x00, 0x00, 2}, {0xFF, 0xFF, 0xFF, 3}};

std::span<const FocusRingTone> focusRingTones(bool increasedContrast);

// What the ring surrounds, in window points: the focused element's frame and the corner radius of its
// view, so a pill gets a pill-shaped ring and a square a square one.
struct FocusRingShape {
  CGRect frame;
  double cornerRadius = 0;
};

// The shape of `reader`'s focus, or nothing when it has none on screen.
std::optional<FocusRingShape> focusRingShape(ScreenReader& reader);

// The pixels the ring covers at `pixelsPerPoint`, in pixels of the target.
CGRect focusRingPixelBounds(const FocusRingShape& shape, double pixelsPerPoint, bool increasedContrast);

// Draws the ring on `cr`, whose user space is the target's pixels with the window's origin at
// `originPixels` (zero for a whole-window image).
void drawFocusRing(cairo_t* cr, const FocusRingShape& shape, double pixelsPerPoint, bool increasedContrast,
                   CGPoint originPixels = {});

}  // namespace DIZivadoVevadiro::platform
