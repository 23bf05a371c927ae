#pragma once
// Accessibility: the elements a screen reader finds in a window, in reading order, and a headless
// screen reader that moves focus over them, activates them and collects what it is asked to announce.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIWindow.h"

namespace platform {

// One element as a screen reader sees it at a moment.
struct AccessibilityElement {
  std::shared_ptr<UIView> view;
  std::optional<std::string> label, value, hint;
  UIAccessibilityTraits traits = UIAccessibilityTraitNone;
  CGRect frame;  // window coordinates
};

// The reachable elements under `root`: hidden, transparent (alpha below 0.01) and hidden-from-
// accessibility subtrees are skipped, an element hides its own subtree, and a modal view hides its
// siblings. Ordered top to bottom, then leading to trailing within a row; a container with explicit
// elements keeps their order. Frames are read as they are: lay the window out first.
std::vector<AccessibilityElement> accessibilityElementsInReadingOrder(
    const UIView& root, UIUserInterfaceLayoutDirection direction);

enum class UIAccessibilityNotifications { ScreenChanged, Announcement };
inline constexpr auto UIAccessibilityScreenChangedNotification = UIAccessibilityNotifications::ScreenChanged;
inline constexpr auto UIAccessibilityAnnouncementNotification = UIAccessibilityNotifications::Announcement;

// To the running screen reader, if any. Screen changed: focus goes to `element`, or to the first
// element when it is absent or cannot be reached. Announcement: see the text overload.
void UIAccessibilityPostNotification(UIAccessibilityNotifications notification,
                                     const std::shared_ptr<UIView>& element);
// Announcement: the text is queued to be spoken. Screen changed: focus goes to the first element.
void UIAccessibilityPostNotification(UIAccessibilityNotifications notification, const std::string& text);
inline void UIAccessibilityPostNotification(UIAccessibilityNotifications notification, std::nullptr_t) {
  UIAccessibilityPostNotification(notification, std::shared_ptr<UIView>());
}
bool UIAccessibilityIsVoiceOverRunning();

// A screen reader on one window. While it lives it is the running one (the latest started, when
// several live), and posted notifications reach it.
class ScreenReader {
 public:
  explicit ScreenReader(std::shared_ptr<UIWindow> window);
  ~ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  const std::shared_ptr<UIWindow>& window() const { return window_; }

  // Lays the window out and answers its elements in reading order. Queries leave focus alone; the
  // layout they run first can only clamp a scroll offset that no longer fits its content.
  std::vector<AccessibilityElement> elements();
  // The focused element's place in elements(), or none when nothing reachable has focus.
  std::optional<std::size_t> focusedIndex();
  std::shared_ptr<UIView> focusedView();

  // The next or previous element; from no focus, the first or the last. At either end focus stays.
  // The element newly focused is scrolled into sight. Answer whether focus moved. A screen change
  // not yet taken in is taken in first.
  bool focusNext();
  bool focusPrevious();
  // Scrolls the focused element into sight and taps its activation point through the window, then
  // takes in the screen change the tap posted, if any. Answers false without focus.
  bool activate();

  // The announcements queued since the last call, oldest first.
  std::vector<std::string> takeAnnouncements();

  void screenChanged(const std::shared_ptr<UIView>& element);
  void announce(std::string text);

 private:
  // Takes in a screen change posted earlier: lays the screen out, focuses the element it named or else
  // the first one, and brings the focus into sight. Answers the elements it found while they still
  // stand, that is unless bringing the focus into sight scrolled.
  std::optional<std::vector<AccessibilityElement>> settleFocus();
  // The elements once any screen change is taken in, found once.
  std::vector<AccessibilityElement> settledElements();
  std::optional<std::size_t> indexOf(const std::vector<AccessibilityElement>& elements) const;
  bool moveFocus(int step);

  std::shared_ptr<UIWindow> window_;
  std::weak_ptr<UIView> focused_;
  // The element a screen change not yet taken in named.
  std::weak_ptr<UIView> pendingFocus_;
  bool screenChangePending_ = false;
  std::vector<std::string> announcements_;
  // Lets a posted settlement find out whether the reader is still there.
  std::shared_ptr<ScreenReader*> alive_ = std::make_shared<ScreenReader*>(this);
};

}  // namespace platform
