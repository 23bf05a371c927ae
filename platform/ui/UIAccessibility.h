#pragma once
/// @file
/// Accessibility: the elements a screen reader finds in a window, in reading order, and a headless
/// screen reader that moves focus over them, activates them and collects what it is asked to announce.

#include <DIZivadoVevadiro/Export.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro::platform {

class ScreenReader;

/// One element as a screen reader sees it at a moment.
struct DIZIVADOVEVADIRO_EXPORT AccessibilityElement {
  /// The element's view (for a row not made yet, its container), shared while the element is kept.
  std::shared_ptr<UIView> view;
  std::optional<std::string> label;  ///< The name read, absent when the view has none.
  std::optional<std::string> value;  ///< The value read after it, if any.
  std::optional<std::string> hint;   ///< What activating does, if told.
  /// What the element is and its state.
  UIAccessibilityTraits traits = UIAccessibilityTraitNone;
  CGRect frame;  ///< window coordinates
  /// The nearest selection group the element lies in (a row not made yet: as its view would), or null:
  /// its selectable members are one choice.
  std::shared_ptr<UIView> selectionGroup;
  /// In a container of rows (below): the container and the row the element belongs to. A row that has
  /// no view yet is read from the container's description of it, and `view` is the container itself.
  std::shared_ptr<UIView> container;
  /// The row within `container`, if any.
  std::optional<std::size_t> row;
  /// With RowDetail::Runs: the placeholder stands for this many rows not made, from `row` on.
  std::size_t rowRun = 1;
  /// Whether the element stands for a row that has no view yet.
  bool isPlaceholder() const { return row && view == container; }
};

/// How much of a row not made yet the reading order gives: all that a screen reader reads, only its
/// place (view, frame, row), or, for each run of rows not made, one placeholder placed as its first row
/// and counting the run (rowRun): a list is then read at the cost of the rows it has made.
enum class RowDetail {
  Described,  ///< Everything a screen reader reads.
  Placed,     ///< Only its place.
  Runs,       ///< One placeholder for each run of rows not made.
};

/// A view standing for more rows than it has views for, such as a list that makes its rows as they come
/// into sight: each row is read in turn, a made row through its view, the others as the container
/// describes them (label, traits, an estimated frame). Focusing or activating a row that has no view
/// brings it into sight first.
class DIZIVADOVEVADIRO_EXPORT AccessibilityRowContainer {
 public:
  /// How many rows there are, made or not.
  virtual std::size_t accessibilityRowCount() const = 0;
  /// The row's view, or empty while it has none.
  virtual std::shared_ptr<UIView> accessibilityRowView(std::size_t row) const = 0;
  /// The placeholders of rows [first, end), none of them made, appended in order: one call for a run
  /// of rows, so that a long list is read at the cost of its rows, not of a walk up the tree for each.
  /// With RowDetail::Placed a container may leave out what only reading needs (label, value, hint,
  /// traits): moving focus needs no more than where each row is.
  virtual void appendAccessibilityRowPlaceholders(std::size_t first, std::size_t end,
                                                  std::vector<AccessibilityElement>& out,
                                                  RowDetail detail) const = 0;
  /// Makes the row's view and scrolls it into sight; answers it (empty if it cannot be made).
  virtual std::shared_ptr<UIView> bringAccessibilityRowIntoSight(std::size_t row) = 0;

 protected:
  ~AccessibilityRowContainer() = default;
};

/// The reachable elements under `root`: hidden, transparent (alpha below 0.01) and hidden-from-
/// accessibility subtrees are skipped, an element hides its own subtree, and a modal view hides its
/// siblings. Ordered top to bottom, then leading to trailing within a row; a container with explicit
/// elements keeps their order. Frames are read as they are: lay the window out first.
DIZIVADOVEVADIRO_EXPORT std::vector<AccessibilityElement> accessibilityElementsInReadingOrder(
    const UIView& root, UIUserInterfaceLayoutDirection direction, RowDetail rows = RowDetail::Described);

/// Where a tap reaches `view` as it is laid out now: its activation point when a tap there lands on it
/// (on its control, or on it or inside it), else a point of its part in sight that does, else the middle
/// of that part; none when the activation point misses it and no part of it is in sight (bring it into
/// sight first).
DIZIVADOVEVADIRO_EXPORT std::optional<CGPoint> accessibilityTapPoint(const UIView& view);

