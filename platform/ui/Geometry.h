#pragma once
/// @file
/// Points, sizes, rectangles, insets and the 2D transforms layers use.

#include <DIZivadoVevadiro/Export.h>

#include <algorithm>
#include <cmath>

namespace DIZivadoVevadiro::platform {

/// A point, in points of the coordinates it is given in. A plain value: any thread.
struct DIZIVADOVEVADIRO_EXPORT CGPoint {
  double x = 0;  ///< From the left.
  double y = 0;  ///< From the top: y grows downwards.
  /// Same coordinates.
  bool operator==(const CGPoint&) const = default;
};

/// A size in points. A plain value: any thread.
struct DIZIVADOVEVADIRO_EXPORT CGSize {
  double width = 0;   ///< In points.
  double height = 0;  ///< In points.
  /// Same extents.
  bool operator==(const CGSize&) const = default;
};

/// A rectangle: its top left corner and its size. A plain value: any thread.
struct DIZIVADOVEVADIRO_EXPORT CGRect {
  /// The top left corner.
  CGPoint origin;
  /// The size; a negative or zero extent makes the rectangle empty.
  CGSize size;

  /// The left edge.
  constexpr double minX() const { return origin.x; }
  /// The top edge.
  constexpr double minY() const { return origin.y; }
  /// The right edge.
  constexpr double maxX() const { return origin.x + size.width; }
  /// The bottom edge.
  constexpr double maxY() const { return origin.y + size.height; }
  /// The horizontal centre.
  constexpr double midX() const { return origin.x + size.width / 2; }
  /// The vertical centre.
  constexpr double midY() const { return origin.y + size.height / 2; }
  /// The width.
  constexpr double width() const { return size.width; }
  /// The height.
  constexpr double height() const { return size.height; }
  /// Whether the rectangle covers no area.
  constexpr bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  /// Same origin and size.
  bool operator==(const CGRect&) const = default;
};

/// The rectangle at (x, y) of size w × h.
constexpr CGRect CGRectMake(double x, double y, double w, double h) {
  return {{x, y}, {w, h}};
}

/// Left and top edges belong to the rectangle, right and bottom edges do not.
constexpr bool CGRectContainsPoint(const CGRect& r, CGPoint p) {
  return !r.isEmpty() && p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

/// The smallest rectangle holding both; an empty one counts as nothing.
inline CGRect CGRectUnion(const CGRect& a, const CGRect& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
  double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

/// The area both cover, or an empty rectangle.
inline CGRect CGRectIntersection(const CGRect& a, const CGRect& b) {
  double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  if (x1 <= x0 || y1 <= y0) return {};
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

/// `r` made smaller by `dx` at left and right and `dy` at top and bottom (larger when negative).
inline CGRect CGRectInset(const CGRect& r, double dx, double dy) {
  return {{r.origin.x + dx, r.origin.y + dy}, {r.size.width - 2 * dx, r.size.height - 2 * dy}};
}

/// Distances in from each edge, in points. A plain value: any thread.
struct DIZIVADOVEVADIRO_EXPORT UIEdgeInsets {
  double top = 0;     ///< From the top edge.
  double left = 0;    ///< From the left edge.
  double bottom = 0;  ///< From the bottom edge.
  double right = 0;   ///< From the right edge.
  /// Same distances.
  bool operator==(const UIEdgeInsets&) const = default;
};

/// The affine part of a layer transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct DIZIVADOVEVADIRO_EXPORT CATransform3D {
  double a = 1;   ///< x's factor of x.
  double b = 0;   ///< y's factor of x.
  double c = 0;   ///< x's factor of y.
  double d = 1;   ///< y's factor of y.
  double tx = 0;  ///< Added to x.
  double ty = 0;  ///< Added to y.
  /// Whether it leaves every point where it is.
  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  /// Same terms.
  bool operator==(const CATransform3D&) const = default;
};

/// The transform that changes nothing.
inline constexpr CATransform3D CATransform3DIdentity{};

/// A scale by `sx` and `sy`; the depth factor is ignored, as layers are flat.
inline CATransform3D CATransform3DMakeScale(double sx, double sy, double /*sz*/ = 1) {
  return {sx, 0, 0, sy, 0, 0};
}

/// Component-wise blend, which is how keyframes between two scales interpolate.
inline CATransform3D interpolate(const CATransform3D& p, const CATransform3D& q, double t) {
  // t is not clamped here, so values outside 0 to 1 extrapolate. Halfway from scale 1 to 1.2 gives
  // 1 + 0.2 * 0.5 = 1.1.
  auto mix = [t](double u, double v) { return u + (v - u) * t; };
  return {mix(p.a, q.a), mix(p.b, q.b), mix(p.c, q.c), mix(p.d, q.d), mix(p.tx, q.tx), mix(p.ty, q.ty)};
}

}  // namespace DIZivadoVevadiro::platform
