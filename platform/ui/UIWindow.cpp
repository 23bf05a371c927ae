#include "platform/ui/UIWindow.h"

#include <cmath>

#include "platform/foundation/Diagnostics.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"

namespace DIZivadoVevadiro::platform {

const LayoutEngine& layoutEngine(const UIWindow& window) {
  return *window.layout_;
}

UIWindow::UIWindow(CGRect frame) : layout_(std::make_unique<LayoutEngine>(*this)) {
  setFrame(frame);
}

UIWindow::~UIWindow() = default;

UIUserInterfaceStyle UIWindow::userInterfaceStyle() const {
  if (!onMainThread("UIWindow::userInterfaceStyle")) return UIUserInterfaceStyle::Light;
  return style_;
}

UIUserInterfaceLayoutDirection UIWindow::layoutDirection() const {
  if (!onMainThread("UIWindow::layoutDirection")) return UIUserInterfaceLayoutDirection::LeftToRight;
  return direction_;
}

const UserSettings& UIWindow::userSettings() const {
  static const UserSettings standard;
  if (!onMainThread("UIWindow::userSettings")) return standard;
  return settings_;
}

void UIWindow::markNeedsLayout() {
  if (!onMainThread("UIWindow::markNeedsLayout")) return;
  needsLayout_ = true;
}

unsigned long UIWindow::changeCount() const {
  if (!onMainThread("UIWindow::changeCount")) return 0;
  return changes_;
}

void UIWindow::noteChange() {
  if (!onMainThread("UIWindow::noteChange")) return;
  ++changes_;
}

bool UIWindow::needsLayout() const {
  if (!onMainThread("UIWindow::needsLayout")) return false;
  return needsLayout_ || layout_->hasWork();
}

std::shared_ptr<UIWindow> UIWindow::create(CGRect frame) {
  if (!onMainThread("UIWindow::create")) return {};
  return std::shared_ptr<UIWindow>(new UIWindow(frame));
}

void UIWindow::setUserInterfaceStyle(UIUserInterfaceStyle style) {
  if (!onMainThread("UIWindow::setUserInterfaceStyle")) return;
  const bool changed = style != style_;
  style_ = style;
  UITraitCollection::setCurrentStyle(style);
  // Colours that views resolved for their layers (borders, gradients) follow the new appearance.
  if (changed) {
    settingsChanged_ = true;
    markNeedsLayout();
  }
  noteChange();
}

void UIWindow::setLayoutDirection(UIUserInterfaceLayoutDirection direction) {
  if (!onMainThread("UIWindow::setLayoutDirection")) return;
  bool changed = direction != direction_;
  direction_ = direction;
  if (changed) layout_->layoutDirectionChanged();
  markNeedsLayout();
  noteChange();
}

namespace {

// The settings in effect are the key window's; a window is taken as key while there is none.
bool settingsAreCurrent(const UIWindow& window) {
  const auto key = UIApplication::sharedApplication().keyWindow();
  return !key || key.get() == &window;
}

}  // namespace

void UIWindow::setUserSettings(const UserSettings& settings) {
  if (!onMainThread("UIWindow::setUserSettings")) return;
  UserSettings clamped = settings;
  clamped.textScale = clampTextScale(settings.textScale);
  clamped.timeToRead = clampTimeToRead(settings.timeToRead);
  // Another window (a backdrop drawn from a window of its own) leaves the key window's settings alone.
  if (settingsAreCurrent(*this)) setCurrentUserSettings(clamped);
  if (clamped == settings_) return;
  settings_ = clamped;
  settingsChanged_ = true;
  markNeedsLayout();
  noteChange();
}

UIEdgeInsets UIWindow::safeAreaInsets() const {
  if (!onMainThread("UIWindow::safeAreaInsets")) return {};
  return safeArea_;
}

void UIWindow::setSafeAreaInsets(UIEdgeInsets insets) {
  if (!onMainThread("UIWindow::setSafeAreaInsets")) return;
  if (insets == safeArea_) return;
  safeArea_ = insets;
  markNeedsLayout();
  noteChange();
}

namespace {

void tellUserSettingsChanged(UIView& view) {
  view.userSettingsDidChange();
  // A view may change its subviews while it follows the change.
  const auto subviews = view.subviews();
  for (const auto& subview : subviews) tellUserSettingsChanged(*subview);
}

// As for a tap: what takes no touches, or lies inside a view that takes none, is not escaped either.
bool reachable(const UIView& view) {
  for (const UIView* v = &view; v; v = v->superview().get())
    if (!v->isUserInteractionEnabled()) return false;
  return true;
}

}  // namespace

bool UIWindow::performEscape(const std::shared_ptr<UIView>& from) {
  if (!onMainThread("UIWindow::performEscape")) return false;
  if (from && from->window().get() == this && reachable(*from)) {
    for (auto view = from; view; view = view->superview())
      if (view->accessibilityPerformEscape()) return true;
  }
  const auto subviews = this->subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
    if ((*it)->isUserInteractionEnabled() && (*it)->accessibilityPerformEscape()) return true;
  return false;
}

void UIWindow::layoutIfNeeded() {
  if (!onMainThread("UIWindow::layoutIfNeeded")) return;
  if (settingsChanged_) {
    settingsChanged_ = false;
    if (settingsAreCurrent(*this)) setCurrentUserSettings(settings_);
    tellUserSettingsChanged(*this);
  }
  // A layoutSubviews may change the tree (a panel choosing how its content scrolls); the next pass
  // takes that in, so the frames are complete on return. A few rounds at most.
  for (int round = 0; round < kLayoutRounds && needsLayout(); ++round) {
    layout_->layout();
    // Frames set during the pass must not ask for another one.
    needsLayout_ = false;
  }
}

void UIWindow::touchBegan(CGPoint point) {
  if (!onMainThread("UIWindow::touchBegan")) return;
  cancelTouch();
  layoutIfNeeded();
  auto hit = hitTest(point, nullptr);
  touch_ = Touch{point, hit, nearestView<UIScrollView>(hit)};
}

void UIWindow::touchMoved(CGPoint point) {
  if (!onMainThread("UIWindow::touchMoved")) return;
  if (!touch_) return;
  const CGPoint moved{point.x - touch_->start.x, point.y - touch_->start.y};
  if (!touch_->dragging) {
    if (std::hypot(moved.x, moved.y) <= kTapSlop) return;
    touch_->dragging = true;
    if (auto scrollView = touch_->scrollView.lock()) scrollView->beginDragging();
  }
  if (auto scrollView = touch_->scrollView.lock()) scrollView->dragBy(moved);
}

std::shared_ptr<UIView> UIWindow::touchEnded(CGPoint point) {
  if (!onMainThread("UIWindow::touchEnded")) return nullptr;
  if (!touch_) return nullptr;
  touchMoved(point);
  const Touch touch = *touch_;
  touch_.reset();
  if (touch.dragging) {
    if (auto scrollView = touch.scrollView.lock()) scrollView->endDragging();
    return nullptr;
  }
  // The control must still be under the finger: the view tree may have changed while it was down.
  layoutIfNeeded();
  auto control = nearestView<UIControl>(touch.hit.lock());
  if (!control || control != nearestView<UIControl>(hitTest(point, nullptr)) || !control->isEnabled())
    return nullptr;
  control->sendTapActions();
  return control;
}

void UIWindow::cancelTouch() {
  if (!touch_) return;
  if (auto scrollView = touch_->scrollView.lock(); scrollView && touch_->dragging) scrollView->endDragging();
  touch_.reset();
}

std::shared_ptr<UIView> UIWindow::sendTap(CGPoint point) {
  if (!onMainThread("UIWindow::sendTap")) return nullptr;
  touchBegan(point);
  return touchEnded(point);
}

bool UIWindow::scrollWheel(CGPoint point, CGPoint delta) {
  if (!onMainThread("UIWindow::scrollWheel")) return false;
  layoutIfNeeded();
  // A scroll view that cannot move passes the wheel to the one around it.
  for (auto scrollView = nearestView<UIScrollView>(hitTest(point, nullptr)); scrollView;
       scrollView = nearestView<UIScrollView>(scrollView->superview()))
    if (scrollView->scrollBy(delta)) return true;
  return false;
}

}  // namespace DIZivadoVevadiro::platform
