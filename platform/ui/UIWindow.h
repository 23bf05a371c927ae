#pragma once
/// @file
/// A window: the root of a view tree, its appearance and layout direction, layout and tap delivery.

#include <DIZivadoVevadiro/Export.h>

#include <memory>
#include <optional>

#include "platform/ui/UIView.h"
#include "platform/ui/UserSettings.h"

namespace DIZivadoVevadiro::platform {

/// Left to right, or mirrored for right-to-left languages.
enum class UIUserInterfaceLayoutDirection { LeftToRight, RightToLeft };

class LayoutEngine;
class UIScrollView;

/// The root of a view tree: appearance, direction, user settings, layout and touches. Made by create()
/// or makeKeyWindow() and owned by `std::shared_ptr`. Main thread only.
class DIZIVADOVEVADIRO_EXPORT UIWindow : public UIView {
 public:
  /// A new window with `frame`, owned by the caller.
  static std::shared_ptr<UIWindow> create(CGRect frame);
  ~UIWindow() override;

  /// Light or dark.
  UIUserInterfaceStyle userInterfaceStyle() const;
  /// Also the appearance that colour conversions use from now on. A change reaches every view as a
  /// change of the user's settings does (userSettingsDidChange), so colours resolved for layers follow.
  void setUserInterfaceStyle(UIUserInterfaceStyle style);
  /// The direction leading and trailing follow.
  UIUserInterfaceLayoutDirection layoutDirection() const;
  /// Sets layoutDirection(); the window lays out again.
  void setLayoutDirection(UIUserInterfaceLayoutDirection direction);
  /// The user's text size, contrast, motion and screen-reader settings; also the ones that views being
  /// built read from now on. A change reaches every view in the window (userSettingsDidChange) at the
  /// start of the next layout pass. The text scale is clamped to its range.
  const UserSettings& userSettings() const;
  /// Sets userSettings(), copied.
  void setUserSettings(const UserSettings& settings);

  /// The edges of the window that system bars or rounded corners cover, as the host tells them; views
  /// that must stay usable keep inside. None unless set.
  UIEdgeInsets safeAreaInsets() const;
  /// Sets safeAreaInsets().
  void setSafeAreaInsets(UIEdgeInsets insets);

  /// The escape gesture: offered to `from` and then to each view above it, then to the window's own
  /// subviews from the front; the first that handles it ends it. Answers whether one did.
  bool performEscape(const std::shared_ptr<UIView>& from);

  /// Solves the constraints of every view in the window and assigns the frames; only when something
  /// changed since the last pass. What a layoutSubviews changes in the tree is laid out before return.
  void layoutIfNeeded();
  /// The most passes one layoutIfNeeded() runs while layoutSubviews keeps changing the tree.
  static constexpr int kLayoutRounds = 4;
  /// The next layoutIfNeeded() runs a pass.
  void markNeedsLayout();
  /// Whether a layout pass is due.
  bool needsLayout() const;

  /// One finger, at points in window coordinates. Hit testing at touch down picks the view. A finger
  /// that moves further than kTapSlop from where it went down is a drag, never a tap: it scrolls the
  /// nearest scroll view at or above that view. Otherwise, at touch up, the nearest control at or
  /// above the view receives the tap and, when enabled, runs its tap actions. touchEnded answers the
  /// control that ran its actions, or none. A touch down while a finger is down ends the earlier touch
  /// without a tap.
  void touchBegan(CGPoint point);
  /// The finger moved to `point`.
  void touchMoved(CGPoint point);
  /// The finger was lifted at `point`.
  std::shared_ptr<UIView> touchEnded(CGPoint point);
  /// A touch down and up at one point.
  std::shared_ptr<UIView> sendTap(CGPoint point);
  /// The mouse wheel over a point: the nearest scroll view there that can move moves by `delta`
  /// points of content offset. Answers whether anything scrolled.
  bool scrollWheel(CGPoint point, CGPoint delta);
  /// Points a finger may move and still tap.
  static constexpr double kTapSlop = 10;

  /// Counts changes that may need a redraw, so a renderer can skip frames where nothing happened.
  unsigned long changeCount() const;
  /// Counts a change (changeCount()).
  void noteChange();

 protected:
  /// For subclasses; others call create().
  explicit UIWindow(CGRect frame);
  UIWindow* asWindow() override { return this; }

 private:
  /// The window's layout engine, kept across passes (platform/ui/LayoutEngine.h, not installed).
  friend const LayoutEngine& layoutEngine(const UIWindow& window);

  UIUserInterfaceStyle style_ = UIUserInterfaceStyle::Light;
  UIUserInterfaceLayoutDirection direction_ = UIUserInterfaceLayoutDirection::LeftToRight;
  UserSettings settings_;
  UIEdgeInsets safeArea_;
  bool settingsChanged_ = false;
  std::unique_ptr<LayoutEngine> layout_;
  struct Touch {
    CGPoint start;
    std::weak_ptr<UIView> hit;
    std::weak_ptr<UIScrollView> scrollView;
    bool dragging = false;
  };

  void cancelTouch();

  bool needsLayout_ = true;
  unsigned long changes_ = 0;
  std::optional<Touch> touch_;
};

}  // namespace DIZivadoVevadiro::platform
