#pragma once
/// @file
/// Draws a window's view tree with Cairo and Pango into an ARGB image at a scale factor. Each view draws
/// itself; a layer whose transform animates is drawn once into a backing store and composited through
/// the animation, then drawn crisp again at rest.

#include <DIZivadoVevadiro/Export.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/ui/UIWindow.h"

/// Cairo's image type, declared as cairo.h declares it, so that this header needs no Cairo.
typedef struct _cairo_surface cairo_surface_t;

namespace DIZivadoVevadiro::platform {

struct RendererStats;

/// Owns its image and caches; the window it draws is only read during render(). Main thread only,
/// like the views it draws.
class DIZIVADOVEVADIRO_EXPORT Renderer {
 public:
  /// 1, 2 or 3 pixels per point.
  explicit Renderer(double scale);
  ~Renderer();
  /// Takes the other renderer's image and caches; the other one must not be used again.
  Renderer(Renderer&&) noexcept;
  /// As the move constructor; what this renderer held is freed.
  Renderer& operator=(Renderer&&) noexcept;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Lays the window out if needed and draws it as it looks at `time` (run-loop clock seconds),
  /// sampling running animations. After the first frame only the damaged area is drawn again, with the
  /// same pixels a full redraw gives. Answers the redrawn area in pixels, empty when nothing changed.
  CGRect render(UIWindow& window, double time);
  /// The next frame draws everything.
  void invalidate();

  /// ARGB32 (premultiplied), the window's size times the scale; null before the first frame.
  cairo_surface_t* surface() const;
  /// Writes the last frame as a PNG file; false before the first frame or when the file cannot be
  /// written.
  bool writePNG(const std::string& path) const;
  /// Pixels per point, as constructed.
  double scale() const;

 private:
  /// What drawing has cost so far (platform/render/RendererStats.h, for tests and benchmarks).
  friend RendererStats rendererStats(const Renderer& renderer);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace DIZivadoVevadiro::platform
