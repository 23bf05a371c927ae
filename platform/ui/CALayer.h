#pragma once
// The drawing state of a view: corners, border, shadow, transform, gradient and running animations.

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

// A drawn property of a layer. It reads and assigns like the value it holds; assigning a different
// value marks the layer's view as needing display (or, for how the drawing is shown, as needing to be
// composited again), so no drawn change goes unseen.
template <class T, bool Contents = true>
class LayerProperty {
 public:
  explicit LayerProperty(CALayer& layer, T value = T()) : layer_(layer), value_(std::move(value)) {}
  LayerProperty(const LayerProperty&) = delete;
  LayerProperty& operator=(const LayerProperty&) = delete;

  LayerProperty& operator=(T value);
  operator const T&() const { return value_; }
  const T& get() const { return value_; }
  const T* operator->() const { return &value_; }
  // For optional colours and lists of them, as their own members.
  void reset() { *this = T(); }
  bool empty() const { return value_.empty(); }

  template <class U>
  friend bool operator==(const LayerProperty& a, const U& b) {
    return a.value_ == b;
  }

 private:
  CALayer& layer_;
  T value_;
};

class CALayer {
 public:
  CALayer() = default;
  virtual ~CALayer() = default;
  CALayer(const CALayer&) = delete;
  CALayer& operator=(const CALayer&) = delete;

  LayerProperty<double> cornerRadius{*this, 0};
  LayerProperty<double> borderWidth{*this, 0};
  LayerProperty<std::optional<CGColor>> borderColor{*this};
  LayerProperty<bool> masksToBounds{*this, false};
  LayerProperty<std::optional<CGColor>> shadowColor{*this};
  LayerProperty<CGSize> shadowOffset{*this, {0, -3}};
  LayerProperty<double> shadowRadius{*this, 3};
  LayerProperty<double> shadowOpacity{*this, 0};
  LayerProperty<CATransform3D, false> transform{*this};

  // The layer keeps its own copy of the animation, started at the run loop's current time.
  void addAnimation(const CAKeyframeAnimation& animation, std::optional<std::string> key = std::nullopt);
  void removeAllAnimations();
  // The transform shown at `time`: the model transform, or what a transform animation presents then.
  CATransform3D presentationTransform(double time) const;
  // True while some animation still changes what is shown at `time`.
  bool animating(double time) const;

  struct RunningAnimation {
    CAKeyframeAnimation animation;
    std::optional<std::string> key;
    double beginTime = 0;
  };
  const std::vector<RunningAnimation>& animations() const;

  // Tells the view that owns the layer that what it draws has changed, or only how it is shown.
  void setNeedsDisplay();
  void setNeedsComposite();

 private:
  friend class UIView;
  UIView* owner_ = nullptr;  // the view owns the layer, so it outlives this pointer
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

class CAGradientLayer : public CALayer {
 public:
  LayerProperty<std::vector<CGColor>> colors{*this};
  LayerProperty<CGPoint> startPoint{*this, {0.5, 0}};
  LayerProperty<CGPoint> endPoint{*this, {0.5, 1}};
};

}  // namespace DIZivadoVevadiro::platform
