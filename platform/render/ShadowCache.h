#pragma once
// Blurred masks of rounded rectangles, the way a layer's drop shadow looks, kept while the shape stays.

#include <cairo.h>

#include <array>
#include <cstddef>
#include <list>

namespace DIZivadoVevadiro::platform::render {

// Radii of the three box blurs whose sequence approximates a Gaussian of `sigma` pixels.
std::array<int, 3> boxRadiiForSigma(double sigma);
// Three box-blur passes over rows and columns of an 8-bit alpha image, in place.
void blurAlpha(unsigned char* data, int width, int height, int stride, double sigma);
// How far the blur of a shadow with `blurRadius` pixels spreads beyond its shape, in whole pixels.
int shadowSpread(double blurRadius);

class ShadowCache {
 public:
  struct Key {
    double width, height, cornerRadius, blurRadius;
    // Sub-pixel position of the shape, so a mask lands on whole pixels.
    double offsetX, offsetY;
    bool operator==(const Key&) const = default;
  };

  explicit ShadowCache(std::size_t capacity = 24) : capacity_(capacity) {}
  ~ShadowCache();
  ShadowCache(const ShadowCache&) = delete;
  ShadowCache& operator=(const ShadowCache&) = delete;

  // An A8 mask of the shape (sizes in pixels; the Gaussian's sigma is half the blur radius) placed at
  // (spread + offsetX, spread + offsetY), with spread = shadowSpread(blurRadius). The cache keeps it
  // until it has been the least recently used of `capacity` masks.
  cairo_surface_t* mask(const Key& key);

  std::size_t size() const { return entries_.size(); }
  std::size_t misses() const { return misses_; }

 private:
  struct Entry {
    Key key;
    cairo_surface_t* surface;
  };
  std::size_t capacity_;
  std::size_t misses_ = 0;
  std::list<Entry> entries_;  // most recently used first
};

}  // namespace DIZivadoVevadiro::platform::render
