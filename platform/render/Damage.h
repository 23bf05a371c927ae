#pragma once
// Pixel rectangles and the list of damaged areas a frame redraws.

#include <cstddef>
#include <vector>

namespace DIZivadoVevadiro::platform::render {

// Half-open pixel box [x0, x1) × [y0, y1).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long area() const { return empty() ? 0 : long(x1 - x0) * long(y1 - y0); }
  bool operator==(const PixelRect&) const = default;
};

PixelRect unite(const PixelRect& a, const PixelRect& b);
PixelRect intersect(const PixelRect& a, const PixelRect& b);
inline bool intersects(const PixelRect& a, const PixelRect& b) {
  return !intersect(a, b).empty();
}
// The pixels a box in device coordinates touches, grown by `margin` pixels on every side.
PixelRect pixelsCovering(double x0, double y0, double x1, double y1, int margin = 0);

// For a sequence of distinct numbers, marks the members of one longest increasing subsequence. Items
// left unmarked are the fewest whose order relative to the others has changed.
std::vector<bool> longestIncreasing(const std::vector<std::size_t>& values);

// Damaged areas: a rectangle joins another when their union is smaller than the two together, so
// distant changes stay separate; past a few rectangles everything collapses into their union.
class DamageList {
 public:
  static constexpr std::size_t kMaxRects = 8;

  void add(PixelRect rect);
  void clear() { rects_.clear(); }
  bool empty() const { return rects_.empty(); }
  const std::vector<PixelRect>& rects() const { return rects_; }
  PixelRect bounds() const;
  long area() const;
  bool intersects(const PixelRect& rect) const;

 private:
  std::vector<PixelRect> rects_;
};

}  // namespace DIZivadoVevadiro::platform::render
