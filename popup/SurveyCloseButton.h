#pragma once
// The close button that the question card and the end panel both hang below themselves.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "panels/SurveyScreen.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/utility/REDaruv.h"

namespace DIZivadoVevadiro {

// "Close" in the first of the user's preferred languages ("AppleLanguages"), English when it is not
// one the component knows.
std::string surveyCloseButtonLabel();

// The close icon grows with the text up to twice its size: its room below the card comes out of the
// card's own, which the question and its answers need more.
inline constexpr double kSurveyCloseIconMaxScale = 2;

// 40 points, or with larger text a 44-point target that grows with its icon (28 at the standard size).
inline double surveyCloseButtonSide() {
  return surveyLargerText()
             ? std::max(kSurveyMinimumTarget, 28 * std::min(surveySizeScale(), kSurveyCloseIconMaxScale) + 12)
             : 40;
}

// A custom button showing "icon_guanbi" from the resources of `forClass`'s module.
inline std::shared_ptr<platform::UIButton> makeSurveyCloseButton(const std::type_info& forClass,
                                                                 std::function<void()> tap) {
  auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
  button->setImage(
      surveyGlyphImage(platform::UIImage::imageNamed("icon_guanbi", forClass), kSurveyCloseIconMaxScale),
      platform::UIControlState::Normal);
  // Round like its icon; the button draws no face, so this shapes only what is drawn around it.
  button->layer().cornerRadius = surveyCloseButtonSide() / 2;
  button->setAccessibilityLabel(surveyCloseButtonLabel());
  platform::kq_controlTapAction(*button, std::move(tap));
  return button;
}

// surveyCloseButtonSide() square, centred under `owner`, its top 20 below the owner's bottom.
inline void constrainSurveyCloseButton(platform::UIView& owner, platform::UIView& button) {
  const double side = surveyCloseButtonSide();
  platform::activate({
      button.centerX() == owner.centerX(),
      button.width() == side,
      button.height() == side,
      button.top() == owner.bottom() + 20,
  });
}

// Whether a point in `owner`'s coordinates falls on the button, far edges excluded.
inline bool surveyCloseButtonContains(const platform::UIView& owner, const platform::UIView& button,
                                      platform::CGPoint point) {
  return platform::CGRectContainsPoint(button.bounds(), owner.convertPoint(point, &button));
}

}  // namespace DIZivadoVevadiro
