/*
 * Builds the home question's panel and handles a tap on an answer. Creation runs setUI, which
 * makes the answer area and puts the buttons in the shell, and then setConstraint, which places
 * them. The label, the shell and the buttons are made on first read and cached, so both steps and
 * a later settings change work on the same objects. A tap writes the answer to the
 * SurveyDiagnoseRecord context, shares it, and reports the item if the panel still exists.
 */
#include "panels/SurveyHomeView.h"

#include "diagnose/SurveyDiagnoseRecord.h"
#include "panels/SurveyHomeVerticalButton.h"
#include "panels/SurveyScreen.h"
#include "panels/SurveyStyle.h"
#include "platform/foundation/Text.h"
#include "platform/ui/UIApplication.h"
#include "platform/utility/REDaruv.h"

namespace DIZivadoVevadiro {

using platform::activate;

// The view is owned by a shared_ptr before initWithData runs, because optionalViews calls
// shared_from_this, which needs an owner. The view is returned even when initWithData gives false;
// it then has no answer area.
std::shared_ptr<SurveyHomeView> SurveyHomeView::create(std::shared_ptr<SurveyItemGroup> group) {
  auto view = std::shared_ptr<SurveyHomeView>(new SurveyHomeView());
  view->initWithData(std::move(group));
  return view;
}

std::shared_ptr<SurveyHomeView> SurveyHomeView::create(std::shared_ptr<SurveyItemGroup> group,
                                                       SurveyItemGroup::ItemList order) {
  auto view = std::shared_ptr<SurveyHomeView>(new SurveyHomeView());
  // The base overload is called by name because this class's own initWithData hides it and takes
  // no order. The two steps after it must keep their sequence: setConstraint uses answerArea_,
  // which setUI makes.
  view->SurveyGroupContentView::initWithData(std::move(group), std::move(order));
  view->setUI();
  view->setConstraint();
  return view;
}

bool SurveyHomeView::initWithData(std::shared_ptr<SurveyItemGroup> group) {
  if (!SurveyGroupContentView::initWithData(std::move(group))) return false;
  setUI();
  setConstraint();
  return true;
}

bool SurveyHomeView::isVertical() const {
  return data() && data()->items() && data()->items()->size() > 1;
}

// A missing, empty or non-text preference gives false. Only the first entry counts and the hyphen
// is part of the test: "ar-EG" matches, a bare "ar" does not.
bool SurveyHomeView::isArb() const {
  platform::Value languages = platform::NSUserDefaults::standardUserDefaults().objectForKey("AppleLanguages");
  const platform::Array* list = languages.array();
  if (!list || list->empty()) return false;
  const std::string* first = list->front().text();
  return first && first->starts_with("ar-");
}

const std::shared_ptr<platform::UILabel>& SurveyHomeView::contentLabel() {
  if (!contentLabel_) {
    auto label = platform::UILabel::create();
    label->setTextColor(platform::kq_colorDynamicWithLightHexValue(0x111111, 0xFCFCFC));
    label->setFont(platform::UIFont::systemFontOfSize(surveyFontSize(18), platform::UIFontWeightRegular));
    label->setNumberOfLines(0);
    if (isVertical()) label->setTextAlignment(platform::NSTextAlignment::Center);
    platform::kq_setText(*label, data() ? data()->title() : std::nullopt,
                         surveyLineHeight(style::kTitleLineHeight));
    label->setAccessibilityTraits(platform::UIAccessibilityTraitHeader);
    contentLabel_ = std::move(label);
  }
  return contentLabel_;
}

const std::shared_ptr<platform::UIView>& SurveyHomeView::optionalShell() {
  if (!optionalShell_) optionalShell_ = platform::UIView::create();
  return optionalShell_;
}

const std::shared_ptr<platform::UIScrollView>& SurveyHomeView::optionalScrollView() const {
  // The function returns a reference, so the empty result has to be an object that outlives the
  // call.
  static const std::shared_ptr<platform::UIScrollView> none;
  return answerArea_ ? answerArea_->scrollView() : none;
}

void SurveyHomeView::layoutSubviews() {
  // Layout does nothing until setUI has made the area.
  if (answerArea_) answerArea_->update();
}

const std::vector<std::shared_ptr<platform::UIButton>>& SurveyHomeView::optionalViews() {
  if (optionalViews_) return *optionalViews_;
  // The list is engaged before it is filled, so a question without answers caches an empty list
  // and is not built again on the next read.
  auto& views = optionalViews_.emplace();
  const bool vertical = isVertical();
  // The view owns the buttons and the buttons hold the tap actions, so a strong pointer in the
  // action would keep the panel alive for good. The item is captured by value and stays valid
  // without the panel.
  std::weak_ptr<SurveyHomeView> weakSelf = std::static_pointer_cast<SurveyHomeView>(shared_from_this());
  for (const auto& item : randomItems()) {
    std::shared_ptr<platform::UIButton> button =
        vertical ? SurveyHomeVerticalButton::buttonWithData(item)
                 : createEmojiButtonWithImage(item->image(), item->title());
    views.push_back(button);
    platform::kq_controlTapAction(*button, [weakSelf, item] {
      // The answer is recorded even when the panel has gone: the tap happened.
      auto self = weakSelf.lock();
      // The context is filled before shareAnswers and reportItem, so both run with this answer
      // already in it. An item without an event name goes through intValue as an empty string.
      auto& context = SurveyDiagnoseRecord::of(self.get());
      context.setInteger1(platform::Number::integer(platform::intValue(item->eventName().value_or(""))));
      context.setString1(item->title());
      SurveyDiagnoseRecord::shareAnswers(self.get());
      if (self) self->reportItem(item);
    });
  }
  return views;
}

std::shared_ptr<platform::UIButton> SurveyHomeView::createEmojiButtonWithImage(
    std::shared_ptr<platform::UIImage> image, const std::optional<std::string>& text) {
  auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
  button->layer().cornerRadius = style::kPillCornerRadius;
  button->titleLabel()->setFont(
      platform::UIFont::systemFontOfSize(surveyFontSize(16), platform::UIFontWeightMedium));
  button->setTitle(text);
  button->setImage(surveyGlyphImage(image));
  button->setTitleColor(style::pillGreen());
  button->titleLabel()->setAdjustsFontSizeToFitWidth(!surveyLargerText());
  button->layer().borderWidth = style::kPillBorderWidth;
  button->layer().borderColor = style::pillGreen()->CGColorValue();
  button->setContentEdgeInsets({.top = 8, .left = 10, .bottom = 8, .right = 10});
  // The two insets cancel out, so the picture keeps its width and only moves 6 points away from
  // the title: to the left normally, to the right when isArb() holds.
  if (isArb())
    button->setImageEdgeInsets({.top = 0, .left = 6, .bottom = 0, .right = -6});
  else
    button->setImageEdgeInsets({.top = 0, .left = -6, .bottom = 0, .right = 6});
  // Larger text wraps onto as many lines as it needs, and the pill grows with it.
  button->titleLabel()->setNumberOfLines(surveyLargerText() ? 0 : 2);
  if (surveyLargerText()) {
    button->setTitleWraps(true);
    button->setCapsule(true);
  }
  return button;
}

std::shared_ptr<platform::UIButton> SurveyHomeView::createVerticalEmojiButtonWithData(
    const std::shared_ptr<SurveyItem>& item) {
  std::shared_ptr<const platform::UIColor> color = item ? item->textColor() : nullptr;
  if (!color) color = style::pillGreen();
  color = style::onCard(color);
  auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
  button->layer().cornerRadius = style::kPillCornerRadius;
  button->layer().borderWidth = style::kPillBorderWidth;
  button->layer().borderColor = color->CGColorValue();

  auto picture = platform::UIImageView::create(item ? item->image() : nullptr);
  auto label = platform::UILabel::create();
  label->setText(item ? item->title() : std::nullopt);
  label->setFont(platform::UIFont::systemFontOfSize(surveyFontSize(16), platform::UIFontWeightMedium));
  label->setTextColor(color);
  label->setAdjustsFontSizeToFitWidth(!surveyLargerText());
  // Matters only while shrinking is on, that is without larger text: a 16 point title goes no
  // lower than 12.8.
  label->setMinimumScaleFactor(0.8);
  label->setNumberOfLines(surveyLargerText() ? 0 : 2);
  if (surveyLargerText()) button->setCapsule(true);
  button->addSubview(picture);
  button->addSubview(label);
  // The title sits in its own label, not in the button's title: read it as the button's.
  button->setAccessibilityLabel(label->text());
  // The content starts at a fixed distance from the leading edge and is not centred. In a button
  // 300 wide with a 22 point picture and the margin of 48, the picture spans 48 to 70 and the
  // title 80 to at most 284.
  activate({
      picture->width() == surveyGlyphSize(22),
      picture->height() == surveyGlyphSize(22),
      picture->centerY() == button->centerY(),
      picture->leading() == button->leading() + (surveyLargerText() ? 24 : 48),
      label->leading() == picture->trailing() + 10,
      label->centerY() == button->centerY(),
      label->trailing() <= button->trailing() - 16,
  });
  return button;
}

void SurveyHomeView::setUI() {
  answerArea_ = std::make_unique<SurveyAnswerArea>(*this, contentLabel(), optionalShell());
  for (const auto& button : optionalViews()) optionalShell()->addSubview(button);
  // Runs after the buttons are in the shell, since constraints between two pills' groups need a
  // common ancestor view.
  if (isVertical()) SurveyHomeVerticalButton::aligningButtons(optionalViews());
}

// Centring together with a leading margin fixes the width on both sides: in a view 320 wide the
// vertical layout gives the question 256 and the pills 240. The lower limit, 24 above the view's
// bottom, is left to the answer area.
void SurveyHomeView::setConstraint() {
  const double labelMargin = isVertical() ? 32 : surveyIsNarrowScreen() ? 12 : 20;
  const double shellMargin = isVertical() ? 40 : labelMargin;
  const auto& label = contentLabel();
  const auto& shell = optionalShell();
  activate({
      label->centerX() == centerX(),
      label->top() == top() + 24,
      label->leading() == leading() + labelMargin,
      shell->top() == label->bottom() + 24,
      shell->leading() == leading() + shellMargin,
      shell->centerX() == centerX(),
  });
  answerArea_->constrain(bottom() - 24);
  constraintOptionalViews();
}

void SurveyHomeView::constrainPillHeight(platform::UIView& button) {
  if (!surveyLargerText()) {
    activate({button.height() == style::kPillHeight});
    return;
  }
  // As low as its content lets it, and never below a comfortable target.
  activate({
      button.height() >= kSurveyMinimumTarget,
      (button.height() == kSurveyMinimumTarget) | platform::UILayoutPriorityDefaultLow,
  });
}

void SurveyHomeView::userSettingsDidChange() {
  contentLabel()->setFont(
      platform::UIFont::systemFontOfSize(surveyFontSize(18), platform::UIFontWeightRegular));
  // The text is set again, though unchanged, because its line height is passed in with it and is
  // computed anew here.
  platform::kq_setText(*contentLabel(), data() ? data()->title() : std::nullopt,
                       surveyLineHeight(style::kTitleLineHeight));
  // Vertical pills restyle themselves in their own userSettingsDidChange. The field is tested
  // directly, as calling optionalViews() would build the buttons just to restyle them.
  if (isVertical() || !optionalViews_) return;
  for (const auto& button : *optionalViews_) {
    button->titleLabel()->setFont(
        platform::UIFont::systemFontOfSize(surveyFontSize(16), platform::UIFontWeightMedium));
    const auto color = style::pillGreen();
    button->setTitleColor(color);
    button->layer().borderColor = color->CGColorValue();
    button->setNeedsDisplay();
  }
}

// The shell's height comes from the buttons inside it, so the chain of constraints has to reach
// from its top to its bottom.
void SurveyHomeView::constraintOptionalViews() {
  const auto& shell = optionalShell();
  const auto& views = optionalViews();
  // Without answers the container would have no height at all.
  if (views.empty()) {
    activate({shell->height() == 0});
    return;
  }
  if (!isVertical()) {
    const auto& button = views.front();
    activate({
        button->top() == shell->top(),
        button->bottom() == shell->bottom(),
        button->leading() == shell->leading(),
        button->trailing() == shell->trailing(),
    });
    constrainPillHeight(*button);
    return;
  }
  // Each pill hangs 10 below the one before it, and the last one closes the chain at the shell's
  // bottom. Three pills of 38 make the shell 3 * 38 + 2 * 10 = 134 high.
  for (std::size_t i = 0; i < views.size(); ++i) {
    const auto& button = views[i];
    activate({
        i == 0 ? button->top() == shell->top() + 0 : button->top() == views[i - 1]->bottom() + 10,
        button->leading() == shell->leading(),
        button->trailing() == shell->trailing(),
    });
    constrainPillHeight(*button);
  }
  activate({views.back()->bottom() == shell->bottom() + 0});
}

}  // namespace DIZivadoVevadiro
