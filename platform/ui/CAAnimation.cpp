/*
 * Computes what an animation shows at a given progress. A keyframe animation eases the overall
 * progress once, then finds the pair of keyframes around the eased value and interpolates between
 * them, so the easing spans the whole run and not each segment. The timing curve is parametric:
 * evaluate() first solves x for the curve parameter, then reads y there.
 */
#include "platform/ui/CAAnimation.h"

#include <algorithm>
#include <cmath>

namespace DIZivadoVevadiro::platform {

std::shared_ptr<const CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(std::string_view name) {
  if (name == "easeIn") return std::make_shared<const CAMediaTimingFunction>(0.42, 0, 1, 1);
  if (name == "easeOut") return std::make_shared<const CAMediaTimingFunction>(0, 0, 0.58, 1);
  if (name == "easeInEaseOut") return std::make_shared<const CAMediaTimingFunction>(0.42, 0, 0.58, 1);
  if (name == "default") return std::make_shared<const CAMediaTimingFunction>(0.25, 0.1, 0.25, 1);
  return std::make_shared<const CAMediaTimingFunction>(0, 0, 1, 1);
}

double CAMediaTimingFunction::evaluate(double t) const {
  t = std::clamp(t, 0.0, 1.0);
  auto bezier = [](double p1, double p2, double s) {
    double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
  };
  // The derivative of bezier() in s, which the Newton step divides by.
  auto slope = [](double p1, double p2, double s) {
    double u = 1 - s;
    return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
  };
  // Solve x(s) = t: Newton steps, with bisection as the fallback where the slope is flat.
  double s = t;
  // For easeIn at t = 0.5, the first pass finds x = 0.6575 and slope 1.185, so s moves from 0.5 to
  // about 0.367.
  for (int i = 0; i < 8; ++i) {
    double err = bezier(x1_, x2_, s) - t;
    if (std::fabs(err) < 1e-9) return bezier(y1_, y2_, s);
    double d = slope(x1_, x2_, s);
    if (std::fabs(d) < 1e-6) break;
    s = std::clamp(s - err / d, 0.0, 1.0);
  }
  // Bisection relies on x rising with s, which holds while x1 and x2 lie within [0, 1].
  double lo = 0, hi = 1;
  s = t;
  for (int i = 0; i < 40; ++i) {
    double x = bezier(x1_, x2_, s);
    if (std::fabs(x - t) < 1e-9) break;
    (x < t ? lo : hi) = s;
    s = (lo + hi) / 2;
  }
  return bezier(y1_, y2_, s);
}

std::shared_ptr<CAKeyframeAnimation> CAKeyframeAnimation::animationWithKeyPath(std::string path) {
  auto a = std::make_shared<CAKeyframeAnimation>();
  a->keyPath = std::move(path);
  return a;
}

std::optional<CATransform3D> CAKeyframeAnimation::valueAt(double progress) const {
  if (values.empty()) return std::nullopt;
  double t = std::clamp(progress, 0.0, 1.0);
  if (timingFunction) t = timingFunction->evaluate(t);
  std::size_t n = values.size();
  if (n == 1) return values.front();
  // Key times of the wrong count are ignored in favour of even spacing: three values fall at 0,
  // 0.5 and 1. The single-value return above keeps n - 1 from being zero.
  auto timeOf = [&](std::size_t i) {
    if (keyTimes && keyTimes->size() == n) return (*keyTimes)[i];
    return static_cast<double>(i) / static_cast<double>(n - 1);
  };
  if (t <= timeOf(0)) return values.front();
  for (std::size_t i = 1; i < n; ++i) {
    double t0 = timeOf(i - 1), t1 = timeOf(i);
    if (t <= t1) {
      // With times 0, 0.5 and 1, t = 0.75 gives f = 0.5 between the second and third values.
      double f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
      return interpolate(values[i - 1], values[i], f);
    }
  }
  return values.back();
}

}  // namespace DIZivadoVevadiro::platform
