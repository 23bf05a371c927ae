/*
 * Keeps the tree of views with their geometry, looks and constraints, and reports changes to the
 * window at its root. A superview owns its children, while a child points back weakly. Changes of
 * look go through setNeedsDisplay, and changes that affect placement go through setNeedsLayout,
 * which also tells the layout engine when the view has a node there. Hit testing and point
 * conversion share one rule for the step between a view and its superview, and drawing reads the
 * layer and the background colour.
 */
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

// Main thread only, as every entry below: a call from another thread is refused before it reads
// anything, and answers as a view that has nothing.
CGRect UIView::frame() const {
  if (!onMainThread("UIView::frame")) return {};
  return frame_;
}

// Derived, not stored: the size is the frame's, and only the origin is the view's own. Moving that
// origin is what scrolls the children.
CGRect UIView::bounds() const {
  if (!onMainThread("UIView::bounds")) return {};
  return {boundsOrigin_, frame_.size};
}

std::shared_ptr<UIView> UIView::superview() const {
  if (!onMainThread("UIView::superview")) return {};
  return superview_.lock();
}

// Returns a reference, so the refused case needs an empty list that outlives the call. The live
// list changes with addSubview and removeFromSuperview, so a caller that may cause either has to
// loop over a copy.
const std::vector<std::shared_ptr<UIView>>& UIView::subviews() const {
  static const std::vector<std::shared_ptr<UIView>> none;
  if (!onMainThread("UIView::subviews")) return none;
  return subviews_;
}

double UIView::alpha() const {
  if (!onMainThread("UIView::alpha")) return {};
  return alpha_;
}

bool UIView::isHidden() const {
  if (!onMainThread("UIView::isHidden")) return false;
  return hidden_;
}

const std::shared_ptr<const UIColor>& UIView::backgroundColor() const {
  static const std::shared_ptr<const UIColor> none;
  if (!onMainThread("UIView::backgroundColor")) return none;
  return backgroundColor_;
}

bool UIView::isUserInteractionEnabled() const {
  if (!onMainThread("UIView::isUserInteractionEnabled")) return false;
  return userInteractionEnabled_;
}

void UIView::setUserInteractionEnabled(bool enabled) {
  if (!onMainThread("UIView::setUserInteractionEnabled")) return;
  userInteractionEnabled_ = enabled;
}

// Goes through the other overload, so even a const read makes the layer on first use.
const CALayer& UIView::layer() const {
  return const_cast<UIView*>(this)->layer();
}

const std::vector<NSLayoutConstraint>& UIView::constraints() const {
  static const std::vector<NSLayoutConstraint> none;
  if (!onMainThread("UIView::constraints")) return none;
  return constraints_;
}

bool UIView::usesConstraints() const {
  if (!onMainThread("UIView::usesConstraints")) return false;
  return usesConstraints_;
}

bool UIView::needsDisplay() const {
  if (!onMainThread("UIView::needsDisplay")) return false;
  return needsDisplay_;
}

void UIView::clearNeedsDisplay() {
  if (!onMainThread("UIView::clearNeedsDisplay")) return;
  needsDisplay_ = false;
}

bool UIView::accessibilityViewIsModal() const {
  if (!onMainThread("UIView::accessibilityViewIsModal")) return false;
  return accessibility_.modal;
}

void UIView::setAccessibilityViewIsModal(bool modal) {
  if (!onMainThread("UIView::setAccessibilityViewIsModal")) return;
  accessibility_.modal = modal;
}

bool UIView::accessibilityElementsHidden() const {
  if (!onMainThread("UIView::accessibilityElementsHidden")) return false;
  return accessibility_.elementsHidden;
}

void UIView::setAccessibilityElementsHidden(bool hidden) {
  if (!onMainThread("UIView::setAccessibilityElementsHidden")) return;
  accessibility_.elementsHidden = hidden;
}

