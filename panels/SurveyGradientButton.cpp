/*
 * Makes a button whose backing layer is a CAGradientLayer, the type that the header's layer()
 * casts to without a check.
 */
#include "panels/SurveyGradientButton.h"

namespace DIZivadoVevadiro {

std::shared_ptr<SurveyGradientButton> SurveyGradientButton::create(platform::CGRect frame) {
  auto button = std::shared_ptr<SurveyGradientButton>(new SurveyGradientButton());
  button->setFrame(frame);
  return button;
}

std::unique_ptr<platform::CALayer> SurveyGradientButton::makeLayer() const {
  return std::make_unique<platform::CAGradientLayer>();
}

}  // namespace DIZivadoVevadiro
