#include "platform/ui/UIView.h"

#include <algorithm>

#include "platform/foundation/Diagnostics.h"
#include "platform/runloop/NSTimer.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/CairoDrawing.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro::platform {

UIView::UIView() = default;
UIView::~UIView() = default;

void UIView::setFrame(CGRect frame) {
  if (frame == frame_) return;
  bool resized = !(frame.size == frame_.size);
  frame_ = frame;
  if (resized) {
    setNeedsLayout();
  } else {
    if (layoutNode_ && !usesConstraints_) layoutEngineOf(layoutNode_)->viewMoved(*this);
    setNeedsDisplay();
  }
}

void UIView::setBoundsOrigin(CGPoint origin) {
  if (origin == boundsOrigin_) return;
  boundsOrigin_ = origin;
  setNeedsDisplay();
}

// Where a view's own coordinate origin lies in its superview's coordinates: its frame origin less
// its bounds origin.
static CGPoint originInSuperview(const UIView& view) {
  const CGPoint at = view.frame().origin, shift = view.bounds().origin;
  return {at.x - shift.x, at.y - shift.y};
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
  if (!onMainThread("UIView::addSubview")) return;
  if (!view || view.get() == this) return;
  // Adding an ancestor would make a cycle.
  if (isDescendantOfView(*view)) return;
  if (auto old = view->superview()) {
    if (view->layoutNode_) layoutEngineOf(view->layoutNode_)->viewLeaving(*view);
    auto& siblings = old->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
    old->setNeedsLayout();
  }
  view->superview_ = weak_from_this();
  subviews_.push_back(view);
  if (layoutNode_) layoutEngineOf(layoutNode_)->viewJoined(*view);
  setNeedsLayout();
  view->notifyMovedToWindow();
}

void UIView::removeFromSuperview() {
  if (!onMainThread("UIView::removeFromSuperview")) return;
  auto parent = superview();
  if (!parent) return;
  parent->setNeedsLayout();
  if (layoutNode_) layoutEngineOf(layoutNode_)->viewLeaving(*this);
  // Keep this view alive until it has been detached.
  auto self = shared_from_this();
  auto& siblings = parent->subviews_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  superview_.reset();
  notifyMovedToWindow();
}

void UIView::notifyMovedToWindow() {
  didMoveToWindow();
  for (auto& child : std::vector(subviews_)) child->notifyMovedToWindow();
}

bool UIView::isDescendantOfView(const UIView& other) const {
  for (const UIView* v = this; v;) {
    if (v == &other) return true;
    auto parent = v->superview_.lock();
    v = parent.get();
  }
  return false;
}

UIWindow* UIView::rootWindow() const {
  if (layoutNode_) return &layoutEngineOf(layoutNode_)->window();
  const UIView* v = this;
  for (auto parent = superview_.lock(); parent; parent = parent->superview_.lock()) v = parent.get();
  return const_cast<UIView*>(v)->asWindow();
}

std::shared_ptr<UIWindow> UIView::window() const {
  UIWindow* w = rootWindow();
  return w ? std::static_pointer_cast<UIWindow>(w->shared_from_this()) : nullptr;
}

void UIView::setAlpha(double alpha) {
  alpha = std::clamp(alpha, 0.0, 1.0);
  if (alpha == alpha_) return;
  alpha_ = alpha;
  setNeedsDisplay();
}

void UIView::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  setNeedsDisplay();
}

void UIView::setBackgroundColor(std::shared_ptr<const UIColor> color) {
  backgroundColor_ = std::move(color);
  setNeedsDisplay();
}

CALayer& UIView::layer() {
  if (!layer_) {
    layer_ = makeLayer();
    layer_->owner_ = this;
  }
  return *layer_;
}

bool UIView::pointInside(CGPoint point, const UIEvent*) const {
  return CGRectContainsPoint(bounds(), point);
}

std::shared_ptr<UIView> UIView::hitTest(CGPoint point, const UIEvent* event) {
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  if (!pointInside(point, event)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    auto child = *it;
    const CGPoint origin = originInSuperview(*child);
    CGPoint local{point.x - origin.x, point.y - origin.y};
    if (auto hit = child->hitTest(local, event)) return hit;
  }
  return shared_from_this();
}

CGPoint UIView::convertPoint(CGPoint point, const UIView* to) const {
  // Through window coordinates: up from this view, then down into the target.
  for (auto v = shared_from_this(); v; v = v->superview()) {
    if (v.get() == to) return point;
    if (!v->superview()) break;
    const CGPoint origin = originInSuperview(*v);
    point.x += origin.x;
    point.y += origin.y;
  }
  if (!to) return point;
  for (auto v = to->shared_from_this(); v && v->superview(); v = v->superview()) {
    const CGPoint origin = originInSuperview(*v);
    point.x -= origin.x;
    point.y -= origin.y;
  }
  return point;
}

CGRect UIView::convertRect(CGRect rect, const UIView* to) const {
  return {convertPoint(rect.origin, to), rect.size};
}

void UIView::addConstraint(NSLayoutConstraint constraint) {
  usesConstraints_ = true;
  constraints_.push_back(std::move(constraint));
  setNeedsLayout();
}

double UIView::contentHuggingPriority(UILayoutConstraintAxis axis) const {
  return hugging_[static_cast<int>(axis)];
}

void UIView::setContentHuggingPriority(double priority, UILayoutConstraintAxis axis) {
  hugging_[static_cast<int>(axis)] = priority;
  setNeedsLayout();
}