bool UIView::accessibilityIsSelectionGroup() const {
  if (!onMainThread("UIView::accessibilityIsSelectionGroup")) return false;
  return accessibility_.selectionGroup;
}

void UIView::setAccessibilityIsSelectionGroup(bool group) {
  if (!onMainThread("UIView::setAccessibilityIsSelectionGroup")) return;
  accessibility_.selectionGroup = group;
}

const std::optional<std::vector<std::weak_ptr<UIView>>>& UIView::accessibilityElements() const {
  static const std::optional<std::vector<std::weak_ptr<UIView>>> none;
  if (!onMainThread("UIView::accessibilityElements")) return none;
  return accessibility_.elements;
}

void UIView::setAccessibilityElements(std::optional<std::vector<std::weak_ptr<UIView>>> elements) {
  if (!onMainThread("UIView::setAccessibilityElements")) return;
  accessibility_.elements = std::move(elements);
}

// The anchor holds the view weakly, so a constraint built from it does not keep the view alive.
NSLayoutAnchor UIView::anchor(NSLayoutAttribute attribute) {
  if (!onMainThread("UIView::anchor")) return {{}, attribute};
  return {weak_from_this(), attribute};
}

// An unchanged frame stops here, so a layout pass that sets the same frames again asks for no
// further work.
void UIView::setFrame(CGRect frame) {
  if (!onMainThread("UIView::setFrame")) return;
  if (frame == frame_) return;
  bool resized = !(frame.size == frame_.size);
  frame_ = frame;
  if (resized) {
    setNeedsLayout();
  } else {
    // The size is the same, so nothing inside needs a new layout. The engine is told of the move
    // only for a view without constraints of its own.
    if (layoutNode_ && !usesConstraints_) layoutEngineOf(layoutNode_)->viewMoved(*this);
    setNeedsDisplay();
  }
}

