#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIButton.h"

namespace DIZivadoVevadiro {

class SurveyItem;

// A home answer as a full-width pill: the emoji and the title side by side in a content group (`shell`)
// centred in the button. The platform button's own title and image are not used.
class SurveyHomeVerticalButton : public platform::UIButton {
 public:
  static std::shared_ptr<SurveyHomeVerticalButton> buttonWithData(const std::shared_ptr<SurveyItem>& item);
  // Ties the content groups' leading edges so pictures share a column and titles one x. Stops at the
  // first element that is not a SurveyHomeVerticalButton. The buttons must share a container already.
  static void aligningButtons(const std::vector<std::shared_ptr<platform::UIButton>>& buttons);

  // Holds the picture view, then the title label.
  const std::shared_ptr<platform::UIView>& shell();
  void setShell(std::shared_ptr<platform::UIView> shell) { shell_ = std::move(shell); }
  // The answer's title as it was when the button was made. Hides the platform title setter on purpose:
  // the button shows its title in the shell.
  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  // Read as its title; the picture is decoration.
  std::optional<std::string> accessibilityLabel() const override {
    if (auto label = UIButton::accessibilityLabel()) return label;
    return title_;
  }
  // Its title's size and colour follow the text scale and contrast.
  void userSettingsDidChange() override;

 protected:
  SurveyHomeVerticalButton() : UIButton(platform::UIButtonType::Custom) {}
  void configWithData(const std::shared_ptr<SurveyItem>& item);

 private:
  std::shared_ptr<platform::UIView> shell_;
  std::shared_ptr<platform::UILabel> label_;
  std::shared_ptr<const platform::UIColor> color_;
  std::optional<std::string> title_;
};

}  // namespace DIZivadoVevadiro
