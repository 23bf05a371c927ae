#pragma once
// Pixels of drawn pieces (gradients, images) kept by what they depend on, so an unchanged piece is
// rasterised once and then only composited. Bounded in bytes; the least recently used go first.

#include <cairo.h>

#include <cstddef>
#include <functional>
#include <list>
#include <vector>

namespace DIZivadoVevadiro::platform::render {

class RasterCache {
 public:
  // Everything the pixels depend on, as numbers.
  using Key = std::vector<double>;

  RasterCache() = default;
  ~RasterCache();
  RasterCache(const RasterCache&) = delete;
  RasterCache& operator=(const RasterCache&) = delete;

  // The ARGB surface of `width` × `height` pixels kept for `key`; on a miss `paint` draws it into a
  // cleared one. Null when the piece is larger than the whole budget.
  cairo_surface_t* surface(const Key& key, int width, int height, const std::function<void(cairo_t*)>& paint);
  void setBudget(std::size_t bytes);
  void clear();
  std::size_t bytes() const { return bytes_; }
  std::size_t misses() const { return misses_; }

 private:
  struct Entry {
    Key key;
    cairo_surface_t* surface;
    std::size_t bytes;
  };
  void trim(std::size_t budget);

  std::list<Entry> entries_;  // most recently used first
  std::size_t budget_ = 0, bytes_ = 0, misses_ = 0;
};

}  // namespace DIZivadoVevadiro::platform::render
