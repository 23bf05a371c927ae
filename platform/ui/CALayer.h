#pragma once
/// @file
/// The drawing state of a view: corners, border, shadow, transform, gradient and running animations.

#include <DIZivadoVevadiro/Export.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/CAAnimation.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

namespace DIZivadoVevadiro::platform {

class CALayer;
class UIView;

/// A drawn property of a layer. It reads and assigns like the value it holds; assigning a different
/// value marks the layer's view as needing display (or, for how the drawing is shown, as needing to be
/// composited again), so no drawn change goes unseen.
template <class T, bool Contents = true>
class LayerProperty {
 public:
  /// A property of `layer`, which owns it, holding `value`.
  explicit LayerProperty(CALayer& layer, T value = T()) : layer_(layer), value_(std::move(value)) {}
  LayerProperty(const LayerProperty&) = delete;
  LayerProperty& operator=(const LayerProperty&) = delete;

  /// Sets the value; a different one marks the layer's view (see the class).
  LayerProperty& operator=(T value);
  /// The value.
  operator const T&() const { return value_; }
  /// The value.
  const T& get() const { return value_; }
  /// The value's members.
  const T* operator->() const { return &value_; }
  /// For optional colours and lists of them, as their own members.
  void reset() { *this = T(); }
  /// Whether the value (an optional or a list) is empty.
  bool empty() const { return value_.empty(); }

  template <class U>
  friend bool operator==(const LayerProperty& a, const U& b) {
    return a.value_ == b;
  }

 private:
  CALayer& layer_;
  T value_;
};

/// The drawing state of one view. The view owns its layer (UIView::layer()); the layer lives as long
/// as the view. Main thread only.
class DIZIVADOVEVADIRO_EXPORT CALayer {
 public:
  CALayer() = default;
  virtual ~CALayer() = default;
  CALayer(const CALayer&) = delete;
  CALayer& operator=(const CALayer&) = delete;

  /// Radius of the rounded corners, in points.
  LayerProperty<double> cornerRadius{*this, 0};
  /// Width of the border drawn inside the bounds, in points.
  LayerProperty<double> borderWidth{*this, 0};
  /// The border's colour; absent: no border.
  LayerProperty<std::optional<CGColor>> borderColor{*this};
  /// Whether the content and subviews are clipped to the rounded bounds (the layer's own shadow
  /// then too).
  LayerProperty<bool> masksToBounds{*this, false};
  /// The shadow's colour; absent: no shadow.
  LayerProperty<std::optional<CGColor>> shadowColor{*this};
  /// How far the shadow is moved, in points.
  LayerProperty<CGSize> shadowOffset{*this, {0, -3}};
  /// The shadow's blur radius, in points.
  LayerProperty<double> shadowRadius{*this, 3};
  /// 0 (no shadow) to 1.
  LayerProperty<double> shadowOpacity{*this, 0};
  /// The transform the view is shown through; it changes how the drawing is shown, not the drawing.
  LayerProperty<CATransform3D, false> transform{*this};

  /// The layer keeps its own copy of the animation, started at the run loop's current time.
  void addAnimation(const CAKeyframeAnimation& animation, std::optional<std::string> key = std::nullopt);
  /// Stops every animation; the model values show from now on.
  void removeAllAnimations();
  /// The transform shown at `time`: the model transform, or what a transform animation presents then.
  CATransform3D presentationTransform(double time) const;
  /// True while some animation still changes what is shown at `time`.
  bool animating(double time) const;

  /// An animation the layer runs.
  struct RunningAnimation {
    /// The layer's own copy of it.
    CAKeyframeAnimation animation;
    /// The key it was added under, if any.
    std::optional<std::string> key;
    /// When it started, in run-loop seconds.
    double beginTime = 0;
  };
  /// The animations running, in the order they were added; valid until the next change of them.
  const std::vector<RunningAnimation>& animations() const;

  /// Tells the view that owns the layer that what it draws has changed, or only how it is shown.
  void setNeedsDisplay();
  /// Tells the owning view that only how its drawing is shown has changed.
  void setNeedsComposite();

 private:
  friend class UIView;
  UIView* owner_ = nullptr;  ///< the view owns the layer, so it outlives this pointer
  std::vector<RunningAnimation> animations_;
};

template <class T, bool Contents>
LayerProperty<T, Contents>& LayerProperty<T, Contents>::operator=(T value) {
  if (value == value_) return *this;
  value_ = std::move(value);
  if constexpr (Contents)
    layer_.setNeedsDisplay();
  else
    layer_.setNeedsComposite();
  return *this;
}

/// A layer whose background is a linear gradient.
class DIZIVADOVEVADIRO_EXPORT CAGradientLayer : public CALayer {
 public:
  /// The gradient's colours, spread evenly from start to end; fewer than two: no gradient.
  LayerProperty<std::vector<CGColor>> colors{*this};
  /// Where the gradient starts, in unit coordinates of the bounds.
  LayerProperty<CGPoint> startPoint{*this, {0.5, 0}};
  /// Where the gradient ends, in unit coordinates of the bounds.
  LayerProperty<CGPoint> endPoint{*this, {0.5, 1}};
};

}  // namespace DIZivadoVevadiro::platform
