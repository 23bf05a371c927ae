#include "platform/ui/UIWindow.h"

#include "platform/ui/UIButton.h"

namespace platform {

UIWindow::UIWindow(CGRect frame) : layout_(std::make_unique<LayoutEngine>(*this)) {
  setFrame(frame);
}

UIWindow::~UIWindow() = default;

std::shared_ptr<UIWindow> UIWindow::create(CGRect frame) {
  return std::shared_ptr<UIWindow>(new UIWindow(frame));
}

void UIWindow::setUserInterfaceStyle(UIUserInterfaceStyle style) {
  style_ = style;
  UITraitCollection::setCurrentStyle(style);
  noteChange();
}

void UIWindow::setLayoutDirection(UIUserInterfaceLayoutDirection direction) {
  bool changed = direction != direction_;
  direction_ = direction;
  if (changed) layout_->layoutDirectionChanged();
  markNeedsLayout();
  noteChange();
}

void UIWindow::layoutIfNeeded() {
  if (!needsLayout()) return;
  // Frames set during the pass must not ask for another one.
  layout_->layout();
  needsLayout_ = false;
}

std::shared_ptr<UIView> UIWindow::sendTap(CGPoint point) {
  layoutIfNeeded();
  auto hit = hitTest(point, nullptr);
  for (auto view = hit; view; view = view->superview()) {
    if (auto control = std::dynamic_pointer_cast<UIControl>(view)) {
      if (!control->isEnabled()) return nullptr;
      control->sendTapActions();
      return control;
    }
  }
  return nullptr;
}

}  // namespace platform
