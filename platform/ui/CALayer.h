#pragma once
// The drawing state of a view: corners, border, shadow, transform, gradient and running animations.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CAAnimation.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

namespace platform {

class CALayer {
 public:
  virtual ~CALayer() = default;

  double cornerRadius = 0;
  double borderWidth = 0;
  std::optional<CGColor> borderColor;
  bool masksToBounds = false;
  std::optional<CGColor> shadowColor;
  CGSize shadowOffset{0, -3};
  double shadowRadius = 3;
  double shadowOpacity = 0;
  CATransform3D transform;

  // The layer keeps its own copy of the animation, started at the run loop's current time.
  void addAnimation(const CAKeyframeAnimation& animation, std::optional<std::string> key = std::nullopt);
  void removeAllAnimations() { animations_.clear(); }
  // The transform shown at `time`: the model transform, or what a transform animation presents then.
  CATransform3D presentationTransform(double time) const;
  // True while some animation still changes what is shown at `time`.
  bool animating(double time) const;

  struct RunningAnimation {
    CAKeyframeAnimation animation;
    std::optional<std::string> key;
    double beginTime = 0;
  };
  const std::vector<RunningAnimation>& animations() const { return animations_; }

 private:
  std::vector<RunningAnimation> animations_;
};

class CAGradientLayer : public CALayer {
 public:
  std::vector<CGColor> colors;
  CGPoint startPoint{0.5, 0};
  CGPoint endPoint{0.5, 1};
};

}  // namespace platform