/// The modal view that hides the rest of the elements under `root`, as the reading order finds it, or
/// null when none does.
DIZIVADOVEVADIRO_EXPORT std::shared_ptr<UIView> accessibilityModalView(const UIView& root);

/// What a notification tells (see AccessibilityNotification).
enum class UIAccessibilityNotifications {
  ScreenChanged,
  Announcement,
  LayoutChanged,
  FocusMoved,
  ValueChanged
};
/// The phone toolkit's name of the screen-changed notification.
inline constexpr auto UIAccessibilityScreenChangedNotification = UIAccessibilityNotifications::ScreenChanged;
/// The phone toolkit's name of the announcement notification.
inline constexpr auto UIAccessibilityAnnouncementNotification = UIAccessibilityNotifications::Announcement;
/// The phone toolkit's name of the layout-changed notification.
inline constexpr auto UIAccessibilityLayoutChangedNotification = UIAccessibilityNotifications::LayoutChanged;

/// What the platform tells everyone who presents its accessibility model (the headless screen reader,
/// a desktop bridge, a window drawing the focus). Screen changed: a new screen, `element` to be focused
/// or null. Layout changed: the same screen laid out anew, `element` to be focused or null.
/// Announcement: `text` to be spoken. Focus moved: `reader` now focuses `element` (null: nothing); sent
/// too when a screen change was taken in. Value changed: a value or state of `element` changed.
struct DIZIVADOVEVADIRO_EXPORT AccessibilityNotification {
  /// What happened.
  UIAccessibilityNotifications kind = UIAccessibilityNotifications::ScreenChanged;
  /// The element it is about, or null.
  std::shared_ptr<UIView> element;
  /// What an announcement says.
  std::string text;
  /// The reader whose focus moved, for focus moved; not owned, valid during delivery only.
  const ScreenReader* reader = nullptr;
};

/// One listener; it answers what it needs from the model (accessibilityElementsInReadingOrder and the
/// views' properties), never from a walk of its own.
class DIZIVADOVEVADIRO_EXPORT AccessibilityObserver {
 public:
  virtual ~AccessibilityObserver() = default;
  /// Called on the main thread for each notification; `notification` is valid during the call only.
  virtual void accessibilityNotification(const AccessibilityNotification& notification) = 0;
};

/// Observers are told in the order they were added; one removed while a notification is delivered is
/// not told it. Main thread only.
/// Adds a listener, which is not owned: remove it before it is destroyed.
DIZIVADOVEVADIRO_EXPORT void addAccessibilityObserver(AccessibilityObserver* observer);
/// Removes a listener; one that was not added is ignored.
DIZIVADOVEVADIRO_EXPORT void removeAccessibilityObserver(AccessibilityObserver* observer);
/// Tells every listener, at once and in order.
DIZIVADOVEVADIRO_EXPORT void postAccessibilityNotification(const AccessibilityNotification& notification);

/// To every observer. The running screen reader acts on two of them: screen changed, focus goes to
/// `element`, or to the first element when it is absent or cannot be reached; layout changed with an
/// element, focus goes to it. Announcement: see the text overload.
DIZIVADOVEVADIRO_EXPORT void UIAccessibilityPostNotification(UIAccessibilityNotifications notification,
                                                             const std::shared_ptr<UIView>& element);
/// Announcement: the text is queued to be spoken. Screen changed: focus goes to the first element.
DIZIVADOVEVADIRO_EXPORT void UIAccessibilityPostNotification(UIAccessibilityNotifications notification,
                                                             const std::string& text);
/// As the element overload, with no element.
inline void UIAccessibilityPostNotification(UIAccessibilityNotifications notification, std::nullptr_t) {
  UIAccessibilityPostNotification(notification, std::shared_ptr<UIView>());
}
/// Whether a screen reader runs: a ScreenReader lives, or the user settings say one runs.
DIZIVADOVEVADIRO_EXPORT bool UIAccessibilityIsVoiceOverRunning();

/// What moving focus does at either end of the elements: a phone's reader stays there; a desktop
/// keyboard's Tab and Shift-Tab go round, within a modal view when one shows, as desktop dialogs do.
enum class FocusEnds {
  Stop,  ///< Focus stays at either end.
  Wrap,  ///< Focus goes round to the other end.
};

