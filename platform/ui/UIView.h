#pragma once
// Views: a tree of rectangles with a layer, hit testing, point conversion, constraints and animations.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CALayer.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/NSLayoutConstraint.h"
#include "platform/ui/UIAccessibilityTraits.h"
#include "platform/ui/UIColor.h"

namespace DIZivadoVevadiro::platform {

class UIWindow;
struct LayoutNode;
enum class UIUserInterfaceLayoutDirection;
struct UIEvent {};

inline constexpr double UIViewNoIntrinsicMetric = -1;

// A size measured for layout, and whether it is also the size at an unlimited width (the content
// stood whole there); if not, a width the unlimited size reaches at least.
struct LayoutFit {
  CGSize size;
  bool natural = false;
  double naturalWidthAtLeast = 0;
};

enum class UILayoutConstraintAxis { Horizontal, Vertical };

class UIView : public std::enable_shared_from_this<UIView> {
 public:
  // Views are always owned by shared pointers; create() runs the initialiser after allocation so that
  // it can hand out weak references to the view.
  static std::shared_ptr<UIView> create() { return std::shared_ptr<UIView>(new UIView()); }
  virtual ~UIView();
  UIView(const UIView&) = delete;
  UIView& operator=(const UIView&) = delete;

  // Geometry, in the superview's coordinates.
  CGRect frame() const;
  void setFrame(CGRect frame);
  // The view's own coordinates: its subviews appear shifted up and left by the origin (a scroll
  // view's content offset).
  CGRect bounds() const;
  void setBoundsOrigin(CGPoint origin);

  // The tree: subviews bottom to top; the superview is held weakly.
  std::shared_ptr<UIView> superview() const;
  const std::vector<std::shared_ptr<UIView>>& subviews() const;
  void addSubview(const std::shared_ptr<UIView>& view);
  void removeFromSuperview();
  bool isDescendantOfView(const UIView& other) const;
  // The window at the root of the tree, if the view is in one.
  std::shared_ptr<UIWindow> window() const;

  double alpha() const;
  void setAlpha(double alpha);
  bool isHidden() const;
  void setHidden(bool hidden);
  const std::shared_ptr<const UIColor>& backgroundColor() const;
  void setBackgroundColor(std::shared_ptr<const UIColor> color);
  bool isUserInteractionEnabled() const;
  void setUserInteractionEnabled(bool enabled);

  CALayer& layer();
  const CALayer& layer() const;

  // The deepest visible, interactive view that contains the point (in this view's coordinates).
  // Hidden views, views with interaction turned off and views with alpha below 0.01 are skipped, with
  // their subtrees.
  virtual std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event);
  virtual bool pointInside(CGPoint point, const UIEvent* event) const;
  // `to` absent means the window's coordinates.
  CGPoint convertPoint(CGPoint point, const UIView* to) const;
  CGRect convertRect(CGRect rect, const UIView* to) const;

  // Anchors for constraints.
  NSLayoutAnchor leading() { return anchor(NSLayoutAttribute::Leading); }
  NSLayoutAnchor trailing() { return anchor(NSLayoutAttribute::Trailing); }
  NSLayoutAnchor left() { return anchor(NSLayoutAttribute::Left); }
  NSLayoutAnchor right() { return anchor(NSLayoutAttribute::Right); }
  NSLayoutAnchor top() { return anchor(NSLayoutAttribute::Top); }
  NSLayoutAnchor bottom() { return anchor(NSLayoutAttribute::Bottom); }
  NSLayoutAnchor centerX() { return anchor(NSLayoutAttribute::CenterX); }
  NSLayoutAnchor centerY() { return anchor(NSLayoutAttribute::CenterY); }
  NSLayoutAnchor width() { return anchor(NSLayoutAttribute::Width); }
  NSLayoutAnchor height() { return anchor(NSLayoutAttribute::Height); }

  // Constraints kept by this view (it is their first item).
  const std::vector<NSLayoutConstraint>& constraints() const;
  void addConstraint(NSLayoutConstraint constraint);
  // True once the view is the first item of a constraint: its frame then comes from layout.
  bool usesConstraints() const;

