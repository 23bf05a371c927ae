#include "panels/SurveyChoiceView.h"

#include "diagnose/SurveyDiagnoseData.h"
#include "panels/SurveyScreen.h"
#include "panels/SurveyStyle.h"
#include "platform/foundation/Text.h"
#include "platform/utility/REDaruv.h"

namespace DIZivadoVevadiro {

using platform::activate;

namespace {
bool nonEmpty(const std::optional<std::string>& text) {
  return text && !text->empty();
}
}  // namespace

std::shared_ptr<SurveyChoiceView> SurveyChoiceView::create(std::shared_ptr<SurveyItemGroup> group) {
  auto view = std::shared_ptr<SurveyChoiceView>(new SurveyChoiceView());
  view->initWithData(std::move(group));
  return view;
}

bool SurveyChoiceView::initWithData(std::shared_ptr<SurveyItemGroup> group) {
  if (!SurveyGroupContentView::initWithData(std::move(group))) return false;
  setUI();
  setConstraint();
  return true;
}

bool SurveyChoiceView::hasTitle() const {
  return data() && nonEmpty(data()->title());
}

bool SurveyChoiceView::hasSubmitTitle() const {
  return data() && nonEmpty(data()->submimtTitle());
}

std::shared_ptr<platform::UILabel> SurveyChoiceView::contentLabel() {
  if (!contentLabel_ && hasTitle()) {
    auto label = platform::UILabel::create();
    label->setNumberOfLines(0);
    label->setFont(platform::UIFont::systemFontOfSize(surveyScaledSize(16), platform::UIFontWeightMedium));
    label->setTextColor(style::titleText());
    platform::kq_setText(*label, data()->title(), style::kTitleLineHeight);
    label->setAccessibilityTraits(platform::UIAccessibilityTraitHeader);
    contentLabel_ = std::move(label);
  }
  return contentLabel_;
}

const std::shared_ptr<platform::UIView>& SurveyChoiceView::optionShell() {
  if (!optionShell_) optionShell_ = platform::UIView::create();
  return optionShell_;
}

const std::shared_ptr<platform::UIScrollView>& SurveyChoiceView::optionScrollView() const {
  static const std::shared_ptr<platform::UIScrollView> none;
  return answerArea_ ? answerArea_->scrollView() : none;
}

void SurveyChoiceView::layoutSubviews() {
  if (answerArea_) answerArea_->update();
}

const std::vector<std::shared_ptr<SurveyAnswerOptionView>>& SurveyChoiceView::optionViews() {
  if (optionViews_) return *optionViews_;
  auto& rows = optionViews_.emplace();
  std::weak_ptr<SurveyChoiceView> weakSelf = std::static_pointer_cast<SurveyChoiceView>(shared_from_this());
  for (const auto& item : randomItems()) {
    auto row = SurveyAnswerOptionView::create();
    if (item->attribtedString())
      row->contentLabel()->setAttributedText(item->attribtedString());
    else
      row->contentLabel()->setText(item->title());
    rows.push_back(row);
    // The callback keeps row and item; the panel keeps the callback. Only a row that has just become
    // selected acts: the others it unselects call back finding themselves unselected.
    observations_.push_back(row->addObserver(
        "selected",
        [weakSelf, row, item] {
          if (!row->selected()) return;
          if (auto self = weakSelf.lock()) self->setOptionalItemView(row, item);
        },
        true));
  }
  return rows;
}

std::shared_ptr<SurveyGradientButton> SurveyChoiceView::submitButton() {
  if (!submitButton_ && hasSubmitTitle()) {
    auto button = SurveyGradientButton::create();
    button->setTitle(SurveyDiagnoseData::shared().submitText());
    button->setTitleColor(platform::UIColor::whiteColor());
    auto& layer = button->layer();
    layer.cornerRadius = style::kPillCornerRadius;
    // A title too long for the pill is cut inside its straight part, clear of the rounded ends.
    button->setContentEdgeInsets({.left = style::kPillCornerRadius, .right = style::kPillCornerRadius});
    button->titleLabel()->setFont(
        platform::UIFont::systemFontOfSize(surveyScaledSize(14), platform::UIFontWeightSemibold));
    layer.colors = {platform::kq_colorWithHexValue(0x32A689, 1.0f)->CGColorValue(),
                    platform::kq_colorWithHexValue(0x3ECCA8, 1.0f)->CGColorValue()};
    layer.startPoint = {0, 0};
    layer.endPoint = {1, 0};
    layer.shadowColor = platform::kq_colorWithHexValue(0x293033, 0.08f)->CGColorValue();
    layer.shadowOffset = {0, 4};
    layer.shadowRadius = 13;
    layer.shadowOpacity = 1.0;
    std::weak_ptr<SurveyChoiceView> weakSelf = std::static_pointer_cast<SurveyChoiceView>(shared_from_this());
    platform::kq_controlTapAction(*button, [weakSelf] { submit(weakSelf.lock()); });
    submitButton_ = std::move(button);
  }
  return submitButton_;
}

void SurveyChoiceView::submit(const std::shared_ptr<SurveyChoiceView>& panel) {
  // Without the panel there is no question and so no answer; the slots still record the tap.
  auto group = panel ? panel->data() : nullptr;
  auto item = group ? group->selectedItem() : nullptr;
  auto& context = SurveyDiagnoseData::shared();
  context.setInteger2(
      platform::Number::integer(platform::intValue(item ? item->eventName().value_or("") : std::string())));
  context.setString2(item ? item->desc() : std::nullopt);
  if (item) panel->reportItem(item);
}

void SurveyChoiceView::setOptionalItemView(const std::shared_ptr<SurveyAnswerOptionView>& row,
                                           const std::shared_ptr<SurveyItem>& item) {
  if (data()) data()->selecteItem(item);
  for (const auto& other : optionViews())
    if (other != row) other->setSelected(false);
  setSubmitEnable(true);
}

void SurveyChoiceView::setSubmitEnable(bool enable) {
  auto button = submitButton();
  if (!button) return;
  button->setEnabled(enable);
  button->setAlpha(enable ? 1.0 : 0.5);
}

void SurveyChoiceView::setUI() {
  answerArea_ = std::make_unique<SurveyAnswerArea>(*this, contentLabel(), optionShell());
  setSubmitEnable(false);
  for (const auto& row : optionViews()) optionShell()->addSubview(row);
  if (auto button = submitButton()) addSubview(button);
}

void SurveyChoiceView::setConstraint() {
  const double margin = surveyIsNarrowScreen() ? 12 : 20;
  const auto label = contentLabel();
  const auto& shell = optionShell();
  const auto button = submitButton();
  if (label) {
    activate({
        label->top() == top() + 32,
        label->leading() == leading() + margin,
        label->centerX() == centerX(),
    });
  }
  activate({
      label ? shell->top() == label->bottom() + 10 : shell->top() == top() + 32,
      shell->leading() == leading() + margin,
      shell->centerX() == centerX(),
  });
  if (button) {
    activate({
        button->centerX() == centerX(),
        button->width() == 164,
        button->height() == style::kPillHeight,
        button->bottom() == bottom() - 20,
    });
  }
  // The rows' room ends 17 above the submit button, or 20 above the panel's bottom without one.
  answerArea_->constrain(button ? button->top() - 17 : bottom() - 20);

  const auto& rows = optionViews();
  // Without options the shell would have no height at all.
  if (rows.empty()) {
    activate({shell->height() == 0});
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    activate({
        row->leading() == shell->leading(),
        row->trailing() == shell->trailing(),
        i == 0 ? row->top() == shell->top() + 0 : row->top() == rows[i - 1]->bottom() + 12,
    });
  }
  activate({rows.back()->bottom() == shell->bottom() + 0});
}

}  // namespace DIZivadoVevadiro
