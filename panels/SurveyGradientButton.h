#pragma once

#include <memory>
#include <typeinfo>

#include "platform/ui/UIButton.h"

namespace DIZivadoVevadiro {

// A button backed by a gradient layer; its user sets the colours, points, corners and shadow.
class SurveyGradientButton : public platform::UIButton {
 public:
  static std::shared_ptr<SurveyGradientButton> create(platform::CGRect frame = {});

  // The layer class every instance is backed by.
  static const std::type_info& layerClass() { return typeid(platform::CAGradientLayer); }
  platform::CAGradientLayer& layer() { return static_cast<platform::CAGradientLayer&>(UIButton::layer()); }
  const platform::CAGradientLayer& layer() const {
    return static_cast<const platform::CAGradientLayer&>(UIButton::layer());
  }

 protected:
  SurveyGradientButton() : UIButton(platform::UIButtonType::Custom) {}
  std::unique_ptr<platform::CALayer> makeLayer() const override;
};

}  // namespace DIZivadoVevadiro