  // The natural size of the content, or UIViewNoIntrinsicMetric per dimension.
  virtual CGSize intrinsicContentSize() const { return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric}; }
  // Views whose intrinsic height depends on their width (wrapping labels) are measured again at the
  // width layout gave them.
  virtual bool measuresAtLayoutWidth() const { return false; }
  virtual void setLayoutWidth(std::optional<double> /*width*/) {}
  // What layout reads as the view's intrinsic size, at `width` for views that measure at their layout
  // width (absent: unlimited) and at no width otherwise. The one way the layout engine measures a
  // view; by default the intrinsic content size, which tells nothing of the unlimited width.
  virtual LayoutFit measureForLayout(std::optional<double> width) const;
  double contentHuggingPriority(UILayoutConstraintAxis axis) const;
  void setContentHuggingPriority(double priority, UILayoutConstraintAxis axis);
  double contentCompressionResistancePriority(UILayoutConstraintAxis axis) const;
  void setContentCompressionResistancePriority(double priority, UILayoutConstraintAxis axis);
  void invalidateIntrinsicContentSize() { setNeedsLayout(); }
  // What a wrapping text measures changed (its text or font): besides its size, the width layout gave
  // it is found again.
  void invalidateTextMeasurement();

  // Layout: frames come from the window's layout pass; layoutSubviews places what constraints do not.
  void setNeedsLayout();
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  // The scroll view this view is the content of moved it or changed its room. Views that show the part
  // of themselves that is in sight (a list making its rows) lay out again.
  virtual void enclosingScrollViewMoved() {}
  // The window's user settings changed (UIWindow::setUserSettings); called on every view of the window
  // before the next layout pass, with the new settings current.
  virtual void userSettingsDidChange() {}

  // A change to what the view draws: marks it until a renderer has drawn it again.
  void setNeedsDisplay();
  bool needsDisplay() const;
  void clearNeedsDisplay();
  // A change to how the drawing is shown (transform, animations) that leaves the drawing as it is.
  void setNeedsComposite();

  // Drawing, in the view's own points. A view is drawn as drawBackground (shadow, background colour,
  // gradient), then drawContent and the subviews (both clipped when the layer masks to its bounds),
  // then drawBorder on top.
  void drawBackground(DrawingContext& context) const;
  virtual void drawContent(DrawingContext& /*context*/) const {}
  void drawBorder(DrawingContext& context) const;
  // What drawContent may touch; empty when the view has no content of its own.
  virtual CGRect contentExtent(UIUserInterfaceStyle /*style*/,
                               UIUserInterfaceLayoutDirection /*direction*/) const {
    return {};
  }
  // A rectangle that contentExtent lies within, where one is known for much less than the extent
  // costs: a renderer that finds it outside its clip need not work the extent out. Absent: none.
  virtual std::optional<CGRect> contentBound() const { return std::nullopt; }
  // What the view's own drawing may touch, its shadow aside.
  CGRect drawingExtent(UIUserInterfaceStyle style, UIUserInterfaceLayoutDirection direction) const;
  // The shadow the layer casts, if any.
  std::optional<ShadowShape> shadowShape() const;
  // The colour of a view that draws nothing but its background.
  std::optional<CGColor> solidFill(UIUserInterfaceStyle style,
                                   UIUserInterfaceLayoutDirection direction) const;

  // View animations. With a zero duration the changes happen at once and the completion runs at the
  // start of the next run-loop turn; with a longer one the changes also happen at once (nothing is
  // interpolated) and the completion runs when the duration has passed.
  static void animateWithDuration(double duration, const std::function<void()>& animations);
  static void animateWithDuration(double duration, const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion);

  // ---- Accessibility (defaults and the screen-reader model: UIAccessibility.h) ----
  // A property that was never set answers the default of the view's class.
  virtual bool isAccessibilityElement() const;
  void setIsAccessibilityElement(bool element);
  virtual std::optional<std::string> accessibilityLabel() const;
  void setAccessibilityLabel(std::optional<std::string> label);
  virtual std::optional<std::string> accessibilityValue() const;
  void setAccessibilityValue(std::optional<std::string> value);
  virtual std::optional<std::string> accessibilityHint() const;
  void setAccessibilityHint(std::optional<std::string> hint);
  virtual UIAccessibilityTraits accessibilityTraits() const;
  void setAccessibilityTraits(UIAccessibilityTraits traits);
  // Whether a view that can be chosen (a row of a single-choice list) is chosen; absent for views that
  // cannot be, so tools that describe the tree tell "not chosen" from "not choosable".
  virtual std::optional<bool> accessibilitySelected() const { return std::nullopt; }
  // In window coordinates; by default the bounds converted there, so it follows layout and scrolling.
  virtual CGRect accessibilityFrame() const;
  void setAccessibilityFrame(std::optional<CGRect> frame);
  // Where activation taps, in window coordinates; by default the centre of the accessibility frame.
  virtual CGPoint accessibilityActivationPoint() const;
  void setAccessibilityActivationPoint(std::optional<CGPoint> point);
  // A modal view hides its siblings, with their subtrees, from assistive technology.
  bool accessibilityViewIsModal() const;
  void setAccessibilityViewIsModal(bool modal);
  // Hides this view's whole subtree, the view included.
  bool accessibilityElementsHidden() const;
  void setAccessibilityElementsHidden(bool hidden);
  // The selectable elements beneath this container are one choice among them, as radio buttons are.
  bool accessibilityIsSelectionGroup() const;
  void setAccessibilityIsSelectionGroup(bool group);
  // An explicit reading order for the elements inside this container, held weakly; absent: by position.
  const std::optional<std::vector<std::weak_ptr<UIView>>>& accessibilityElements() const;
  void setAccessibilityElements(std::optional<std::vector<std::weak_ptr<UIView>>> elements);
  // The escape gesture of assistive technology and the keyboard: dismiss what this view shows. Answers
  // whether it did; by default nothing is done.
  virtual bool accessibilityPerformEscape() { return false; }
  // ---- end of accessibility ----

 protected:
  UIView();
  // What was set, for classes that answer their own default otherwise.
  std::optional<bool> accessibilityElementSetting() const { return accessibility_.element; }
  std::optional<UIAccessibilityTraits> accessibilityTraitsSetting() const { return accessibility_.traits; }
  // The layer made for this view on first use; a view class overrides it to pick its layer class.
  virtual std::unique_ptr<CALayer> makeLayer() const { return std::make_unique<CALayer>(); }
  virtual void didMoveToWindow() {}
  // The window this view is, if it is one: cheaper than a cast on the paths that find a view's window.
  virtual UIWindow* asWindow() { return nullptr; }

 private:
  NSLayoutAnchor anchor(NSLayoutAttribute attribute);
  UIWindow* rootWindow() const;
  void notifyMovedToWindow();

  // What the layout engine of the window the view is in keeps for it; none outside a window.
  friend class LayoutEngine;
  LayoutNode* layoutNode_ = nullptr;

  CGRect frame_;
  CGPoint boundsOrigin_;
  std::weak_ptr<UIView> superview_;
  std::vector<std::shared_ptr<UIView>> subviews_;
  double alpha_ = 1;
  bool hidden_ = false;
  bool userInteractionEnabled_ = true;
  bool usesConstraints_ = false;
  bool needsDisplay_ = true;
  std::shared_ptr<const UIColor> backgroundColor_;
  std::unique_ptr<CALayer> layer_;
  std::vector<NSLayoutConstraint> constraints_;
  double hugging_[2] = {UILayoutPriorityDefaultLow, UILayoutPriorityDefaultLow};
  double compression_[2] = {UILayoutPriorityDefaultHigh, UILayoutPriorityDefaultHigh};

  struct AccessibilityProperties {
    std::optional<bool> element;
    std::optional<std::string> label, value, hint;
    std::optional<UIAccessibilityTraits> traits;
    std::optional<CGRect> frame;
    std::optional<CGPoint> activationPoint;
    bool modal = false;
    bool elementsHidden = false;
    bool selectionGroup = false;
    std::optional<std::vector<std::weak_ptr<UIView>>> elements;
  } accessibility_;
};

// `view` or the nearest view above it that is a T, or none.
template <class T>
std::shared_ptr<T> nearestView(std::shared_ptr<UIView> view) {
  for (; view; view = view->superview())
    if (auto found = std::dynamic_pointer_cast<T>(view)) return found;
  return nullptr;
}

}  // namespace DIZivadoVevadiro::platform
