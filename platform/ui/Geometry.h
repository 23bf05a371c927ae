#pragma once
// Points, sizes, rectangles, insets and the 2D transforms layers use.

#include <DIZivadoVevadiro/Export.h>

#include <algorithm>
#include <cmath>

namespace DIZivadoVevadiro::platform {

struct DIZIVADOVEVADIRO_EXPORT CGPoint {
  double x = 0, y = 0;
  bool operator==(const CGPoint&) const = default;
};

struct DIZIVADOVEVADIRO_EXPORT CGSize {
  double width = 0, height = 0;
  bool operator==(const CGSize&) const = default;
};

struct DIZIVADOVEVADIRO_EXPORT CGRect {
  CGPoint origin;
  CGSize size;

  constexpr double minX() const { return origin.x; }
  constexpr double minY() const { return origin.y; }
  constexpr double maxX() const { return origin.x + size.width; }
  constexpr double maxY() const { return origin.y + size.height; }
  constexpr double midX() const { return origin.x + size.width / 2; }
  constexpr double midY() const { return origin.y + size.height / 2; }
  constexpr double width() const { return size.width; }
  constexpr double height() const { return size.height; }
  constexpr bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  bool operator==(const CGRect&) const = default;
};

constexpr CGRect CGRectMake(double x, double y, double w, double h) {
  return {{x, y}, {w, h}};
}

// Left and top edges belong to the rectangle, right and bottom edges do not.
constexpr bool CGRectContainsPoint(const CGRect& r, CGPoint p) {
  return !r.isEmpty() && p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

inline CGRect CGRectUnion(const CGRect& a, const CGRect& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
  double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

inline CGRect CGRectIntersection(const CGRect& a, const CGRect& b) {
  double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  if (x1 <= x0 || y1 <= y0) return {};
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

inline CGRect CGRectInset(const CGRect& r, double dx, double dy) {
  return {{r.origin.x + dx, r.origin.y + dy}, {r.size.width - 2 * dx, r.size.height - 2 * dy}};
}

struct DIZIVADOVEVADIRO_EXPORT UIEdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const UIEdgeInsets&) const = default;
};

// The affine part of a layer transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct DIZIVADOVEVADIRO_EXPORT CATransform3D {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  bool operator==(const CATransform3D&) const = default;
};

inline constexpr CATransform3D CATransform3DIdentity{};

inline CATransform3D CATransform3DMakeScale(double sx, double sy, double /*sz*/ = 1) {
  return {sx, 0, 0, sy, 0, 0};
}

// Component-wise blend, which is how keyframes between two scales interpolate.
inline CATransform3D interpolate(const CATransform3D& p, const CATransform3D& q, double t) {
  auto mix = [t](double u, double v) { return u + (v - u) * t; };
  return {mix(p.a, q.a), mix(p.b, q.b), mix(p.c, q.c), mix(p.d, q.d), mix(p.tx, q.tx), mix(p.ty, q.ty)};
}

}  // namespace DIZivadoVevadiro::platform
