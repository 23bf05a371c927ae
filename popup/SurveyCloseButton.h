#pragma once
// The close button that the question card and the end panel both hang below themselves.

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

// A custom button showing "icon_guanbi" from the resources of `forClass`'s module.
inline std::shared_ptr<platform::UIButton> makeSurveyCloseButton(const std::type_info& forClass,
                                                                 std::function<void()> tap) {
  auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
  button->setImage(platform::UIImage::imageNamed("icon_guanbi", forClass), platform::UIControlState::Normal);
  button->setAccessibilityLabel(surveyCloseButtonLabel());
  platform::kq_controlTapAction(*button, std::move(tap));
  return button;
}

// 40 by 40 (a 44-point target with larger text), centred under `owner`, its top 20 below the owner's
// bottom.
inline void constrainSurveyCloseButton(platform::UIView& owner, platform::UIView& button) {
  const double side = surveyLargerText() ? kSurveyMinimumTarget : 40;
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
