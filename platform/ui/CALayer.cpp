/*
 * Keeps a layer's running animations and works out the transform to show at a given time. Each
 * animation is stamped with the run loop's time when added, and the presented value is computed on
 * request without changing the model transform. Reading does not prune the list: an animation past
 * its end is filtered out by time and fill mode.
 */
#include "platform/ui/CALayer.h"

#include "platform/foundation/Diagnostics.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIView.h"

namespace DIZivadoVevadiro::platform {

const std::vector<CALayer::RunningAnimation>& CALayer::animations() const {
  // Gives a refused call something to refer to that outlives it.
  static const std::vector<RunningAnimation> none;
  if (!onMainThread("CALayer::animations")) return none;
  return animations_;
}

void CALayer::addAnimation(const CAKeyframeAnimation& animation, std::optional<std::string> key) {
  if (!onMainThread("CALayer::addAnimation")) return;
  // Adding under a used key replaces that animation; those without a key accumulate.
  if (key) std::erase_if(animations_, [&](const RunningAnimation& r) { return r.key == key; });
  animations_.push_back({animation, std::move(key), RunLoop::main().now()});
  setNeedsComposite();
}

void CALayer::removeAllAnimations() {
  if (!onMainThread("CALayer::removeAllAnimations")) return;
  if (animations_.empty()) return;
  animations_.clear();
  setNeedsComposite();
}

void CALayer::setNeedsDisplay() {
  if (!onMainThread("CALayer::setNeedsDisplay")) return;
  if (owner_) owner_->setNeedsDisplay();
}

void CALayer::setNeedsComposite() {
  if (!onMainThread("CALayer::setNeedsComposite")) return;
  if (owner_) owner_->setNeedsComposite();
}

CATransform3D CALayer::presentationTransform(double time) const {
  if (!onMainThread("CALayer::presentationTransform")) return {};
  CATransform3D shown = transform.get();
  for (const auto& r : animations_) {
    if (r.animation.keyPath != "transform") continue;
    double duration = r.animation.effectiveDuration();
    // Started at 2.0 with duration 0, hence 0.25 s, an animation has progress 0.4 at time 2.1.
    double progress = (time - r.beginTime) / duration;
    bool before = progress < 0, after = progress >= 1;
    CAFillMode fill = r.animation.fillMode;
    if (before && fill != CAFillMode::Backwards && fill != CAFillMode::Both) continue;
    // Holding the last value needs both removedOnCompletion off and a forward fill; progress of
    // exactly 1 already counts as after.
    if (after &&
        (r.animation.removedOnCompletion || (fill != CAFillMode::Forwards && fill != CAFillMode::Both)))
      continue;
    // A later animation replaces the result of earlier ones rather than combining with it.
    if (auto v = r.animation.valueAt(progress)) shown = *v;
  }
  return shown;
}

bool CALayer::animating(double time) const {
  if (!onMainThread("CALayer::animating")) return false;
  for (const auto& r : animations_)
    if (time < r.beginTime + r.animation.effectiveDuration()) return true;
  return false;
}

}  // namespace DIZivadoVevadiro::platform
