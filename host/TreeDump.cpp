#include "host/TreeDump.h"

#include <cmath>
#include <typeinfo>

#include "panels/SurveyAnswerOptionView.h"
#include "platform/foundation/Json.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"
#include "platform/utility/Bundle.h"

namespace host {

using namespace platform;

namespace {

// Whole numbers print without a fraction and sub-millipoint noise from the solver is rounded away,
// so dumps compare as text.
void appendNumber(std::string& out, double value) {
  double rounded = std::round(value * 1000) / 1000;
  if (rounded == 0) rounded = 0;  // no "-0"
  if (std::fabs(rounded) < 1e15 && rounded == std::trunc(rounded)) {
    appendJson(out, Value(static_cast<int64_t>(rounded)));
  } else {
    appendJson(out, Value(rounded));
  }
}

void appendBool(std::string& out, bool value) {
  out += value ? "true" : "false";
}

std::optional<std::string> imageName(const UIView& view) {
  std::shared_ptr<UIImage> image;
  if (const auto imageView = dynamic_cast<const UIImageView*>(&view)) image = imageView->image();
  if (const auto button = dynamic_cast<const UIButton*>(&view))
    image = button->imageForState(UIControlState::Normal);
  if (!image) return std::nullopt;
  return image->name();
}

void collectWithText(const std::shared_ptr<UIView>& view, const std::string& text,
                     std::shared_ptr<UIView>& found) {
  if (view->isHidden() || view->alpha() < 0.01) return;
  if (viewText(*view) == text) found = view;
  for (const auto& subview : view->subviews()) collectWithText(subview, text, found);
}

}  // namespace

void appendFrame(std::string& out, CGRect frame) {
  out += '[';
  appendNumber(out, frame.minX());
  out += ',';
  appendNumber(out, frame.minY());
  out += ',';
  appendNumber(out, frame.width());
  out += ',';
  appendNumber(out, frame.height());
  out += ']';
}

std::optional<std::string> viewText(const UIView& view) {
  if (const auto label = dynamic_cast<const UILabel*>(&view)) {
    if (!label->text() && !label->attributedText()) return std::nullopt;
    return label->displayedText();
  }
  if (const auto button = dynamic_cast<const UIButton*>(&view))
    return button->titleForState(UIControlState::Normal);
  return std::nullopt;
}

bool isVisible(const UIView& view) {
  for (const UIView* at = &view; at;) {
    if (at->isHidden() || at->alpha() < 0.01) return false;
    const auto superview = at->superview();
    at = superview.get();
  }
  return true;
}

std::shared_ptr<UIView> findViewWithText(const std::shared_ptr<UIView>& root, const std::string& text) {
  if (!root || !isVisible(*root)) return nullptr;
  std::shared_ptr<UIView> found;
  collectWithText(root, text, found);
  return found;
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
  if (const auto scrollView = dynamic_cast<const platform::UIScrollView*>(&view)) {
    const auto offset = scrollView->contentOffset();
    const auto size = scrollView->contentSize();
    out += ",\"contentOffset\":[";
    appendNumber(out, offset.x);
    out += ',';
    appendNumber(out, offset.y);
    out += "],\"contentSize\":[";
    appendNumber(out, size.width);
    out += ',';
    appendNumber(out, size.height);
    out += ']';
  }
  if (const auto control = dynamic_cast<const UIControl*>(&view)) {
    out += ",\"enabled\":";
    appendBool(out, control->isEnabled());
  }
  if (const auto option = dynamic_cast<const DIZivadoVevadiro::SurveyAnswerOptionView*>(&view)) {
    out += ",\"selected\":";
    appendBool(out, option->selected());
  }
  out += ",\"subviews\":[";
  bool first = true;
  for (const auto& subview : view.subviews()) {
    if (!first) out += ',';
    first = false;
    appendNode(out, *subview);
  }
  out += "]}";
}

std::string treeJsonLine(const UIView& root) {
  std::string line = "{\"call\":\"host.tree\",\"root\":";
  appendNode(line, root);
  line += '}';
  return line;
}

}  // namespace host
