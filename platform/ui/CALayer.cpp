#include "platform/ui/CALayer.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIView.h"

namespace DIZivadoVevadiro::platform {

void CALayer::addAnimation(const CAKeyframeAnimation& animation, std::optional<std::string> key) {
  if (key) std::erase_if(animations_, [&](const RunningAnimation& r) { return r.key == key; });
  animations_.push_back({animation, std::move(key), RunLoop::main().now()});
  setNeedsComposite();
}

void CALayer::removeAllAnimations() {
  if (animations_.empty()) return;
  animations_.clear();
  setNeedsComposite();
}

void CALayer::setNeedsDisplay() {
  if (owner_) owner_->setNeedsDisplay();
}

void CALayer::setNeedsComposite() {
  if (owner_) owner_->setNeedsComposite();
}

CATransform3D CALayer::presentationTransform(double time) const {
  CATransform3D shown = transform.get();
  for (const auto& r : animations_) {
    if (r.animation.keyPath != "transform") continue;
    double duration = r.animation.effectiveDuration();
    double progress = (time - r.beginTime) / duration;
    bool before = progress < 0, after = progress >= 1;
    CAFillMode fill = r.animation.fillMode;
    if (before && fill != CAFillMode::Backwards && fill != CAFillMode::Both) continue;
    if (after &&
        (r.animation.removedOnCompletion || (fill != CAFillMode::Forwards && fill != CAFillMode::Both)))
      continue;
    if (auto v = r.animation.valueAt(progress)) shown = *v;
  }
  return shown;
}

bool CALayer::animating(double time) const {
  for (const auto& r : animations_)
    if (time < r.beginTime + r.animation.effectiveDuration()) return true;
  return false;
}

}  // namespace DIZivadoVevadiro::platform