/// A screen reader on one window. While it lives it is the running one (the latest started, when
/// several live), and posted notifications reach it. Its focus changes are posted as focus moved. Main
/// thread only, like every view.
class DIZIVADOVEVADIRO_EXPORT ScreenReader : private AccessibilityObserver {
 public:
  /// A reader on `window`, which it shares; it is the running one from now on.
  explicit ScreenReader(std::shared_ptr<UIWindow> window);
  ~ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  /// The window it reads.
  const std::shared_ptr<UIWindow>& window() const;

  /// Lays the window out and answers its elements in reading order. Queries leave focus alone; the
  /// layout they run first can only clamp a scroll offset that no longer fits its content.
  std::vector<AccessibilityElement> elements();
  /// The focused element's place in elements(), or none when nothing reachable has focus.
  std::optional<std::size_t> focusedIndex();
  /// The focused element's frame in window coordinates, without reading the rest of the elements out.
  std::optional<CGRect> focusedFrame();
  /// The focused element's view, or null.
  std::shared_ptr<UIView> focusedView();

  /// The next or previous element; from no focus, the first or the last. At either end focus stays, or
  /// with FocusEnds::Wrap goes to the other end. The element newly focused is scrolled into sight.
  /// Answer whether focus moved. A screen change not yet taken in is taken in first.
  bool focusNext(FocusEnds ends = FocusEnds::Stop);
  /// As focusNext(), backwards.
  bool focusPrevious(FocusEnds ends = FocusEnds::Stop);
  /// Focuses the element of elements() that `view` is (with `row`, the element of that row whose view
  /// is `view`, its container's for a row not made yet), bringing it into sight. A screen change not yet
  /// taken in is taken in first. Answers whether it found the element.
  bool focus(const std::shared_ptr<UIView>& view, std::optional<std::size_t> row = std::nullopt);
  /// Scrolls the focused element into sight and taps its activation point through the window, then
  /// takes in the screen change the tap posted, if any. Answers false without focus.
  bool activate();
  /// The escape gesture from the focused element (UIWindow::performEscape), then takes in
  /// the screen change it posted, if any. Answers whether anything handled it.
  bool escape();

  /// The announcements queued since the last call, oldest first.
  std::vector<std::string> takeAnnouncements();

  /// A new screen: at the start of the next run-loop turn focus goes to `element`, or the first
  /// element when it is null or cannot be reached.
  void screenChanged(const std::shared_ptr<UIView>& element);
  /// Queues `text` to be spoken (takeAnnouncements()).
  void announce(std::string text);

 private:
  friend std::shared_ptr<UIView> runningReaderFocus();
  void accessibilityNotification(const AccessibilityNotification& notification) override;
  /// Tells the observers where this reader's focus is.
  void postFocus(const std::shared_ptr<UIView>& view);
  /// Takes in a screen change posted earlier: lays the screen out, focuses the element it named or else
  /// the first one, and brings the focus into sight. Answers the elements it found while they still
  /// stand, that is unless bringing the focus into sight scrolled.
  std::optional<std::vector<AccessibilityElement>> settleFocus();
  /// The elements once any screen change is taken in, found once.
  std::vector<AccessibilityElement> settledElements();
  /// The window laid out and its elements in reading order, with rows not made in `detail`: only placed
  /// is all that moving focus reads.
  std::vector<AccessibilityElement> elementsWith(RowDetail detail);
  std::vector<AccessibilityElement> placedElements() { return elementsWith(RowDetail::Placed); }
  std::optional<std::size_t> indexOf(const std::vector<AccessibilityElement>& elements) const;
  bool moveFocus(int step, FocusEnds ends);
  /// Focuses the element, first making the view of a row that has none; answers the focused view. The
  /// move is posted when the view changed, or `always`.
  std::shared_ptr<UIView> focusOn(const AccessibilityElement& element, bool always = false);

  std::shared_ptr<UIWindow> window_;
  std::weak_ptr<UIView> focused_;
  /// The focused element's row in a container of rows: focus stays on the row when its view goes.
  std::weak_ptr<UIView> focusedContainer_;
  std::optional<std::size_t> focusedRow_;
  /// The element a screen change not yet taken in named.
  std::weak_ptr<UIView> pendingFocus_;
  bool screenChangePending_ = false;
  std::vector<std::string> announcements_;
  bool running_ = false;
  /// Lets a posted settlement find out whether the reader is still there.
  std::shared_ptr<ScreenReader*> alive_ = std::make_shared<ScreenReader*>(this);
};

}  // namespace DIZivadoVevadiro::platform
