#include "platform/ui/UIAccessibility.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

#include "platform/foundation/Diagnostics.h"
#include "platform/foundation/Leak.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/AccessibilityFocus.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UserSettings.h"

namespace DIZivadoVevadiro::platform {

// ---- Properties of views and their defaults ----

namespace {

bool hasText(const std::optional<std::string>& text) {
  return text && !text->empty();
}

std::optional<std::string> nonEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

bool UIView::isAccessibilityElement() const {
  if (!onMainThread("UIView::isAccessibilityElement")) return false;
  return accessibility_.element.value_or(false);
}

void UIView::setIsAccessibilityElement(bool element) {
  if (!onMainThread("UIView::setIsAccessibilityElement")) return;
  accessibility_.element = element;
}

namespace {

// What a presenter shows of `view` changed.
void postValueChanged(UIView& view) {
  // Views still being made (no owner yet) are in no window, so no one shows them.
  auto element = view.weak_from_this().lock();
  if (!element) return;
  postAccessibilityNotification({.kind = UIAccessibilityNotifications::ValueChanged,
                                 .element = std::move(element),
                                 .text = {},
                                 .reader = nullptr});
}

}  // namespace

std::optional<std::string> UIView::accessibilityLabel() const {
  if (!onMainThread("UIView::accessibilityLabel")) return {};
  return accessibility_.label;
}

void UIView::setAccessibilityLabel(std::optional<std::string> label) {
  if (!onMainThread("UIView::setAccessibilityLabel")) return;
  accessibility_.label = std::move(label);
  postValueChanged(*this);
}

std::optional<std::string> UIView::accessibilityValue() const {
  if (!onMainThread("UIView::accessibilityValue")) return {};
  return accessibility_.value;
}

void UIView::setAccessibilityValue(std::optional<std::string> value) {
  if (!onMainThread("UIView::setAccessibilityValue")) return;
  accessibility_.value = std::move(value);
  postValueChanged(*this);
}

std::optional<std::string> UIView::accessibilityHint() const {
  if (!onMainThread("UIView::accessibilityHint")) return {};
  return accessibility_.hint;
}

void UIView::setAccessibilityHint(std::optional<std::string> hint) {
  if (!onMainThread("UIView::setAccessibilityHint")) return;
  accessibility_.hint = std::move(hint);
}

UIAccessibilityTraits UIView::accessibilityTraits() const {
  if (!onMainThread("UIView::accessibilityTraits")) return {};
  return accessibility_.traits.value_or(UIAccessibilityTraitNone);
}

void UIView::setAccessibilityTraits(UIAccessibilityTraits traits) {
  if (!onMainThread("UIView::setAccessibilityTraits")) return;
  accessibility_.traits = traits;
  postValueChanged(*this);
}

bool UILabel::isAccessibilityElement() const {
  if (!onMainThread("UILabel::isAccessibilityElement")) return false;
  return accessibilityElementSetting().value_or(!displayedText().empty());
}

std::optional<std::string> UILabel::accessibilityLabel() const {
  if (!onMainThread("UILabel::accessibilityLabel")) return {};
  if (auto label = UIView::accessibilityLabel()) return label;
  return nonEmpty(displayedText());
}

UIAccessibilityTraits UILabel::accessibilityTraits() const {
  if (!onMainThread("UILabel::accessibilityTraits")) return {};
  return accessibilityTraitsSetting().value_or(UIAccessibilityTraitStaticText);
}

bool UIImageView::isAccessibilityElement() const {
  if (!onMainThread("UIImageView::isAccessibilityElement")) return false;
  return accessibilityElementSetting().value_or(hasText(UIView::accessibilityLabel()));
}

UIAccessibilityTraits UIImageView::accessibilityTraits() const {
  if (!onMainThread("UIImageView::accessibilityTraits")) return {};
  return accessibilityTraitsSetting().value_or(UIAccessibilityTraitImage);
}

// The enabled state is the control's, whatever traits were given.
UIAccessibilityTraits UIControl::accessibilityTraits() const {
  if (!onMainThread("UIControl::accessibilityTraits")) return {};
  const UIAccessibilityTraits traits = UIView::accessibilityTraits();
  return isEnabled() ? traits : traits | UIAccessibilityTraitNotEnabled;
}

bool UIButton::isAccessibilityElement() const {
  if (!onMainThread("UIButton::isAccessibilityElement")) return false;
  return accessibilityElementSetting().value_or(true);
}

std::optional<std::string> UIButton::accessibilityLabel() const {
  if (!onMainThread("UIButton::accessibilityLabel")) return {};
  if (auto label = UIView::accessibilityLabel()) return label;
  if (auto title = titleForState(UIControlState::Normal); hasText(title)) return title;
  if (auto image = imageForState(UIControlState::Normal)) return image->accessibilityLabel();
  return std::nullopt;
}

UIAccessibilityTraits UIButton::accessibilityTraits() const {
  if (!onMainThread("UIButton::accessibilityTraits")) return {};
  const UIAccessibilityTraits traits = UIControl::accessibilityTraits();
  return accessibilityTraitsSetting() ? traits : traits | UIAccessibilityTraitButton;
}

CGRect UIView::accessibilityFrame() const {
  if (!onMainThread("UIView::accessibilityFrame")) return {};
  if (accessibility_.frame) return *accessibility_.frame;
  return convertRect(bounds(), nullptr);
}

void UIView::setAccessibilityFrame(std::optional<CGRect> frame) {
  if (!onMainThread("UIView::setAccessibilityFrame")) return;
  accessibility_.frame = frame;
}

CGPoint UIView::accessibilityActivationPoint() const {
  if (!onMainThread("UIView::accessibilityActivationPoint")) return {};
  if (accessibility_.activationPoint) return *accessibility_.activationPoint;
  const CGRect frame = accessibilityFrame();
  return {frame.midX(), frame.midY()};
}

void UIView::setAccessibilityActivationPoint(std::optional<CGPoint> point) {
  if (!onMainThread("UIView::setAccessibilityActivationPoint")) return;
  accessibility_.activationPoint = point;
}

std::optional<CGPoint> accessibilityTapPoint(const UIView& view) {
  if (!onMainThread("accessibilityTapPoint")) return std::nullopt;
  const auto window = view.window();
  if (!window) return std::nullopt;
  // What takes the tap: the view's control, or else the view; a point reaches it when the window's hit
  // test, which knows every view's own idea of its touch area, says so.
  const auto self = std::const_pointer_cast<UIView>(view.shared_from_this());
  const auto control = nearestView<UIControl>(self);
  const auto reaches = [&](CGPoint point) {
    const auto hit = window->hitTest(point, nullptr);
    if (control) return nearestView<UIControl>(hit) == control;
    for (auto v = hit; v; v = v->superview())
      if (v == self) return true;
    return false;
  };
  if (const CGPoint point = view.accessibilityActivationPoint(); reaches(point)) return point;
  // Else a point of the part in sight: inside the bounds of every view above what takes the tap, and
  // on the view itself where it shows there.
  const UIView& target = control ? *control : view;
  CGRect shown = target.convertRect(target.bounds(), nullptr);
  for (auto ancestor = target.superview(); ancestor && !shown.isEmpty(); ancestor = ancestor->superview())
    shown = CGRectIntersection(shown, ancestor->convertRect(ancestor->bounds(), nullptr));
  if (shown.isEmpty()) return std::nullopt;
  if (const CGRect own = CGRectIntersection(shown, view.convertRect(view.bounds(), nullptr)); !own.isEmpty())
    shown = own;
  for (const double y : {0.5, 0.25, 0.75, 0.1, 0.9})
    for (const double x : {0.5, 0.25, 0.75, 0.1, 0.9})
      if (const CGPoint point{shown.minX() + shown.width() * x, shown.minY() + shown.height() * y};
          reaches(point))
        return point;
  return CGPoint{shown.midX(), shown.midY()};
}

std::vector<std::string> accessibilityTraitNames(UIAccessibilityTraits traits) {
  static constexpr std::pair<UIAccessibilityTraits, const char*> kNames[] = {
      {UIAccessibilityTraitButton, "button"},         {UIAccessibilityTraitHeader, "header"},
      {UIAccessibilityTraitStaticText, "staticText"}, {UIAccessibilityTraitImage, "image"},
      {UIAccessibilityTraitSelected, "selected"},     {UIAccessibilityTraitNotEnabled, "notEnabled"},
  };
  std::vector<std::string> names;
  // Names come out in the table's order, whatever order the traits were combined in. A trait
  // missing from the table is left out silently, so a new trait needs a row here.
  for (const auto& [trait, name] : kNames)
    if (traits & trait) names.emplace_back(name);
  return names;
}

// ---- Elements in reading order ----

namespace {

// Elements that are read together: one element, or the elements of a container with an explicit order.
struct ReadingUnit {
  CGRect frame;
  std::vector<AccessibilityElement> elements;
};

bool reachable(const UIView& view) {
  // Looks at this view alone. Hidden ancestors are covered because the walk comes down from the
  // root and stops at the first unreachable view.
  return !view.isHidden() && view.alpha() >= 0.01 && !view.accessibilityElementsHidden();
}

// `view` or the nearest view above it that is a selection group, or none.
std::shared_ptr<UIView> selectionGroupFrom(std::shared_ptr<UIView> view) {
  for (; view; view = view->superview())
    if (view->accessibilityIsSelectionGroup()) return view;
  return nullptr;
}

AccessibilityElement describe(const UIView& view) {
  AccessibilityElement element;
  // The view must already be owned by a shared_ptr, or shared_from_this throws. The cast is needed
  // because callers act on the element's view, by scrolling to it for instance.
  element.view = std::const_pointer_cast<UIView>(view.shared_from_this());
  element.label = view.accessibilityLabel();
  element.value = view.accessibilityValue();
  element.hint = view.accessibilityHint();
  element.traits = view.accessibilityTraits();
  element.frame = view.accessibilityFrame();
  // The search starts above the view, so a view that is itself a selection group is not reported
  // as a member of its own group.
  element.selectionGroup = selectionGroupFrom(view.superview());
  return element;
}

void collect(const UIView& view, UIUserInterfaceLayoutDirection direction, RowDetail detail,
             std::vector<ReadingUnit>& units);

// Rows top to bottom; a unit whose vertical centre lies within a row's first unit joins that row.
// Within a row, leading to trailing.
void sortIntoReadingOrder(std::vector<ReadingUnit>& units, UIUserInterfaceLayoutDirection direction) {
  // Rows are cut from neighbours in this order, so sorting by top edge must come first. Being
  // stable, it leaves units with equal tops in the order the tree gave them.
  std::stable_sort(units.begin(), units.end(), [](const ReadingUnit& a, const ReadingUnit& b) {
    return a.frame.minY() < b.frame.minY();
  });
  const bool rightToLeft = direction == UIUserInterfaceLayoutDirection::RightToLeft;
  const auto leadingFirst = [rightToLeft](const ReadingUnit& a, const ReadingUnit& b) {
    // The leading edge is the right one in right-to-left layouts, so there the largest right edge
    // comes first.
    return rightToLeft ? a.frame.maxX() > b.frame.maxX() : a.frame.minX() < b.frame.minX();
  };
  for (auto row = units.begin(); row != units.end();) {
    // Each unit is tested against the row's first unit, not against the row as it grows, so a
    // staircase of overlapping units does not merge into one row. With a first unit spanning 0 to
    // 40, one spanning 10 to 50 has its centre at 30 and joins; one spanning 30 to 70 has its
    // centre at 50 and starts the next row.
    const CGRect first = row->frame;
    auto end = std::next(row);
    while (end != units.end() && end->frame.midY() < first.maxY()) ++end;
    std::stable_sort(row, end, leadingFirst);
    row = end;
  }
}

std::vector<AccessibilityElement> flatten(std::vector<ReadingUnit> units) {
  std::vector<AccessibilityElement> elements;
  for (auto& unit : units)
    for (auto& element : unit.elements) elements.push_back(std::move(element));
  return elements;
}

// The listed views that lie inside the container, each read in turn.
ReadingUnit explicitUnit(const UIView& container, const std::vector<std::weak_ptr<UIView>>& order,
                         UIUserInterfaceLayoutDirection direction, RowDetail detail) {
  ReadingUnit unit;
  for (const auto& weak : order) {
    auto view = weak.lock();
    // Requiring a strict descendant also keeps the recursion finite: a container that listed
    // itself would be read forever. Views that are gone are skipped, and a view listed twice is
    // read twice.
    if (!view || view.get() == &container || !view->isDescendantOfView(container)) continue;
    for (auto& element : accessibilityElementsInReadingOrder(*view, direction, detail)) {
      unit.frame = CGRectUnion(unit.frame, element.frame);
      unit.elements.push_back(std::move(element));
    }
  }
  return unit;
}

// Every row of the container in its order, made or not.
ReadingUnit rowsUnit(const UIView& view, const AccessibilityRowContainer& rows,
                     UIUserInterfaceLayoutDirection direction, RowDetail detail) {
  ReadingUnit unit;
  const auto container = std::const_pointer_cast<UIView>(view.shared_from_this());
  // Rows not made yet are chosen among as their views would be, inside the container.
  const auto group = selectionGroupFrom(container);
  const std::size_t count = rows.accessibilityRowCount();
  if (detail != RowDetail::Runs) unit.elements.reserve(count);
  for (std::size_t i = 0; i < count;) {
    const std::size_t at = unit.elements.size();
    std::size_t end = i + 1;
    std::optional<CGRect> runEnd;
    if (const auto made = rows.accessibilityRowView(i)) {
      for (auto& element : accessibilityElementsInReadingOrder(*made, direction, detail)) {
        element.row = i;
        unit.elements.push_back(std::move(element));
      }
    } else {
      while (end < count && !rows.accessibilityRowView(end)) ++end;
      if (detail == RowDetail::Runs) {
        rows.appendAccessibilityRowPlaceholders(i, i + 1, unit.elements, RowDetail::Placed);
        // The run's extent, for the reading order of what lies beside the container.
        std::vector<AccessibilityElement> lastRow;
        if (end - i > 1) rows.appendAccessibilityRowPlaceholders(end - 1, end, lastRow, RowDetail::Placed);
        if (!lastRow.empty()) runEnd = lastRow.front().frame;
        if (unit.elements.size() > at) unit.elements[at].rowRun = end - i;
      } else {
        rows.appendAccessibilityRowPlaceholders(i, end, unit.elements, detail);
      }
      for (std::size_t e = at, row = i; e < unit.elements.size(); ++e, ++row) {
        unit.elements[e].row = row;
        unit.elements[e].selectionGroup = group;
      }
    }
    for (std::size_t e = at; e < unit.elements.size(); ++e) {
      auto& element = unit.elements[e];
      element.container = container;
      unit.frame = e == 0 ? element.frame : CGRectUnion(unit.frame, element.frame);
    }
    if (runEnd) unit.frame = CGRectUnion(unit.frame, *runEnd);
    i = end;
  }
  return unit;
}

// The last modal child that can be reached, which hides its siblings.
const UIView* modalChild(const UIView& view) {
  const auto& children = view.subviews();
  for (auto child = children.rbegin(); child != children.rend(); ++child)
    if ((*child)->accessibilityViewIsModal() && reachable(**child)) return child->get();
  return nullptr;
}

void collect(const UIView& view, UIUserInterfaceLayoutDirection direction, RowDetail detail,
             std::vector<ReadingUnit>& units) {
  if (!reachable(view)) return;
  // The first case that fits decides. An element is a leaf, so its subviews are not read
  // separately; an explicit order, even an empty one, or a row container comes before any modal
  // child.
  if (view.isAccessibilityElement()) {
    auto element = describe(view);
    units.push_back({element.frame, {std::move(element)}});
    return;
  }
  if (const auto& order = view.accessibilityElements()) {
    auto unit = explicitUnit(view, *order, direction, detail);
    if (!unit.elements.empty()) units.push_back(std::move(unit));
    return;
  }
  if (const auto* rows = dynamic_cast<const AccessibilityRowContainer*>(&view)) {
    auto unit = rowsUnit(view, *rows, direction, detail);
    if (!unit.elements.empty()) units.push_back(std::move(unit));
    return;
  }
  if (const UIView* modal = modalChild(view)) {
    collect(*modal, direction, detail, units);
    return;
  }
  // What a scroll view holds is read together, where the scroll view stands, however far it is
  // scrolled: content moved above or below it does not mix with what lies around it.
  if (dynamic_cast<const UIScrollView*>(&view)) {
    std::vector<ReadingUnit> inside;
    for (const auto& child : view.subviews()) collect(*child, direction, detail, inside);
    // The contents are put in order here because the outer sort moves the unit only as a whole and
    // does not look inside it.
    sortIntoReadingOrder(inside, direction);
    auto elements = flatten(std::move(inside));
    if (!elements.empty()) units.push_back({view.convertRect(view.bounds(), nullptr), std::move(elements)});
    return;
  }
  for (const auto& child : view.subviews()) collect(*child, direction, detail, units);
}

// Whether collect, started at path[at], would list path.back(): the same rules, followed only down the
// path from the window to the view.
bool readsAsElement(const std::vector<const UIView*>& path, std::size_t at) {
  const UIView& view = *path[at];
  if (!reachable(view)) return false;
  // An element hides everything below it, so it counts only when it is the end of the path, the
  // view being asked about.
  if (view.isAccessibilityElement()) return at + 1 == path.size();
  if (at + 1 == path.size()) return false;
  if (const auto& order = view.accessibilityElements()) {
    for (const auto& weak : order.value()) {
      // Jumps straight to the listed view's place on the path. The views in between are not
      // checked, just as explicitUnit starts afresh at each listed view. A listed view that is off
      // the path cannot lead to the target.
      const auto listed = std::find(path.begin() + at + 1, path.end(), weak.lock().get());
      if (listed != path.end() && readsAsElement(path, listed - path.begin())) return true;
    }
    return false;
  }
  // A modal child shuts out its siblings, so the path must go through it. The step to the next
  // view exists because the end of the path has returned above.
  if (const UIView* modal = modalChild(view); modal && modal != path[at + 1]) return false;
  return readsAsElement(path, at + 1);
}

// The modal view collect would descend into first, found by the same rules.
const UIView* findModal(const UIView& view) {
  // Stops where the tree walk would not look for a modal child: at unreachable views, at elements
  // and at explicit orders. The outermost modal view is returned, not one nested inside it.
  if (!reachable(view) || view.isAccessibilityElement() || view.accessibilityElements()) return nullptr;
  if (const UIView* modal = modalChild(view)) return modal;
  for (const auto& child : view.subviews())
    if (const UIView* modal = findModal(*child)) return modal;
  return nullptr;
}

}  // namespace

std::shared_ptr<UIView> accessibilityModalView(const UIView& root) {
  if (!onMainThread("accessibilityModalView")) return nullptr;
  const UIView* modal = findModal(root);
  return modal ? std::const_pointer_cast<UIView>(modal->shared_from_this()) : nullptr;
}

std::vector<AccessibilityElement> accessibilityElementsInReadingOrder(
    const UIView& root, UIUserInterfaceLayoutDirection direction, RowDetail rows) {
  if (!onMainThread("accessibilityElementsInReadingOrder")) return {};
  std::vector<ReadingUnit> units;
  collect(root, direction, rows, units);
  sortIntoReadingOrder(units, direction);
  return flatten(std::move(units));
}

// ---- Notifications ----

namespace {

// Each observer with the number of its joining, so that one let go and another that happens to take its
// address while a notification is delivered are told apart.
struct Joined {
  AccessibilityObserver* observer;
  std::uint64_t number;
  bool operator==(const Joined&) const = default;
};

std::vector<Joined>& observers() {
  // Never destroyed, as the readers below: an observer in a global leaves it at exit.
  static std::vector<Joined>* const list = new std::vector<Joined>();
  return *list;
}

// What the rest of the process reaches of a running reader: the observer registered and the entry in
// the running list. It lives apart from the reader so that a reader destroyed on the wrong thread, which
// may not touch the lists, leaves only this behind: still registered, never freed, and silent.
struct ReaderPresence final : AccessibilityObserver {
  ReaderPresence(std::shared_ptr<ScreenReader*> alive, AccessibilityObserver* target)
      : token(std::move(alive)), observer(target) {}
  // Null once the reader was destroyed where it could not leave.
  ScreenReader* reader() const { return std::atomic_ref(*token).load(std::memory_order_acquire); }
  void accessibilityNotification(const AccessibilityNotification& notification) override {
    if (reader()) observer->accessibilityNotification(notification);
  }
  std::shared_ptr<ScreenReader*> token;
  AccessibilityObserver* observer;
};

// Running readers, the latest last.
std::vector<ReaderPresence*>& runningReaders() {
  // Never destroyed: a reader in a global leaves it at exit.
  static std::vector<ReaderPresence*>* const readers = new std::vector<ReaderPresence*>();
  return *readers;
}

ScreenReader* runningReader() {
  auto& readers = runningReaders();
  for (auto at = readers.rbegin(); at != readers.rend(); ++at)
    if (auto* reader = (*at)->reader()) return reader;
  return nullptr;
}

}  // namespace

void addAccessibilityObserver(AccessibilityObserver* observer) {
  if (!onMainThread("addAccessibilityObserver")) return;
  static std::uint64_t joined = 0;
  auto& list = observers();
  // Joining twice has no effect: the observer keeps its first number and is told once per
  // notification.
  if (!observer ||
      std::any_of(list.begin(), list.end(), [&](const Joined& j) { return j.observer == observer; }))
    return;
  list.push_back({observer, ++joined});
}

void removeAccessibilityObserver(AccessibilityObserver* observer) {
  if (!onMainThread("removeAccessibilityObserver")) return;
  auto& list = observers();
  list.erase(
      std::remove_if(list.begin(), list.end(), [&](const Joined& j) { return j.observer == observer; }),
      list.end());
}

void postAccessibilityNotification(const AccessibilityNotification& notification) {
  if (!onMainThread("postAccessibilityNotification")) return;
  // An observer may add or remove observers, itself included, while it is told; those that join are
  // told from the next notification on.
  const auto snapshot = observers();
  for (const Joined& joined : snapshot) {
    // The list is read again before each call, since the observer just told may have removed
    // another, perhaps destroying it. Only the stored pointer and number are compared, so a
    // removed observer is not touched. One that leaves and rejoins during delivery has a new
    // number and waits for the next notification.
    const auto& now = observers();
    if (std::find(now.begin(), now.end(), joined) != now.end())
      joined.observer->accessibilityNotification(notification);
  }
}

void UIAccessibilityPostNotification(UIAccessibilityNotifications notification,
                                     const std::shared_ptr<UIView>& element) {
  postAccessibilityNotification({.kind = notification, .element = element, .text = {}, .reader = nullptr});
}

void UIAccessibilityPostNotification(UIAccessibilityNotifications notification, const std::string& text) {
  // Only an announcement carries text; the other notifications name no element then.
  if (notification == UIAccessibilityNotifications::Announcement) {
    postAccessibilityNotification(
        {.kind = notification, .element = nullptr, .text = text, .reader = nullptr});
  } else {
    postAccessibilityNotification({.kind = notification, .element = nullptr, .text = {}, .reader = nullptr});
  }
}

bool UIAccessibilityIsVoiceOverRunning() {
  if (!onMainThread("UIAccessibilityIsVoiceOverRunning")) return false;
  return runningReader() != nullptr || currentUserSettings().screenReaderRunning;
}

std::shared_ptr<UIView> runningReaderFocus() {
  if (!onMainThread("runningReaderFocus")) return nullptr;
  auto* reader = runningReader();
  return reader ? reader->focused_.lock() : nullptr;
}

// ---- The screen reader ----

ScreenReader::ScreenReader(std::shared_ptr<UIWindow> window) : window_(std::move(window)) {
  // Made on another thread, a reader never runs: nothing posted reaches it and its calls are refused.
  if (!onMainThread("ScreenReader")) return;
  running_ = true;
  auto* presence = new ReaderPresence(alive_, this);
  runningReaders().push_back(presence);
  addAccessibilityObserver(presence);
}

ScreenReader::~ScreenReader() {
  if (!running_) return;
  if (!onMainThread("ScreenReader::~ScreenReader")) {
    // The lists belong to the main thread: the presence stays in them, and from now on is silent.
    std::atomic_ref(*alive_).store(nullptr, std::memory_order_release);
    // Nor may the window go here, were this its last owner.
    leakOnPurpose(new std::shared_ptr<UIWindow>(std::move(window_)));
    return;
  }
  auto& readers = runningReaders();
  auto found = std::find_if(readers.begin(), readers.end(),
                            [this](const ReaderPresence* p) { return p->token == alive_; });
  if (found == readers.end()) return;
  auto* presence = *found;
  readers.erase(found);
  removeAccessibilityObserver(presence);
  delete presence;
}

void ScreenReader::accessibilityNotification(const AccessibilityNotification& notification) {
  // All running readers are observers and hear each notification, so those not in charge must
  // ignore it here.
  if (runningReader() != this) return;
  switch (notification.kind) {
    case UIAccessibilityNotifications::ScreenChanged:
      screenChanged(notification.element);
      break;
    case UIAccessibilityNotifications::LayoutChanged:
      // Without an element, a layout change leaves focus where it is; the next query lays the
      // window out again and sees the new positions.
      if (notification.element) screenChanged(notification.element);
      break;
    case UIAccessibilityNotifications::Announcement:
      announce(notification.text);
      break;
    // Focus moves are posted by readers themselves, so acting on them would feed back. Changed
    // values need no work because elements are described afresh when asked for.
    case UIAccessibilityNotifications::FocusMoved:
    case UIAccessibilityNotifications::ValueChanged:
      break;
  }
}

void ScreenReader::postFocus(const std::shared_ptr<UIView>& view) {
  // Names this reader as the sender. A null view tells observers that nothing has focus now.
  postAccessibilityNotification(
      {.kind = UIAccessibilityNotifications::FocusMoved, .element = view, .text = {}, .reader = this});
}

const std::shared_ptr<UIWindow>& ScreenReader::window() const {
  static const std::shared_ptr<UIWindow> none;
  if (!onMainThread("ScreenReader::window")) return none;
  return window_;
}

std::vector<AccessibilityElement> ScreenReader::elements() {
  if (!onMainThread("ScreenReader::elements")) return {};
  return elementsWith(RowDetail::Described);
}

std::vector<AccessibilityElement> ScreenReader::elementsWith(RowDetail detail) {
  if (!window_) return {};
  // Frames are read from the views as they stand, so pending layout has to be done first.
  window_->layoutIfNeeded();
  return accessibilityElementsInReadingOrder(*window_, window_->layoutDirection(), detail);
}

std::optional<std::size_t> ScreenReader::indexOf(const std::vector<AccessibilityElement>& elements) const {
  if (const auto focused = focused_.lock()) {
    for (std::size_t i = 0; i < elements.size(); ++i)
      if (elements[i].view == focused && !elements[i].isPlaceholder()) return i;
  }
  // A row whose view went as the list scrolled keeps the focus.
  const auto container = focusedContainer_.lock();
  // Both parts are needed, since a row number means nothing without its list. The match may be a
  // placeholder or, once the row is made again, the first of its elements.
  if (!container || !focusedRow_) return std::nullopt;
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (elements[i].container == container && elements[i].row == focusedRow_) return i;
  return std::nullopt;
}

std::shared_ptr<UIView> ScreenReader::focusOn(const AccessibilityElement& element, bool always) {
  // Holding the old view keeps it alive while rows are made and dropped below, so a new view
  // cannot take its address and pass for unchanged.
  const auto before = focused_.lock();
  // Recorded even if no view can be had for the row, so indexOf can still find the place to go on
  // from.
  focusedContainer_ = element.container;
  focusedRow_ = element.row;
  std::shared_ptr<UIView> view = element.view;
  if (element.isPlaceholder()) {
    auto* rows = dynamic_cast<AccessibilityRowContainer*>(element.container.get());
    // A placeholder has no row view to focus yet: the container is asked to make the row and bring
    // it into sight, and the first element in reading order inside it takes the focus. If there is
    // none, the focused view is empty and null is returned.
    const auto made = rows ? rows->bringAccessibilityRowIntoSight(*element.row) : nullptr;
    view.reset();
    if (made) {
      const auto inside = accessibilityElementsInReadingOrder(*made, window_->layoutDirection());
      if (!inside.empty()) view = inside.front().view;
    }
  } else if (view) {
    scrollIntoSight(*view);
  }
  focused_ = view;
  if (always || view != before) postFocus(view);
  return view;
}

std::optional<std::vector<AccessibilityElement>> ScreenReader::settleFocus() {
  // The result is a list the caller may reuse. It is absent when no change was pending, or when
  // settling scrolled something and made the list out of date.
  if (!screenChangePending_) return std::nullopt;
  // Cleared before any work, so that a screen change posted by an observer during settling is
  // noted as a new one instead of being lost.
  screenChangePending_ = false;
  focused_ = std::exchange(pendingFocus_, {});
  // The remembered row belongs to the old screen. Left in place, it would let indexOf fall back to
  // it when the requested element is not found.
  focusedContainer_.reset();
  focusedRow_.reset();
  auto found = placedElements();
  if (const auto at = indexOf(found)) {
    focusedContainer_ = found[*at].container;
    focusedRow_ = found[*at].row;
  } else {
    // No element was requested, or the one requested is not on the screen: focus goes to the first
    // element, or to nothing on an empty screen.
    focused_.reset();
    if (!found.empty() && found.front().isPlaceholder()) {
      // Told even when focus stays where it was: the screen around it is new.
      focusOn(found.front(), true);
      return std::nullopt;
    }
    if (!found.empty()) {
      focused_ = found.front().view;
      focusedContainer_ = found.front().container;
      focusedRow_ = found.front().row;
    }
  }
  const auto view = focused_.lock();
  postFocus(view);
  // Scrolling moves frames and may change which rows are made, so the list built above no longer
  // holds and the caller must build another.
  if (view && scrollIntoSight(*view)) return std::nullopt;
  return found;
}

std::vector<AccessibilityElement> ScreenReader::settledElements() {
  // Uses the list settling has just built, if it still holds, which saves a second walk of the
  // tree.
  if (auto found = settleFocus()) return std::move(*found);
  return placedElements();
}

std::optional<std::size_t> ScreenReader::focusedIndex() {
  if (!onMainThread("ScreenReader::focusedIndex")) return std::nullopt;
  return indexOf(placedElements());
}

std::optional<CGRect> ScreenReader::focusedFrame() {
  if (!onMainThread("ScreenReader::focusedFrame")) return std::nullopt;
  // Asked at every frame a window draws: read at the cost of the rows made, not of the whole list.
  const auto found = elementsWith(RowDetail::Runs);
  if (const auto focused = focused_.lock()) {
    for (const auto& element : found)
      if (element.view == focused && !element.isPlaceholder()) return element.frame;
  }
  const auto container = focusedContainer_.lock();
  if (!container || !focusedRow_) return std::nullopt;
  const std::size_t row = *focusedRow_;
  for (const auto& element : found) {
    if (element.container != container || !element.row) continue;
    if (!element.isPlaceholder()) {
      if (*element.row == row) return element.frame;
      continue;
    }
    if (row < *element.row || row >= *element.row + element.rowRun) continue;
    if (row == *element.row) return element.frame;
    const auto* rows = dynamic_cast<const AccessibilityRowContainer*>(container.get());
    std::vector<AccessibilityElement> placed;
    if (rows) rows->appendAccessibilityRowPlaceholders(row, row + 1, placed, RowDetail::Placed);
    return placed.empty() ? std::nullopt : std::optional(placed.front().frame);
  }
  return std::nullopt;
}

std::shared_ptr<UIView> ScreenReader::focusedView() {
  if (!onMainThread("ScreenReader::focusedView")) return nullptr;
  auto focused = focused_.lock();
  if (!focused || !window_) return nullptr;
  window_->layoutIfNeeded();
  std::vector<const UIView*> path;
  // Checks only the chain from the view up to its root, which avoids building the full element
  // list. The chain holds at least the focused view, so taking its last entry is valid.
  for (const UIView* view = focused.get(); view; view = view->superview().get()) path.push_back(view);
  if (path.back() != window_.get()) return nullptr;
  std::reverse(path.begin(), path.end());
  return readsAsElement(path, 0) ? focused : nullptr;
}

bool ScreenReader::moveFocus(int step, FocusEnds ends) {
  // A swipe acts on the screen as it is now, changed or not.
  const auto found = settledElements();
  if (found.empty()) return false;
  const auto current = indexOf(found);
  std::size_t next = 0;
  if (!current) {
    next = step > 0 ? 0 : found.size() - 1;
  } else if (step > 0) {
    if (*current + 1 >= found.size() && ends == FocusEnds::Stop) return false;
    next = *current + 1 >= found.size() ? 0 : *current + 1;
  } else {
    if (*current == 0 && ends == FocusEnds::Stop) return false;
    next = *current == 0 ? found.size() - 1 : *current - 1;
  }
  // Round and back to where it was: only one element.
  if (current && next == *current) return false;
  focusOn(found[next]);
  return true;
}

bool ScreenReader::focus(const std::shared_ptr<UIView>& view, std::optional<std::size_t> row) {
  if (!onMainThread("ScreenReader::focus")) return false;
  if (!view) return false;
  const auto found = settledElements();
  const auto element = std::find_if(found.begin(), found.end(), [&](const auto& e) {
    // With a row number, a placeholder for that row can match too and is then made; without one,
    // placeholders are passed over.
    return e.view == view && (row ? e.row == row : !e.isPlaceholder());
  });
  if (element == found.end()) return false;
  focusOn(*element);
  return true;
}

bool ScreenReader::focusNext(FocusEnds ends) {
  if (!onMainThread("ScreenReader::focusNext")) return false;
  return moveFocus(1, ends);
}

bool ScreenReader::focusPrevious(FocusEnds ends) {
  if (!onMainThread("ScreenReader::focusPrevious")) return false;
  return moveFocus(-1, ends);
}

bool ScreenReader::activate() {
  if (!onMainThread("ScreenReader::activate")) return false;
  const auto found = settledElements();
  const auto index = indexOf(found);
  if (!index) return false;
  // A tap reaches only what is in sight, and only at a point of it that shows.
  const auto view = focusOn(found[*index]);
  if (!view) return false;
  window_->layoutIfNeeded();
  const auto point = accessibilityTapPoint(*view);
  if (!point) return false;
  window_->sendTap(*point);
  // The screen the tap changed is taken in before the activation ends.
  settleFocus();
  return true;
}

bool ScreenReader::escape() {
  if (!onMainThread("ScreenReader::escape")) return false;
  if (!window_) return false;
  // Settled first so the escape starts from an element of the present screen, and again afterwards
  // to take in any screen the escape brought up.
  settleFocus();
  window_->layoutIfNeeded();
  const bool done = window_->performEscape(focused_.lock());
  settleFocus();
  return done;
}

std::vector<std::string> ScreenReader::takeAnnouncements() {
  if (!onMainThread("ScreenReader::takeAnnouncements")) return {};
  // Empties the store as it hands it over, so each announcement is returned once.
  return std::exchange(announcements_, {});
}

// The new screen is taken in at the start of the next run-loop turn, once it can be laid out; until
// then queries answer the focus as it stands.
void ScreenReader::screenChanged(const std::shared_ptr<UIView>& element) {
  if (!onMainThread("ScreenReader::screenChanged")) return;
  pendingFocus_ = element;
  if (screenChangePending_) return;
  screenChangePending_ = true;
  RunLoop::main().post([alive = std::weak_ptr<ScreenReader*>(alive_)] {
    if (auto reader = alive.lock())
      if (auto* live = std::atomic_ref(*reader).load(std::memory_order_acquire)) live->settleFocus();
  });
}

void ScreenReader::announce(std::string text) {
  if (!onMainThread("ScreenReader::announce")) return;
  announcements_.push_back(std::move(text));
}

}  // namespace DIZivadoVevadiro::platform