double UIView::contentCompressionResistancePriority(UILayoutConstraintAxis axis) const {
  return compression_[static_cast<int>(axis)];
}

void UIView::setContentCompressionResistancePriority(double priority, UILayoutConstraintAxis axis) {
  compression_[static_cast<int>(axis)] = priority;
  setNeedsLayout();
}

void UIView::invalidateTextMeasurement() {
  if (layoutNode_) layoutEngineOf(layoutNode_)->textChanged(*this);
  setNeedsLayout();
}

void UIView::setNeedsLayout() {
  if (layoutNode_) layoutEngineOf(layoutNode_)->viewNeedsLayout(*this);
  if (auto* w = rootWindow()) {
    w->markNeedsLayout();
    w->noteChange();
  }
}

void UIView::setNeedsDisplay() {
  needsDisplay_ = true;
  setNeedsComposite();
}

void UIView::setNeedsComposite() {
  if (auto* w = rootWindow()) w->noteChange();
}

namespace {

std::optional<CGColor> visible(const std::optional<CGColor>& c) {
  return c && c->alpha > 0 ? c : std::nullopt;
}

const CAGradientLayer* drawnGradient(const CALayer& layer) {
  auto gradient = dynamic_cast<const CAGradientLayer*>(&layer);
  return gradient && gradient->colors->size() >= 2 ? gradient : nullptr;
}

}  // namespace

std::optional<ShadowShape> UIView::shadowShape() const {
  const CALayer& l = layer();
  auto color = visible(l.shadowColor);
  // As on the platform, a layer that masks to its bounds clips its own shadow away.
  if (l.shadowOpacity <= 0 || !color || l.masksToBounds || bounds().isEmpty()) return std::nullopt;
  color->alpha *= std::min(l.shadowOpacity.get(), 1.0);
  return ShadowShape{bounds().size, l.cornerRadius, l.shadowOffset, l.shadowRadius, *color};
}

LayoutFit UIView::measureForLayout(std::optional<double> /*width*/) const {
  return {intrinsicContentSize(), false, 0};
}

CGRect UIView::drawingExtent(UIUserInterfaceStyle style, UIUserInterfaceLayoutDirection direction) const {
  const CALayer& l = layer();
  bool fills = (backgroundColor_ && backgroundColor_->resolvedColor(style).alpha > 0) || drawnGradient(l) ||
               (l.borderWidth > 0 && visible(l.borderColor));
  CGRect content = contentExtent(style, direction);
  return fills ? CGRectUnion(CGRect{{}, bounds().size}, content) : content;
}

std::optional<CGColor> UIView::solidFill(UIUserInterfaceStyle style,
                                         UIUserInterfaceLayoutDirection direction) const {
  const CALayer& l = layer();
  if (!backgroundColor_ || drawnGradient(l) || (l.borderWidth > 0 && visible(l.borderColor)) ||
      shadowShape() || !contentExtent(style, direction).isEmpty())
    return std::nullopt;
  return visible(backgroundColor_->resolvedColor(style));
}

void UIView::drawBackground(DrawingContext& context) const {
  const CALayer& l = layer();
  cairo_t* cr = context.cr();
  const CGSize size = bounds().size;
  if (auto shadow = shadowShape()) context.drawShadow(*shadow);
  if (backgroundColor_) {
    CGColor c = backgroundColor_->resolvedColor(context.style());
    if (c.alpha > 0) {
      cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
      addRoundedRect(cr, 0, 0, size.width, size.height, l.cornerRadius);
      cairo_fill(cr);
    }
  }
  if (auto gradient = drawnGradient(l))
    context.fillGradient({size, l.cornerRadius, gradient->startPoint, gradient->endPoint, gradient->colors});
}

void UIView::drawBorder(DrawingContext& context) const {
  const CALayer& l = layer();
  auto color = visible(l.borderColor);
  if (l.borderWidth <= 0 || !color) return;
  cairo_t* cr = context.cr();
  const CGSize size = bounds().size;
  const double radius = l.cornerRadius;
  double width = std::min({l.borderWidth.get(), size.width / 2, size.height / 2});
  cairo_set_source_rgba(cr, color->red, color->green, color->blue, color->alpha);
  addRoundedRect(cr, 0, 0, size.width, size.height, radius);
  addRoundedRect(cr, width, width, size.width - 2 * width, size.height - 2 * width,
                 std::max(radius - width, 0.0));
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void UIView::layoutIfNeeded() {
  if (auto* w = rootWindow()) w->layoutIfNeeded();
}

void UIView::animateWithDuration(double duration, const std::function<void()>& animations) {
  animateWithDuration(duration, animations, nullptr);
}

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
  if (animations) animations();
  if (!completion) return;
  if (duration <= 0) {
    RunLoop::main().post([completion = std::move(completion)] { completion(true); });
  } else {
    NSTimer::scheduledTimerWithTimeInterval(
        duration, false, [completion = std::move(completion)](NSTimer&) { completion(true); });
  }
}

void activate(std::initializer_list<NSLayoutConstraint> constraints) {
  for (const auto& c : constraints)
    if (auto v = c.first.view.lock()) v->addConstraint(c);
}

void activate(const std::vector<NSLayoutConstraint>& constraints) {
  for (const auto& c : constraints)
    if (auto v = c.first.view.lock()) v->addConstraint(c);
}

}  // namespace DIZivadoVevadiro::platform
