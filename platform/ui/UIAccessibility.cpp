#include "platform/ui/UIAccessibility.h"

#include <algorithm>
#include <utility>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"

namespace platform {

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
  return accessibility_.element.value_or(false);
}

void UIView::setIsAccessibilityElement(bool element) {
  accessibility_.element = element;
}

std::optional<std::string> UIView::accessibilityLabel() const {
  return accessibility_.label;
}

void UIView::setAccessibilityLabel(std::optional<std::string> label) {
  accessibility_.label = std::move(label);
}

std::optional<std::string> UIView::accessibilityValue() const {
  return accessibility_.value;
}

void UIView::setAccessibilityValue(std::optional<std::string> value) {
  accessibility_.value = std::move(value);
}

std::optional<std::string> UIView::accessibilityHint() const {
  return accessibility_.hint;
}

void UIView::setAccessibilityHint(std::optional<std::string> hint) {
  accessibility_.hint = std::move(hint);
}

UIAccessibilityTraits UIView::accessibilityTraits() const {
  return accessibility_.traits.value_or(UIAccessibilityTraitNone);
}

void UIView::setAccessibilityTraits(UIAccessibilityTraits traits) {
  accessibility_.traits = traits;
}

bool UILabel::isAccessibilityElement() const {
  return accessibilityElementSetting().value_or(!displayedText().empty());
}

std::optional<std::string> UILabel::accessibilityLabel() const {
  if (auto label = UIView::accessibilityLabel()) return label;
  return nonEmpty(displayedText());
}

UIAccessibilityTraits UILabel::accessibilityTraits() const {
  return accessibilityTraitsSetting().value_or(UIAccessibilityTraitStaticText);
}

bool UIImageView::isAccessibilityElement() const {
  return accessibilityElementSetting().value_or(hasText(UIView::accessibilityLabel()));
}

UIAccessibilityTraits UIImageView::accessibilityTraits() const {
  return accessibilityTraitsSetting().value_or(UIAccessibilityTraitImage);
}

// The enabled state is the control's, whatever traits were given.
UIAccessibilityTraits UIControl::accessibilityTraits() const {
  const UIAccessibilityTraits traits = UIView::accessibilityTraits();
  return isEnabled() ? traits : traits | UIAccessibilityTraitNotEnabled;
}

bool UIButton::isAccessibilityElement() const {
  return accessibilityElementSetting().value_or(true);
}

std::optional<std::string> UIButton::accessibilityLabel() const {
  if (auto label = UIView::accessibilityLabel()) return label;
  if (auto title = titleForState(UIControlState::Normal); hasText(title)) return title;
  if (auto image = imageForState(UIControlState::Normal)) return image->accessibilityLabel();
  return std::nullopt;
}

UIAccessibilityTraits UIButton::accessibilityTraits() const {
  const UIAccessibilityTraits traits = UIControl::accessibilityTraits();
  return accessibilityTraitsSetting() ? traits : traits | UIAccessibilityTraitButton;
}

CGRect UIView::accessibilityFrame() const {
  if (accessibility_.frame) return *accessibility_.frame;
  return convertRect(bounds(), nullptr);
}

void UIView::setAccessibilityFrame(std::optional<CGRect> frame) {
  accessibility_.frame = frame;
}

CGPoint UIView::accessibilityActivationPoint() const {
  if (accessibility_.activationPoint) return *accessibility_.activationPoint;
  const CGRect frame = accessibilityFrame();
  return {frame.midX(), frame.midY()};
}

void UIView::setAccessibilityActivationPoint(std::optional<CGPoint> point) {
  accessibility_.activationPoint = point;
}

std::vector<std::string> accessibilityTraitNames(UIAccessibilityTraits traits) {
  static constexpr std::pair<UIAccessibilityTraits, const char*> kNames[] = {
      {UIAccessibilityTraitButton, "button"},         {UIAccessibilityTraitHeader, "header"},
      {UIAccessibilityTraitStaticText, "staticText"}, {UIAccessibilityTraitImage, "image"},
      {UIAccessibilityTraitSelected, "selected"},     {UIAccessibilityTraitNotEnabled, "notEnabled"},
  };
  std::vector<std::string> names;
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
  return !view.isHidden() && view.alpha() >= 0.01 && !view.accessibilityElementsHidden();
}

