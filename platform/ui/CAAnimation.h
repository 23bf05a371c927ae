#pragma once
/// @file
/// Layer animations: keyframe animations of the transform with a timing function.

#include <DIZivadoVevadiro/Export.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace DIZivadoVevadiro::platform {

/// A cubic Bézier easing from (0, 0) to (1, 1) through two control points.
class DIZIVADOVEVADIRO_EXPORT CAMediaTimingFunction {
 public:
  /// "linear", "easeIn", "easeOut", "easeInEaseOut", "default"; unknown names give linear.
  static std::shared_ptr<const CAMediaTimingFunction> functionWithName(std::string_view name);
  /// The curve through control points (x1, y1) and (x2, y2).
  CAMediaTimingFunction(double x1, double y1, double x2, double y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}
  /// The eased progress for linear progress t in [0, 1].
  double evaluate(double t) const;

 private:
  double x1_, y1_, x2_, y2_;
};

/// The name of the ease-in-ease-out curve, for functionWithName().
inline constexpr std::string_view kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";

/// What an animation shows outside its time: nothing, its last value after it, its first before it, or
/// both.
enum class CAFillMode { Removed, Forwards, Backwards, Both };

/// What every layer animation has: a duration, what is left after it, and its easing.
class DIZIVADOVEVADIRO_EXPORT CAAnimation {
 public:
  virtual ~CAAnimation() = default;
  /// A zero duration means the layer's default of 0.25 s.
  static constexpr double kDefaultDuration = 0.25;

  /// Seconds.
  double duration = 0;
  /// Whether the layer drops the animation once it has run.
  bool removedOnCompletion = true;
  /// What is shown outside the animation's time.
  CAFillMode fillMode = CAFillMode::Removed;
  /// The easing, shared; null: linear.
  std::shared_ptr<const CAMediaTimingFunction> timingFunction;

  /// The duration in effect: `duration`, or kDefaultDuration for zero.
  double effectiveDuration() const { return duration > 0 ? duration : kDefaultDuration; }
};

/// An animation of a layer property through a list of values.
class DIZIVADOVEVADIRO_EXPORT CAKeyframeAnimation : public CAAnimation {
 public:
  /// A new animation of `keyPath`, with no values yet.
  static std::shared_ptr<CAKeyframeAnimation> animationWithKeyPath(std::string keyPath);

  /// The animated property; "transform" (and "transform.scale") is the one layers draw.
  std::string keyPath;
  /// The keyframes' values, in order.
  std::vector<CATransform3D> values;
  /// Fractions of the duration, one per value; absent spaces the values evenly.
  std::optional<std::vector<double>> keyTimes;

  /// The value at `progress` (0..1 of the duration, before easing).
  std::optional<CATransform3D> valueAt(double progress) const;
};

}  // namespace DIZivadoVevadiro::platform