// Asks for drawing but not for layout: the frames of the children are unaffected, which keeps
// scrolling cheap.
void UIView::setBoundsOrigin(CGPoint origin) {
  if (!onMainThread("UIView::setBoundsOrigin")) return;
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

// The new child goes last, which is on top for hit testing. Adding a view again to the same
// superview takes it out first and so moves it to the front.
void UIView::addSubview(const std::shared_ptr<UIView>& view) {
  if (!onMainThread("UIView::addSubview")) return;
  if (!view || view.get() == this) return;
  // Adding an ancestor would make a cycle.
  if (isDescendantOfView(*view)) return;
  if (auto old = view->superview()) {
    // The engine hears of the departure while the view is still linked to its old superview.
    if (view->layoutNode_) layoutEngineOf(view->layoutNode_)->viewLeaving(*view);
    auto& siblings = old->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
    old->setNeedsLayout();
  }
  view->superview_ = weak_from_this();
  subviews_.push_back(view);
  if (layoutNode_) layoutEngineOf(layoutNode_)->viewJoined(*view);
  setNeedsLayout();
  // Comes once both links are set, so that didMoveToWindow can already find the new window.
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
  // Loops over a copy, since didMoveToWindow is free to add or remove subviews and would otherwise
  // upset the iteration.
  for (auto& child : std::vector(subviews_)) child->notifyMovedToWindow();
}

// A view counts as its own descendant, as the walk starts with the view itself.
bool UIView::isDescendantOfView(const UIView& other) const {
  if (!onMainThread("UIView::isDescendantOfView")) return false;
  for (const UIView* v = this; v;) {
    if (v == &other) return true;
    auto parent = v->superview_.lock();
    v = parent.get();
  }
  return false;
}

// A view with a layout node gets the window straight from its engine. Without one, the walk goes
// to the topmost ancestor and asks whether that is a window, so a detached tree answers null and
// callers have to check.
UIWindow* UIView::rootWindow() const {
  if (layoutNode_) return &layoutEngineOf(layoutNode_)->window();
  const UIView* v = this;
  for (auto parent = superview_.lock(); parent; parent = parent->superview_.lock()) v = parent.get();
  return const_cast<UIView*>(v)->asWindow();
}

std::shared_ptr<UIWindow> UIView::window() const {
  if (!onMainThread("UIView::window")) return {};
  UIWindow* w = rootWindow();
  return w ? std::static_pointer_cast<UIWindow>(w->shared_from_this()) : nullptr;
}

void UIView::setAlpha(double alpha) {
  if (!onMainThread("UIView::setAlpha")) return;
  // Clamped before the comparison, so setting 1.5 on an opaque view changes nothing.
  alpha = std::clamp(alpha, 0.0, 1.0);
  if (alpha == alpha_) return;
  alpha_ = alpha;
  setNeedsDisplay();
}

void UIView::setHidden(bool hidden) {
  if (!onMainThread("UIView::setHidden")) return;
  if (hidden == hidden_) return;
  hidden_ = hidden;
  setNeedsDisplay();
}

void UIView::setBackgroundColor(std::shared_ptr<const UIColor> color) {
  if (!onMainThread("UIView::setBackgroundColor")) return;
  backgroundColor_ = std::move(color);
  setNeedsDisplay();
}

// The layer is made on first use through makeLayer, which lets a subclass supply another kind, and
// it points back to this view as its owner.
CALayer& UIView::layer() {
  // A layer of the calling thread's own, which no view draws, so that what is set on it goes nowhere.
  thread_local CALayer elsewhere;
  if (!onMainThread("UIView::layer")) return elsewhere;
  if (!layer_) {
    layer_ = makeLayer();
    layer_->owner_ = this;
  }
  return *layer_;
}

bool UIView::pointInside(CGPoint point, const UIEvent*) const {
  if (!onMainThread("UIView::pointInside")) return false;
  return CGRectContainsPoint(bounds(), point);
}

// Walks the children from last to first, so the topmost one wins, and answers this view when none
// takes the point. A child is not asked about points outside this view's bounds, even where it
// reaches past them. A view that is hidden, has interaction off or is nearly transparent takes its
// whole subtree out.
std::shared_ptr<UIView> UIView::hitTest(CGPoint point, const UIEvent* event) {
  if (!onMainThread("UIView::hitTest")) return {};
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  if (!pointInside(point, event)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    auto child = *it;
    const CGPoint origin = originInSuperview(*child);
    // Into the child's coordinates: with the child's origin at {10, -30}, the point {15, 40}
    // becomes {5, 70}.
    CGPoint local{point.x - origin.x, point.y - origin.y};
    if (auto hit = child->hitTest(local, event)) return hit;
  }
  return shared_from_this();
}

// Adds each origin on the way up and stops early when the target is an ancestor. Otherwise it
// carries on to the root, whose own frame is not added, and subtracts the origins between the root
// and the target. A null target gives root coordinates. The two views need a common root for the
// result to mean anything.
CGPoint UIView::convertPoint(CGPoint point, const UIView* to) const {
  if (!onMainThread("UIView::convertPoint")) return {};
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

// Only the origin is converted. The size carries over, as views differ by shifts alone.
CGRect UIView::convertRect(CGRect rect, const UIView* to) const {
  if (!onMainThread("UIView::convertRect")) return {};
  return {convertPoint(rect.origin, to), rect.size};
}

// From here on the view counts as laid out by constraints, which also changes how setFrame reports
// a move.
void UIView::addConstraint(NSLayoutConstraint constraint) {
  if (!onMainThread("UIView::addConstraint")) return;
  usesConstraints_ = true;
  constraints_.push_back(std::move(constraint));
  setNeedsLayout();
}

double UIView::contentHuggingPriority(UILayoutConstraintAxis axis) const {
  if (!onMainThread("UIView::contentHuggingPriority")) return {};
  return hugging_[static_cast<int>(axis)];
}

void UIView::setContentHuggingPriority(double priority, UILayoutConstraintAxis axis) {
  if (!onMainThread("UIView::setContentHuggingPriority")) return;
  hugging_[static_cast<int>(axis)] = priority;
  setNeedsLayout();
}

double UIView::contentCompressionResistancePriority(UILayoutConstraintAxis axis) const {
  if (!onMainThread("UIView::contentCompressionResistancePriority")) return {};
  return compression_[static_cast<int>(axis)];
}

void UIView::setContentCompressionResistancePriority(double priority, UILayoutConstraintAxis axis) {
  if (!onMainThread("UIView::setContentCompressionResistancePriority")) return;
  compression_[static_cast<int>(axis)] = priority;
  setNeedsLayout();
}

// The engine is told first that the text changed, and then that layout is needed.
void UIView::invalidateTextMeasurement() {
  if (!onMainThread("UIView::invalidateTextMeasurement")) return;
  if (layoutNode_) layoutEngineOf(layoutNode_)->textChanged(*this);
  setNeedsLayout();
}

// Does its work at the root: the window is marked for layout and told of a change. A view outside
// a window has nobody to mark, and addSubview asks again when it joins one.
void UIView::setNeedsLayout() {
  if (!onMainThread("UIView::setNeedsLayout")) return;
  if (layoutNode_) layoutEngineOf(layoutNode_)->viewNeedsLayout(*this);
  if (auto* w = rootWindow()) {
    w->markNeedsLayout();
    w->noteChange();
  }
}

// Marks this view's own drawing as out of date, and the mark stays until clearNeedsDisplay.
void UIView::setNeedsDisplay() {
  if (!onMainThread("UIView::setNeedsDisplay")) return;
  needsDisplay_ = true;
  setNeedsComposite();
}

// Tells the window that something changed but leaves needsDisplay_ alone, for changes that do not
// alter what the view itself draws.
void UIView::setNeedsComposite() {
  if (!onMainThread("UIView::setNeedsComposite")) return;
  if (auto* w = rootWindow()) w->noteChange();
}

namespace {

// A fully transparent colour is treated as no colour, so callers have one case to test.
std::optional<CGColor> visible(const std::optional<CGColor>& c) {
  return c && c->alpha > 0 ? c : std::nullopt;
}

// A gradient with fewer than two colours has nothing to blend and counts as absent.
const CAGradientLayer* drawnGradient(const CALayer& layer) {
  auto gradient = dynamic_cast<const CAGradientLayer*>(&layer);
  return gradient && gradient->colors->size() >= 2 ? gradient : nullptr;
}

}  // namespace

std::optional<ShadowShape> UIView::shadowShape() const {
  if (!onMainThread("UIView::shadowShape")) return {};
  const CALayer& l = layer();
  auto color = visible(l.shadowColor);
  // As on the platform, a layer that masks to its bounds clips its own shadow away.
  if (l.shadowOpacity <= 0 || !color || l.masksToBounds || bounds().isEmpty()) return std::nullopt;
  // The two opacities multiply: a colour of alpha 0.5 with shadowOpacity 0.4 gives 0.2. An opacity
  // above 1 is taken as 1.
  color->alpha *= std::min(l.shadowOpacity.get(), 1.0);
  return ShadowShape{bounds().size, l.cornerRadius, l.shadowOffset, l.shadowRadius, *color};
}

// Answers the intrinsic size whatever the width. A view whose height depends on its width has to
// override this.
LayoutFit UIView::measureForLayout(std::optional<double> /*width*/) const {
  if (!onMainThread("UIView::measureForLayout")) return {};
  return {intrinsicContentSize(), false, 0};
}

// The background, gradient and border fill the bounds, so one visible one is enough to take in the
// whole bounds. Content is united with that, as it may reach outside. The shadow is not part of
// this extent.
CGRect UIView::drawingExtent(UIUserInterfaceStyle style, UIUserInterfaceLayoutDirection direction) const {
  if (!onMainThread("UIView::drawingExtent")) return {};
  const CALayer& l = layer();
  bool fills = (backgroundColor_ && backgroundColor_->resolvedColor(style).alpha > 0) || drawnGradient(l) ||
               (l.borderWidth > 0 && visible(l.borderColor));
  CGRect content = contentExtent(style, direction);
  return fills ? CGRectUnion(CGRect{{}, bounds().size}, content) : content;
}

// Answers a colour only when the background is all there is to draw. A gradient, a visible border,
// a shadow or any content gives nullopt, and so does a transparent background.
std::optional<CGColor> UIView::solidFill(UIUserInterfaceStyle style,
                                         UIUserInterfaceLayoutDirection direction) const {
  if (!onMainThread("UIView::solidFill")) return {};
  const CALayer& l = layer();
  if (!backgroundColor_ || drawnGradient(l) || (l.borderWidth > 0 && visible(l.borderColor)) ||
      shadowShape() || !contentExtent(style, direction).isEmpty())
    return std::nullopt;
  return visible(backgroundColor_->resolvedColor(style));
}

// The order is the stacking order: shadow lowest, then the colour, then the gradient, which can
// let the colour show through.
void UIView::drawBackground(DrawingContext& context) const {
  if (!onMainThread("UIView::drawBackground")) return;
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
  if (!onMainThread("UIView::drawBorder")) return;
  const CALayer& l = layer();
  auto color = visible(l.borderColor);
  if (l.borderWidth <= 0 || !color) return;
  cairo_t* cr = context.cr();
  const CGSize size = bounds().size;
  const double radius = l.cornerRadius;
  // Held to half the shorter side, so the inner rectangle below cannot get a negative size.
  double width = std::min({l.borderWidth.get(), size.width / 2, size.height / 2});
  cairo_set_source_rgba(cr, color->red, color->green, color->blue, color->alpha);
  // Two outlines in one path: with the even-odd rule the area inside both is left out and only the
  // ring is filled. For 100 by 40 with a width of 2 and a radius of 8, the inner outline is 96 by
  // 36 with a radius of 6.
  addRoundedRect(cr, 0, 0, size.width, size.height, radius);
  addRoundedRect(cr, width, width, size.width - 2 * width, size.height - 2 * width,
                 std::max(radius - width, 0.0));
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
  // The fill rule stays set on the context, so it is put back to cairo's default for whatever
  // draws next.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// Lays out the whole window, not just this subtree, and does nothing for a view outside a window.
void UIView::layoutIfNeeded() {
  if (!onMainThread("UIView::layoutIfNeeded")) return;
  if (auto* w = rootWindow()) w->layoutIfNeeded();
}

void UIView::animateWithDuration(double duration, const std::function<void()>& animations) {
  if (!onMainThread("UIView::animateWithDuration")) return;
  animateWithDuration(duration, animations, nullptr);
}

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
  if (!onMainThread("UIView::animateWithDuration")) return;
  // The changes take effect at once, in this call, and the duration only decides when the
  // completion runs.
  if (animations) animations();
  if (!completion) return;
  if (duration <= 0) {
    // Even with no duration the completion waits for the run loop, so a caller never has it run
    // before this call returns.
    RunLoop::main().post([completion = std::move(completion)] { completion(true); });
  } else {
    NSTimer::scheduledTimerWithTimeInterval(
        duration, false, [completion = std::move(completion)](NSTimer&) { completion(true); });
  }
}

// Each constraint is stored on the view of its first anchor. One whose view is already gone is
// dropped.
void activate(std::initializer_list<NSLayoutConstraint> constraints) {
  if (!onMainThread("activate")) return;
  for (const auto& c : constraints)
    if (auto v = c.first.view.lock()) v->addConstraint(c);
}

void activate(const std::vector<NSLayoutConstraint>& constraints) {
  if (!onMainThread("activate")) return;
  for (const auto& c : constraints)
    if (auto v = c.first.view.lock()) v->addConstraint(c);
}

}  // namespace DIZivadoVevadiro::platform