AccessibilityElement describe(const UIView& view) {
  AccessibilityElement element;
  element.view = std::const_pointer_cast<UIView>(view.shared_from_this());
  element.label = view.accessibilityLabel();
  element.value = view.accessibilityValue();
  element.hint = view.accessibilityHint();
  element.traits = view.accessibilityTraits();
  element.frame = view.accessibilityFrame();
  return element;
}

void collect(const UIView& view, UIUserInterfaceLayoutDirection direction, std::vector<ReadingUnit>& units);

// Rows top to bottom; a unit whose vertical centre lies within a row's first unit joins that row.
// Within a row, leading to trailing.
void sortIntoReadingOrder(std::vector<ReadingUnit>& units, UIUserInterfaceLayoutDirection direction) {
  std::stable_sort(units.begin(), units.end(), [](const ReadingUnit& a, const ReadingUnit& b) {
    return a.frame.minY() < b.frame.minY();
  });
  const bool rightToLeft = direction == UIUserInterfaceLayoutDirection::RightToLeft;
  const auto leadingFirst = [rightToLeft](const ReadingUnit& a, const ReadingUnit& b) {
    return rightToLeft ? a.frame.maxX() > b.frame.maxX() : a.frame.minX() < b.frame.minX();
  };
  for (auto row = units.begin(); row != units.end();) {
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
                         UIUserInterfaceLayoutDirection direction) {
  ReadingUnit unit;
  for (const auto& weak : order) {
    auto view = weak.lock();
    if (!view || view.get() == &container || !view->isDescendantOfView(container)) continue;
    for (auto& element : accessibilityElementsInReadingOrder(*view, direction)) {
      unit.frame = CGRectUnion(unit.frame, element.frame);
      unit.elements.push_back(std::move(element));
    }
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

void collect(const UIView& view, UIUserInterfaceLayoutDirection direction, std::vector<ReadingUnit>& units) {
  if (!reachable(view)) return;
  if (view.isAccessibilityElement()) {
    auto element = describe(view);
    units.push_back({element.frame, {std::move(element)}});
    return;
  }
  if (const auto& order = view.accessibilityElements()) {
    auto unit = explicitUnit(view, *order, direction);
    if (!unit.elements.empty()) units.push_back(std::move(unit));
    return;
  }
  if (const UIView* modal = modalChild(view)) {
    collect(*modal, direction, units);
    return;
  }
  // What a scroll view holds is read together, where the scroll view stands, however far it is
  // scrolled: content moved above or below it does not mix with what lies around it.
  if (dynamic_cast<const UIScrollView*>(&view)) {
    std::vector<ReadingUnit> inside;
    for (const auto& child : view.subviews()) collect(*child, direction, inside);
    sortIntoReadingOrder(inside, direction);
    auto elements = flatten(std::move(inside));
    if (!elements.empty()) units.push_back({view.convertRect(view.bounds(), nullptr), std::move(elements)});
    return;
  }
  for (const auto& child : view.subviews()) collect(*child, direction, units);
}

// Whether collect, started at path[at], would list path.back(): the same rules, followed only down the
// path from the window to the view.
bool readsAsElement(const std::vector<const UIView*>& path, std::size_t at) {
  const UIView& view = *path[at];
  if (!reachable(view)) return false;
  if (view.isAccessibilityElement()) return at + 1 == path.size();
  if (at + 1 == path.size()) return false;
  if (const auto& order = view.accessibilityElements()) {
    for (const auto& weak : order.value()) {
      const auto listed = std::find(path.begin() + at + 1, path.end(), weak.lock().get());
      if (listed != path.end() && readsAsElement(path, listed - path.begin())) return true;
    }
    return false;
  }
  if (const UIView* modal = modalChild(view); modal && modal != path[at + 1]) return false;
  return readsAsElement(path, at + 1);
}

}  // namespace

std::vector<AccessibilityElement> accessibilityElementsInReadingOrder(
    const UIView& root, UIUserInterfaceLayoutDirection direction) {
  std::vector<ReadingUnit> units;
  collect(root, direction, units);
  sortIntoReadingOrder(units, direction);
  return flatten(std::move(units));
}

// ---- The screen reader ----

namespace {

// Running readers, the latest last.
std::vector<ScreenReader*>& runningReaders() {
  static std::vector<ScreenReader*> readers;
  return readers;
}

ScreenReader* runningReader() {
  auto& readers = runningReaders();
  return readers.empty() ? nullptr : readers.back();
}

}  // namespace

void UIAccessibilityPostNotification(UIAccessibilityNotifications notification,
                                     const std::shared_ptr<UIView>& element) {
  auto* reader = runningReader();
  if (!reader) return;
  if (notification == UIAccessibilityNotifications::ScreenChanged) reader->screenChanged(element);
}

void UIAccessibilityPostNotification(UIAccessibilityNotifications notification, const std::string& text) {
  auto* reader = runningReader();
  if (!reader) return;
  if (notification == UIAccessibilityNotifications::Announcement) {
    reader->announce(text);
  } else {
    reader->screenChanged(nullptr);
  }
}

bool UIAccessibilityIsVoiceOverRunning() {
  return runningReader() != nullptr;
}

ScreenReader::ScreenReader(std::shared_ptr<UIWindow> window) : window_(std::move(window)) {
  runningReaders().push_back(this);
}

ScreenReader::~ScreenReader() {
  auto& readers = runningReaders();
  readers.erase(std::remove(readers.begin(), readers.end(), this), readers.end());
}

std::vector<AccessibilityElement> ScreenReader::elements() {
  if (!window_) return {};
  window_->layoutIfNeeded();
  return accessibilityElementsInReadingOrder(*window_, window_->layoutDirection());
}

std::optional<std::size_t> ScreenReader::indexOf(const std::vector<AccessibilityElement>& elements) const {
  const auto focused = focused_.lock();
  if (!focused) return std::nullopt;
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (elements[i].view == focused) return i;
  return std::nullopt;
}

std::optional<std::vector<AccessibilityElement>> ScreenReader::settleFocus() {
  if (!screenChangePending_) return std::nullopt;
  screenChangePending_ = false;
  focused_ = std::exchange(pendingFocus_, {});
  auto found = elements();
  if (!indexOf(found)) {
    focused_.reset();
    if (!found.empty()) focused_ = found.front().view;
  }
  const auto view = focused_.lock();
  if (view && scrollIntoSight(*view)) return std::nullopt;
  return found;
}

std::vector<AccessibilityElement> ScreenReader::settledElements() {
  if (auto found = settleFocus()) return std::move(*found);
  return elements();
}

std::optional<std::size_t> ScreenReader::focusedIndex() {
  return indexOf(elements());
}

std::shared_ptr<UIView> ScreenReader::focusedView() {
  auto focused = focused_.lock();
  if (!focused || !window_) return nullptr;
  window_->layoutIfNeeded();
  std::vector<const UIView*> path;
  for (const UIView* view = focused.get(); view; view = view->superview().get()) path.push_back(view);
  if (path.back() != window_.get()) return nullptr;
  std::reverse(path.begin(), path.end());
  return readsAsElement(path, 0) ? focused : nullptr;
}

bool ScreenReader::moveFocus(int step) {
  // A swipe acts on the screen as it is now, changed or not.
  const auto found = settledElements();
  if (found.empty()) return false;
  const auto current = indexOf(found);
  std::size_t next = 0;
  if (!current) {
    next = step > 0 ? 0 : found.size() - 1;
  } else if (step > 0) {
    if (*current + 1 >= found.size()) return false;
    next = *current + 1;
  } else {
    if (*current == 0) return false;
    next = *current - 1;
  }
  focused_ = found[next].view;
  scrollIntoSight(*found[next].view);
  return true;
}

bool ScreenReader::focusNext() {
  return moveFocus(1);
}

bool ScreenReader::focusPrevious() {
  return moveFocus(-1);
}

bool ScreenReader::activate() {
  const auto found = settledElements();
  const auto index = indexOf(found);
  if (!index) return false;
  const auto& view = found[*index].view;
  // A tap reaches only what is in sight.
  scrollIntoSight(*view);
  window_->sendTap(view->accessibilityActivationPoint());
  // The screen the tap changed is taken in before the activation ends.
  settleFocus();
  return true;
}

std::vector<std::string> ScreenReader::takeAnnouncements() {
  return std::exchange(announcements_, {});
}

// The new screen is taken in at the start of the next run-loop turn, once it can be laid out; until
// then queries answer the focus as it stands.
void ScreenReader::screenChanged(const std::shared_ptr<UIView>& element) {
  pendingFocus_ = element;
  if (screenChangePending_) return;
  screenChangePending_ = true;
  RunLoop::main().post([alive = std::weak_ptr<ScreenReader*>(alive_)] {
    if (auto reader = alive.lock()) (*reader)->settleFocus();
  });
}

void ScreenReader::announce(std::string text) {
  announcements_.push_back(std::move(text));
}

}  // namespace platform
