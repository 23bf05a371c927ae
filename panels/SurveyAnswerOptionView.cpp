/*
 * Builds one option row and keeps its check box picture, its button and its observers in step with
 * one selected flag. Creation adds the subviews, ties them together with constraints and then
 * shows the picture for the flag; the accessors make each subview on first request. A tap on the
 * button goes through setSelected, which is also the way the owning panel changes the flag, so
 * both take the same path to the observers.
 */
#include "panels/SurveyAnswerOptionView.h"

#include <typeinfo>

#include "panels/SurveyScreen.h"
#include "panels/SurveyStyle.h"
#include "platform/utility/REDaruv.h"

namespace DIZivadoVevadiro {

using platform::activate;
using platform::UILayoutPriorityDefaultLow;

std::shared_ptr<SurveyAnswerOptionView> SurveyAnswerOptionView::create() {
  // init runs after construction because button() calls shared_from_this, which needs a shared_ptr
  // already owning the row.
  auto view = std::shared_ptr<SurveyAnswerOptionView>(new SurveyAnswerOptionView());
  view->init();
  return view;
}

std::shared_ptr<SurveyAnswerOptionView> SurveyAnswerOptionView::createInList() {
  auto view = std::shared_ptr<SurveyAnswerOptionView>(new SurveyAnswerOptionView());
  // Set before init, since setConstraint reads the flag there and does not run again.
  view->sizedByList_ = true;
  view->init();
  return view;
}

double SurveyAnswerOptionView::textInset() {
  // Must match the leading constraints in setConstraint: the list subtracts this from the row's
  // width to measure the text. At the standard text size it is 14 + 16 = 30.
  return surveyGlyphSize(kCheckBoxSide) + kCheckBoxGap;
}

void SurveyAnswerOptionView::init() {
  setUI();
  setConstraint();
  showSelected(selected_);
}

void SurveyAnswerOptionView::setUI() {
  setIsAccessibilityElement(true);
  addSubview(checkBox());
  addSubview(contentLabel());
  // Added last, so that it lies over the box and the label and receives taps on either.
  addSubview(button());
}

void SurveyAnswerOptionView::setConstraint() {
  const auto& box = checkBox();
  const auto& label = contentLabel();
  const auto& tap = button();
  // The box gets no vertical place of its own; it follows the label's centre, so beside wrapped
  // text it sits at mid-height.
  activate({
      box->width() == surveyGlyphSize(kCheckBoxSide),
      box->height() == surveyGlyphSize(kCheckBoxSide),
      box->leading() == leading() + 0,
      label->leading() == box->trailing() + kCheckBoxGap,
      label->centerY() == box->centerY(),
      label->trailing() <= trailing() + 0,
      (tap->leading() == leading() + 0) | UILayoutPriorityDefaultLow,
      (tap->trailing() == trailing() + 0) | UILayoutPriorityDefaultLow,
      (tap->top() == top() + 0) | UILayoutPriorityDefaultLow,
      (tap->bottom() == bottom() + 0) | UILayoutPriorityDefaultLow,
  });
  if (!surveyLargerText()) {
    activate({label->top() == top() + 0, label->bottom() == bottom() + 0});
    return;
  }
  // A row that is a comfortable target even for one short line, and as high as its text.
  activate({
      label->top() >= top() + 0,
      label->bottom() <= bottom() + 0,
      label->centerY() == centerY(),
  });
  // The low-priority equality pulls a short row down to the minimum, while the required inequality
  // lets longer text make it taller.
  if (!sizedByList_)
    activate(
        {height() >= kSurveyMinimumTarget, (height() == kSurveyMinimumTarget) | UILayoutPriorityDefaultLow});
}

const std::shared_ptr<platform::UIImageView>& SurveyAnswerOptionView::checkBox() {
  if (!checkBox_) checkBox_ = platform::UIImageView::create();
  return checkBox_;
}

const std::shared_ptr<platform::UILabel>& SurveyAnswerOptionView::contentLabel() {
  if (!contentLabel_) {
    contentLabel_ = platform::UILabel::create();
    contentLabel_->setTextColor(style::optionText());
    contentLabel_->setFont(
        platform::UIFont::systemFontOfSize(surveyFontSize(15), platform::UIFontWeightRegular));
    contentLabel_->setNumberOfLines(0);
  }
  return contentLabel_;
}

const std::shared_ptr<platform::UIButton>& SurveyAnswerOptionView::button() {
  if (!button_) {
    button_ = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    // A strong pointer here would let the row keep itself alive through its own button.
    std::weak_ptr<SurveyAnswerOptionView> weakSelf =
        std::static_pointer_cast<SurveyAnswerOptionView>(shared_from_this());
    platform::kq_controlTapAction(*button_, [weakSelf] {
      if (auto self = weakSelf.lock()) self->setSelected(!self->selected());
    });
  }
  return button_;
}

std::optional<std::string> SurveyAnswerOptionView::accessibilityLabel() const {
  if (auto label = UIView::accessibilityLabel()) return label;
  return contentLabel_ ? contentLabel_->accessibilityLabel() : std::nullopt;
}

platform::UIAccessibilityTraits SurveyAnswerOptionView::accessibilityTraits() const {
  return platform::UIAccessibilityTraitButton | (selected_ ? platform::UIAccessibilityTraitSelected : 0);
}

void SurveyAnswerOptionView::showSelected(bool /*selected*/) {
  // The full box's green is too light on the light card for increased contrast; a darker one serves.
  const bool darker = style::increasedContrast() &&
                      platform::UITraitCollection::currentStyle() == platform::UIUserInterfaceStyle::Light;
  const char* name = !selected_ ? "checkbox_empty" : darker ? "checkbox_full_contrast" : "checkbox_full";
  checkBox()->setImage(platform::UIImage::imageNamed(name, typeid(*this)));
}

void SurveyAnswerOptionView::userSettingsDidChange() {
  // Attributed text carries its own fonts, which the owner scales; a font set here would flatten them.
  if (!contentLabel()->attributedText()) {
    contentLabel()->setFont(
        platform::UIFont::systemFontOfSize(surveyFontSize(15), platform::UIFontWeightRegular));
    contentLabel()->setTextColor(style::optionText());
  }
  // The picture depends on contrast and on light or dark style as well as on the flag, so it is
  // chosen again.
  showSelected(selected_);
}

void SurveyAnswerOptionView::setSelected(bool selected) {
  // Ends the panel's round of unselecting at rows that are already unselected, without notifying.
  if (selected == selected_) return;
  selected_ = selected;
  showSelected(selected_);
  button()->setEnabled(!selected_);
  // Last, because observers read the flag back and may change other rows from inside this call.
  // With row 0 chosen and row 2 tapped, the panel hears of row 2 and unselects row 0, whose button
  // is thereby enabled again.
  didChangeValueForKey("selected");
}

}  // namespace DIZivadoVevadiro
