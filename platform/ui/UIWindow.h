#pragma once
// A window: the root of a view tree, its appearance and layout direction, layout and tap delivery.

#include <memory>

#include "platform/ui/LayoutEngine.h"
#include "platform/ui/UIView.h"

namespace platform {

enum class UIUserInterfaceLayoutDirection { LeftToRight, RightToLeft };

class UIWindow : public UIView {
 public:
  static std::shared_ptr<UIWindow> create(CGRect frame);
  ~UIWindow() override;

  UIUserInterfaceStyle userInterfaceStyle() const { return style_; }
  // Also the appearance that colour conversions use from now on.
  void setUserInterfaceStyle(UIUserInterfaceStyle style);
  UIUserInterfaceLayoutDirection layoutDirection() const { return direction_; }
  void setLayoutDirection(UIUserInterfaceLayoutDirection direction);

  // Solves the constraints of every view in the window and assigns the frames; only when something
  // changed since the last pass.
  void layoutIfNeeded();
  void markNeedsLayout() { needsLayout_ = true; }
  bool needsLayout() const { return needsLayout_ || layout_->hasWork(); }
  // The window's layout engine, kept across passes: its counts, for tests and benchmarks.
  const LayoutEngine& layoutEngine() const { return *layout_; }

  // A tap at a point in window coordinates: hit testing picks the view, the nearest control at or
  // above it receives the tap and, when enabled, runs its tap actions. Answers the control that ran
  // its actions, or none.
  std::shared_ptr<UIView> sendTap(CGPoint point);

  // Counts changes that may need a redraw, so a renderer can skip frames where nothing happened.
  unsigned long changeCount() const { return changes_; }
  void noteChange() { ++changes_; }

 protected:
  explicit UIWindow(CGRect frame);

 private:
  UIUserInterfaceStyle style_ = UIUserInterfaceStyle::Light;
  UIUserInterfaceLayoutDirection direction_ = UIUserInterfaceLayoutDirection::LeftToRight;
  std::unique_ptr<LayoutEngine> layout_;
  bool needsLayout_ = true;
  unsigned long changes_ = 0;
};

}  // namespace platform
