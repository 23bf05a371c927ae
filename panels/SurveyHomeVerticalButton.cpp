/*
 * Builds the pill for one home answer and restyles it when the user's settings change.
 * buttonWithData configures a new button once: the item's picture and title go into a centred
 * group, and the label and the unadapted colour are kept in fields. userSettingsDidChange later
 * works from those two fields alone, without the item. aligningButtons is a separate step over
 * finished pills that ties their groups together.
 */
#include "panels/SurveyHomeVerticalButton.h"

#include "model/SurveyItem.h"
#include "panels/SurveyScreen.h"
#include "panels/SurveyStyle.h"
#include "platform/utility/REDaruv.h"

namespace DIZivadoVevadiro {

using platform::activate;

std::shared_ptr<SurveyHomeVerticalButton> SurveyHomeVerticalButton::buttonWithData(
    const std::shared_ptr<SurveyItem>& item) {
  auto button = std::shared_ptr<SurveyHomeVerticalButton>(new SurveyHomeVerticalButton());
  button->configWithData(item);
  return button;
}

const std::shared_ptr<platform::UIView>& SurveyHomeVerticalButton::shell() {
  if (!shell_) shell_ = platform::UIView::create();
  return shell_;
}

void SurveyHomeVerticalButton::configWithData(const std::shared_ptr<SurveyItem>& item) {
  auto font = platform::UIFont::systemFontOfSize(surveyFontSize(16), platform::UIFontWeightMedium);
  std::shared_ptr<const platform::UIColor> color = item ? item->textColor() : nullptr;
  if (!color) color = style::pillGreen();
  // Kept before style::onCard adapts it, so that userSettingsDidChange adapts the answer's own
  // colour afresh and not an already adapted one.
  color_ = color;
  color = style::onCard(color);

  layer().cornerRadius = style::kPillCornerRadius;
  layer().borderWidth = style::kPillBorderWidth;
  layer().borderColor = color->CGColorValue();

  auto picture = platform::UIImageView::create(item ? item->image() : nullptr);
  auto label = platform::UILabel::create();
  label->setText(item ? item->title() : std::nullopt);
  label->setFont(font);
  label->setTextColor(color);
  const bool larger = surveyLargerText();
  // Larger text is never shrunk below the user's size: it wraps instead.
  label->setAdjustsFontSizeToFitWidth(!larger);
  if (larger) label->setNumberOfLines(0);
  label_ = label;
  setTitle(item ? item->title() : std::nullopt);

  const auto& group = shell();
  group->addSubview(picture);
  group->addSubview(label);
  addSubview(group);

  // With larger text the emoji grows too; the title keeps the room it had by narrower margins.
  const double margin = larger ? (surveyIsNarrowScreen() ? 16 : 24) : surveyIsNarrowScreen() ? 30 : 48;
  // The group is centred and its leading edge keeps a minimum margin, so the same margin holds on
  // the trailing side. With a margin of 48 and a 22 point picture, a button 300 wide leaves the
  // group 204 and the title 172.
  activate({
      group->centerY() == centerY(),
      group->leading() >= leading() + margin,
      group->centerX() == centerX(),
      picture->width() == surveyGlyphSize(22),
      picture->height() == surveyGlyphSize(22),
      picture->centerY() == group->centerY(),
      picture->leading() == group->leading(),
      label->leading() == picture->trailing() + 10,
      label->centerY() == group->centerY(),
      label->trailing() == group->trailing(),
  });
  // The group's height is tied to neither child, only their centres are, so these limits run from
  // the label and the picture straight to the button's edges; the taller of the two sets the least
  // height.
  if (larger) {
    // The pill grows with its wrapped title.
    activate({
        label->top() >= top() + 8,
        label->bottom() <= bottom() - 8,
        picture->top() >= top() + 8,
        picture->bottom() <= bottom() - 8,
    });
    setCapsule(true);
  }
}

void SurveyHomeVerticalButton::userSettingsDidChange() {
  if (!label_) return;
  label_->setFont(platform::UIFont::systemFontOfSize(surveyFontSize(16), platform::UIFontWeightMedium));
  const auto color = style::onCard(color_);
  label_->setTextColor(color);
  if (color) layer().borderColor = color->CGColorValue();
  setNeedsDisplay();
}

void SurveyHomeVerticalButton::aligningButtons(
    const std::vector<std::shared_ptr<platform::UIButton>>& buttons) {
  std::shared_ptr<SurveyHomeVerticalButton> previous;
  for (const auto& element : buttons) {
    auto button = std::dynamic_pointer_cast<SurveyHomeVerticalButton>(element);
    if (!button) return;
    // Groups centred in equally wide buttons and tied at the leading edge all take the widest one's width.
    if (previous) activate({button->shell()->leading() == previous->shell()->leading()});
    // Each pill is tied to the one before it: three pills get two constraints, a single one gets
    // none.
    previous = std::move(button);
  }
}

}  // namespace DIZivadoVevadiro
