#pragma once
/// @file
/// Views: a tree of rectangles with a layer, hit testing, point conversion, constraints and animations.

#include <DIZivadoVevadiro/Export.h>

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
struct DIZIVADOVEVADIRO_EXPORT UIEvent {};

/// An intrinsic extent the view does not have.
inline constexpr double UIViewNoIntrinsicMetric = -1;

/// A size measured for layout, and whether it is also the size at an unlimited width (the content
/// stood whole there); if not, a width the unlimited size reaches at least.
struct DIZIVADOVEVADIRO_EXPORT LayoutFit {
  /// The measured size, in points.
  CGSize size;
  /// Whether it is also the size at an unlimited width.
  bool natural = false;
  /// When not natural: a width the unlimited size reaches at least.
  double naturalWidthAtLeast = 0;
};

/// Horizontal or vertical, for the content priorities.
enum class UILayoutConstraintAxis { Horizontal, Vertical };

/// A rectangle of the view tree: geometry, subviews, a layer, constraints and accessibility. Views are
/// made by create() and owned by `std::shared_ptr`: a superview owns its subviews. Main thread only.
class DIZIVADOVEVADIRO_EXPORT UIView : public std::enable_shared_from_this<UIView> {
 public:
  /// Views are always owned by shared pointers; create() runs the initialiser after allocation so that
  /// it can hand out weak references to the view.
  static std::shared_ptr<UIView> create() { return std::shared_ptr<UIView>(new UIView()); }
  virtual ~UIView();
  UIView(const UIView&) = delete;
  UIView& operator=(const UIView&) = delete;

  /// The frame, in the superview's coordinates.
  CGRect frame() const;
  /// Moves or resizes the view; a view laid out by constraints gets its frame from layout again.
  void setFrame(CGRect frame);
  /// The view's own coordinates: its subviews appear shifted up and left by the origin (a scroll
  /// view's content offset).
  CGRect bounds() const;
  /// Shifts what the view shows of its subviews.
  void setBoundsOrigin(CGPoint origin);

  /// The superview, which the view holds weakly; null at the root of a tree.
  std::shared_ptr<UIView> superview() const;
  /// Subviews, back to front; valid until the tree changes.
  const std::vector<std::shared_ptr<UIView>>& subviews() const;
  /// Puts `view` in front of the other subviews, taking it from its old superview; adding null, the
  /// view itself or an ancestor does nothing.
  void addSubview(const std::shared_ptr<UIView>& view);
  /// Takes the view out of its superview, which stops owning it.
  void removeFromSuperview();
  /// Whether `other` is this view or one above it.
  bool isDescendantOfView(const UIView& other) const;
  /// The window at the root of the tree, if the view is in one.
  std::shared_ptr<UIWindow> window() const;

  /// Opacity, 0 to 1; below 0.01 the view is neither seen, hit nor read.
  double alpha() const;
  /// Sets alpha(), clamped to 0..1.
  void setAlpha(double alpha);
  /// Whether the view and its subtree are left out of drawing, hit testing and reading.
  bool isHidden() const;
  /// Sets isHidden().
  void setHidden(bool hidden);
  /// The colour filling the bounds, shared, or null for none.
  const std::shared_ptr<const UIColor>& backgroundColor() const;
  /// Sets backgroundColor(); the view shares the colour.
  void setBackgroundColor(std::shared_ptr<const UIColor> color);
  /// Whether taps can hit the view and its subtree.
  bool isUserInteractionEnabled() const;
  /// Sets isUserInteractionEnabled().
  void setUserInteractionEnabled(bool enabled);

  /// The view's layer, made on first use (makeLayer()) and owned by the view.
  CALayer& layer();
  /// As the other overload.
  const CALayer& layer() const;

