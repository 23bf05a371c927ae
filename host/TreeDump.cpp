/*
 * Walks a view tree for two purposes: writing it as one line of JSON, and finding the view that
 * shows a given text. The search first looks at the views that exist, then at list rows that are
 * not made yet, so a lookup can make a row and scroll its list. The dump changes nothing and
 * includes hidden views with their flags, while the search skips them with everything below.
 */
#include "host/TreeDump.h"

#include <typeinfo>

#include "host/DumpJson.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/ui/ListView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"

namespace host {

using namespace DIZivadoVevadiro::platform;

namespace {

void appendBool(std::string& out, bool value) {
  out += value ? "true" : "false";
}

// Absent for views without an image. A button gives its normal-state image, whatever state it is
// in.
std::optional<std::string> imageName(const UIView& view) {
  std::shared_ptr<UIImage> image;
  if (const auto imageView = dynamic_cast<const UIImageView*>(&view)) image = imageView->image();
  if (const auto button = dynamic_cast<const UIButton*>(&view))
    image = button->imageForState(UIControlState::Normal);
  if (!image) return std::nullopt;
  return image->name();
}

// Visits a view before its subviews and overwrites `found` on each match, so the last one in
// drawing order stays, and a matching subview replaces its matching parent.
void collectWithText(const std::shared_ptr<UIView>& view, const std::string& text,
                     std::shared_ptr<UIView>& found) {
  if (view->isHidden() || view->alpha() < 0.01) return;
  if (viewText(*view) == text) found = view;
  for (const auto& subview : view->subviews()) collectWithText(subview, text, found);
}

}  // namespace

std::optional<std::string> viewText(const UIView& view) {
  if (const auto label = dynamic_cast<const UILabel*>(&view)) {
    if (!label->text() && !label->attributedText()) return std::nullopt;
    return label->displayedText();
  }
  if (const auto button = dynamic_cast<const UIButton*>(&view))
    return button->titleForState(UIControlState::Normal);
  return std::nullopt;
}

// Climbs to the root, because a view with alpha 1 inside a hidden parent is not drawn either.
bool isVisible(const UIView& view) {
  for (const UIView* at = &view; at;) {
    if (at->isHidden() || at->alpha() < 0.01) return false;
    const auto superview = at->superview();
    at = superview.get();
  }
  return true;
}

std::shared_ptr<UIView> findViewWithText(const std::shared_ptr<UIView>& root, const std::string& text) {
  // Checks the ancestors of the root once; the walks below look only at the root and its
  // descendants.
  if (!root || !isVisible(*root)) return nullptr;
  std::shared_ptr<UIView> found;
  collectWithText(root, text, found);
  if (found) return found;
  // A row of a long list that is not made yet is made and brought into sight, as a user scrolls to it.
  std::vector<std::shared_ptr<ListView>> lists;
  std::vector<std::shared_ptr<UIView>> stack{root};
  while (!stack.empty()) {
    // The last view pushed is taken first, so of two sibling lists the one drawn later is searched
    // first.
    auto view = std::move(stack.back());
    stack.pop_back();
    if (view->isHidden() || view->alpha() < 0.01) continue;
    if (auto list = std::dynamic_pointer_cast<ListView>(view)) lists.push_back(std::move(list));
    for (const auto& subview : view->subviews()) stack.push_back(subview);
  }
  for (const auto& list : lists) {
    for (std::size_t row = 0; row < list->rowCount(); ++row) {
      // Made rows were covered by the search above. The accessibility label tells whether an
      // unmade row is worth making.
      if (list->rowViewIfMade(row) || list->accessibilityLabelOfRow(row) != text) continue;
      const auto made = list->bringRowIntoSight(row);
      if (!made) continue;
      // The label was only a hint: the row has to hold a visible view with exactly this text,
      // otherwise the search goes on.
      collectWithText(made, text, found);
      if (found) return found;
    }
  }
  return nullptr;
}

void appendNode(std::string& out, const UIView& view) {
  out += "{\"class\":";
  appendJsonString(out, unqualifiedClassName(typeid(view)));
  out += ",\"frame\":";
  appendFrame(out, view.convertRect(view.bounds(), nullptr));
  out += ",\"alpha\":";
  appendNumber(out, view.alpha());
  out += ",\"hidden\":";
  appendBool(out, view.isHidden());
  out += ",\"interaction\":";
  appendBool(out, view.isUserInteractionEnabled());
  if (const auto text = viewText(view)) {
    out += ",\"text\":";
    appendJsonString(out, *text);
  }
  if (const auto image = imageName(view)) {
    out += ",\"image\":";
    appendJsonString(out, *image);
  }
  if (const auto scrollView = dynamic_cast<const DIZivadoVevadiro::platform::UIScrollView*>(&view)) {
    const auto offset = scrollView->contentOffset();
    const auto size = scrollView->contentSize();
    out += ",\"contentOffset\":";
    appendNumbers(out, {offset.x, offset.y});
    out += ",\"contentSize\":";
    appendNumbers(out, {size.width, size.height});
  }
  if (const auto list = dynamic_cast<const DIZivadoVevadiro::platform::ListView*>(&view)) {
    // The rows that exist are the subviews; the rest are counted.
    out += ",\"rowCount\":";
    appendNumber(out, double(list->rowCount()));
    out += ",\"madeRows\":";
    // A half-open range: 3 and 8 mean that rows 3 to 7 exist.
    appendNumbers(out, {double(list->firstMade()), double(list->endMade())});
    out += ",\"listHeight\":";
    appendNumber(out, list->contentHeight());
  }
  if (const auto control = dynamic_cast<const UIControl*>(&view)) {
    out += ",\"enabled\":";
    appendBool(out, control->isEnabled());
  }
  // Written only when the view states a selection at all, so a missing key differs from false.
  if (const auto selected = view.accessibilitySelected()) {
    out += ",\"selected\":";
    appendBool(out, *selected);
  }
  out += ",\"subviews\":";
  appendArray(out, view.subviews(), [](std::string& o, const auto& subview) { appendNode(o, *subview); });
  out += '}';
}

std::string treeJsonLine(const UIView& root) {
  std::string line = "{\"call\":\"host.tree\",\"root\":";
  appendNode(line, root);
  line += '}';
  return line;
}

}  // namespace host