  /// The deepest visible, interactive view that contains the point (in this view's coordinates).
  /// Hidden views, views with interaction turned off and views with alpha below 0.01 are skipped, with
  /// their subtrees.
  virtual std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event);
  /// Whether the point (in this view's coordinates) is within the bounds.
  virtual bool pointInside(CGPoint point, const UIEvent* event) const;
  /// `to` absent means the window's coordinates.
  CGPoint convertPoint(CGPoint point, const UIView* to) const;
  /// As convertPoint(), for a rectangle.
  CGRect convertRect(CGRect rect, const UIView* to) const;

  // Anchors for constraints.
  /// The leading edge: left, or right when mirrored.
  NSLayoutAnchor leading() { return anchor(NSLayoutAttribute::Leading); }
  /// The trailing edge: right, or left when mirrored.
  NSLayoutAnchor trailing() { return anchor(NSLayoutAttribute::Trailing); }
  /// The left edge.
  NSLayoutAnchor left() { return anchor(NSLayoutAttribute::Left); }
  /// The right edge.
  NSLayoutAnchor right() { return anchor(NSLayoutAttribute::Right); }
  /// The top edge.
  NSLayoutAnchor top() { return anchor(NSLayoutAttribute::Top); }
  /// The bottom edge.
  NSLayoutAnchor bottom() { return anchor(NSLayoutAttribute::Bottom); }
  /// The horizontal centre.
  NSLayoutAnchor centerX() { return anchor(NSLayoutAttribute::CenterX); }
  /// The vertical centre.
  NSLayoutAnchor centerY() { return anchor(NSLayoutAttribute::CenterY); }
  /// The width.
  NSLayoutAnchor width() { return anchor(NSLayoutAttribute::Width); }
  /// The height.
  NSLayoutAnchor height() { return anchor(NSLayoutAttribute::Height); }

  /// Constraints kept by this view (it is their first item).
  const std::vector<NSLayoutConstraint>& constraints() const;
  /// Keeps a constraint; from now on the view's frame comes from layout.
  void addConstraint(NSLayoutConstraint constraint);
  /// True once the view is the first item of a constraint: its frame then comes from layout.
  bool usesConstraints() const;

  /// The natural size of the content, or UIViewNoIntrinsicMetric per dimension.
  virtual CGSize intrinsicContentSize() const { return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric}; }
  /// Views whose intrinsic height depends on their width (wrapping labels) are measured again at the
  /// width layout gave them.
  virtual bool measuresAtLayoutWidth() const { return false; }
  /// Tells a view that measures at its layout width the width layout gave it (absent: none yet).
  virtual void setLayoutWidth(std::optional<double> /*width*/) {}
  /// What layout reads as the view's intrinsic size, at `width` for views that measure at their layout
  /// width (absent: unlimited) and at no width otherwise. The one way the layout engine measures a
  /// view; by default the intrinsic content size, which tells nothing of the unlimited width.
  virtual LayoutFit measureForLayout(std::optional<double> width) const;
  /// How strongly the view resists growing beyond its intrinsic size along `axis`.
  double contentHuggingPriority(UILayoutConstraintAxis axis) const;
  /// Sets contentHuggingPriority().
  void setContentHuggingPriority(double priority, UILayoutConstraintAxis axis);
  /// How strongly the view resists shrinking below its intrinsic size along `axis`.
  double contentCompressionResistancePriority(UILayoutConstraintAxis axis) const;
  /// Sets contentCompressionResistancePriority().
  void setContentCompressionResistancePriority(double priority, UILayoutConstraintAxis axis);
  /// The intrinsic size changed: the window lays out again.
  void invalidateIntrinsicContentSize() { setNeedsLayout(); }
  /// What a wrapping text measures changed (its text or font): besides its size, the width layout gave
  /// it is found again.
  void invalidateTextMeasurement();

  // Layout: frames come from the window's layout pass; layoutSubviews places what constraints do not.
  /// Marks the view's window for a layout pass, the view's measurements to be taken again.
  void setNeedsLayout();
  /// Lays out the window the view is in, if it needs it (UIWindow::layoutIfNeeded).
  void layoutIfNeeded();
  /// Called in each layout pass after the frames are assigned; places what constraints do not.
  virtual void layoutSubviews() {}
  /// The scroll view this view is the content of moved it or changed its room. Views that show the part
  /// of themselves that is in sight (a list making its rows) lay out again.
  virtual void enclosingScrollViewMoved() {}
  /// The window's user settings changed (UIWindow::setUserSettings); called on every view of the window
  /// before the next layout pass, with the new settings current.
  virtual void userSettingsDidChange() {}

  /// A change to what the view draws: marks it until a renderer has drawn it again.
  void setNeedsDisplay();
  /// Whether the view changed since a renderer last drew it.
  bool needsDisplay() const;
  /// Called by the renderer once it drew the view.
  void clearNeedsDisplay();
  /// A change to how the drawing is shown (transform, animations) that leaves the drawing as it is.
  void setNeedsComposite();

  /// Drawing, in the view's own points. A view is drawn as drawBackground (shadow, background colour,
  /// gradient), then drawContent and the subviews (both clipped when the layer masks to its bounds),
  /// then drawBorder on top. The renderer calls these; a host's view overrides drawContent.
  void drawBackground(DrawingContext& context) const;
  /// The view's own drawing, between its background and its subviews; nothing by default. A custom
  /// view overrides it with the context of platform/ui/CairoDrawing.h.
  virtual void drawContent(DrawingContext& /*context*/) const {}
  /// The layer's border, over the subviews.
  void drawBorder(DrawingContext& context) const;
  /// What drawContent may touch; empty when the view has no content of its own.
  virtual CGRect contentExtent(UIUserInterfaceStyle /*style*/,
                               UIUserInterfaceLayoutDirection /*direction*/) const {
    return {};
  }
  /// A rectangle that contentExtent lies within, where one is known for much less than the extent
  /// costs: a renderer that finds it outside its clip need not work the extent out. Absent: none.
  virtual std::optional<CGRect> contentBound() const { return std::nullopt; }
  /// What the view's own drawing may touch, its shadow aside.
  CGRect drawingExtent(UIUserInterfaceStyle style, UIUserInterfaceLayoutDirection direction) const;
  /// The shadow the layer casts, if any.
  std::optional<ShadowShape> shadowShape() const;
  /// The colour of a view that draws nothing but its background.
  std::optional<CGColor> solidFill(UIUserInterfaceStyle style,
                                   UIUserInterfaceLayoutDirection direction) const;

  /// View animations. With a zero duration the changes happen at once and the completion runs at the
  /// start of the next run-loop turn; with a longer one the changes also happen at once (nothing is
  /// interpolated) and the completion runs when the duration has passed.
  static void animateWithDuration(double duration, const std::function<void()>& animations);
  /// As the other overload; `completion` runs on the main thread with true.
  static void animateWithDuration(double duration, const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion);

  // ---- Accessibility (defaults and the screen-reader model: UIAccessibility.h) ----
  /// Whether a screen reader finds the view as one element. A property that was never set answers the default
  /// of the view's class.
  virtual bool isAccessibilityElement() const;
  /// Sets isAccessibilityElement().
  void setIsAccessibilityElement(bool element);
  /// What a screen reader reads as the element's name; absent: nothing set.
  virtual std::optional<std::string> accessibilityLabel() const;
  /// Sets accessibilityLabel().
  void setAccessibilityLabel(std::optional<std::string> label);
  /// The element's current value, read after its label.
  virtual std::optional<std::string> accessibilityValue() const;
  /// Sets accessibilityValue().
  void setAccessibilityValue(std::optional<std::string> value);
  /// What activating the element does, read last.
  virtual std::optional<std::string> accessibilityHint() const;
  /// Sets accessibilityHint().
  void setAccessibilityHint(std::optional<std::string> hint);
  /// What the element is and its state.
  virtual UIAccessibilityTraits accessibilityTraits() const;
  /// Sets accessibilityTraits().
  void setAccessibilityTraits(UIAccessibilityTraits traits);
  /// Whether a view that can be chosen (a row of a single-choice list) is chosen; absent for views that
  /// cannot be, so tools that describe the tree tell "not chosen" from "not choosable".
  virtual std::optional<bool> accessibilitySelected() const { return std::nullopt; }
  /// In window coordinates; by default the bounds converted there, so it follows layout and scrolling.
  virtual CGRect accessibilityFrame() const;
  /// Sets a fixed accessibilityFrame(); absent brings the default back.
  void setAccessibilityFrame(std::optional<CGRect> frame);
  /// Where activation taps, in window coordinates; by default the centre of the accessibility frame.
  virtual CGPoint accessibilityActivationPoint() const;
  /// Sets a fixed accessibilityActivationPoint(); absent brings the default back.
  void setAccessibilityActivationPoint(std::optional<CGPoint> point);
  /// A modal view hides its siblings, with their subtrees, from assistive technology.
  bool accessibilityViewIsModal() const;
  /// Sets accessibilityViewIsModal().
  void setAccessibilityViewIsModal(bool modal);
  /// Hides this view's whole subtree, the view included.
  bool accessibilityElementsHidden() const;
  /// Sets accessibilityElementsHidden().
  void setAccessibilityElementsHidden(bool hidden);
  /// The selectable elements beneath this container are one choice among them, as radio buttons are.
  bool accessibilityIsSelectionGroup() const;
  /// Sets accessibilityIsSelectionGroup().
  void setAccessibilityIsSelectionGroup(bool group);
  /// An explicit reading order for the elements inside this container, held weakly; absent: by position.
  const std::optional<std::vector<std::weak_ptr<UIView>>>& accessibilityElements() const;
  /// Sets accessibilityElements(); the views are held weakly, so they must be kept elsewhere.
  void setAccessibilityElements(std::optional<std::vector<std::weak_ptr<UIView>>> elements);
  /// The escape gesture of assistive technology and the keyboard: dismiss what this view shows. Answers
  /// whether it did; by default nothing is done.
  virtual bool accessibilityPerformEscape() { return false; }
  // ---- end of accessibility ----

 protected:
  UIView();
  /// What was set, for classes that answer their own default otherwise.
  std::optional<bool> accessibilityElementSetting() const { return accessibility_.element; }
  /// The traits set, if any.
  std::optional<UIAccessibilityTraits> accessibilityTraitsSetting() const { return accessibility_.traits; }
  /// The layer made for this view on first use; a view class overrides it to pick its layer class.
  virtual std::unique_ptr<CALayer> makeLayer() const { return std::make_unique<CALayer>(); }
  /// Called after the view joined a window or left one.
  virtual void didMoveToWindow() {}
  /// The window this view is, if it is one: cheaper than a cast on the paths that find a view's window.
  virtual UIWindow* asWindow() { return nullptr; }

 private:
  NSLayoutAnchor anchor(NSLayoutAttribute attribute);
  UIWindow* rootWindow() const;
  void notifyMovedToWindow();

  /// What the layout engine of the window the view is in keeps for it; none outside a window.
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

/// `view` or the nearest view above it that is a T, or none.
template <class T>
std::shared_ptr<T> nearestView(std::shared_ptr<UIView> view) {
  for (; view; view = view->superview())
    if (auto found = std::dynamic_pointer_cast<T>(view)) return found;
  return nullptr;
}

}  // namespace DIZivadoVevadiro::platform
