#pragma once
// Controls and buttons. A tap on a control runs its tap actions when the control is enabled.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace DIZivadoVevadiro::platform {

enum class UIControlState { Normal };
enum class UIButtonType { Custom = 0, System = 1 };

class UIControl : public UIView {
 public:
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Tap actions run in the order added, each time the control is tapped while enabled.
  void addTapAction(std::function<void()> action);
  void sendTapActions();

  // Adds not-enabled to the traits while disabled.
  UIAccessibilityTraits accessibilityTraits() const override;

 protected:
  UIControl() = default;

 private:
  bool enabled_ = true;
  std::vector<std::function<void()>> tapActions_;
};

class UIButton : public UIControl {
 public:
  static std::shared_ptr<UIButton> buttonWithType(UIButtonType type = UIButtonType::Custom);

  UIButtonType buttonType() const { return type_; }
  std::optional<std::string> titleForState(UIControlState) const;
  void setTitle(std::optional<std::string> title, UIControlState state = UIControlState::Normal);
  std::shared_ptr<UIImage> imageForState(UIControlState) const { return image_; }
  void setImage(std::shared_ptr<UIImage> image, UIControlState state = UIControlState::Normal);
  void setTitleColor(std::shared_ptr<const UIColor> color, UIControlState state = UIControlState::Normal);

  // Made on first use and kept as subviews.
  std::shared_ptr<UILabel> titleLabel();
  std::shared_ptr<UIImageView> imageView();

  UIEdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(UIEdgeInsets insets);
  UIEdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(UIEdgeInsets insets);
  UIEdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(UIEdgeInsets insets);

  CGSize intrinsicContentSize() const override;
  // A title that wraps onto several lines: the button is then measured at the width layout gives it,
  // tall enough for every line of its title. Off by default, where the title's one-line height counts.
  bool titleWraps() const { return titleWraps_; }
  void setTitleWraps(bool wraps);
  bool measuresAtLayoutWidth() const override { return titleWraps_; }
  void setLayoutWidth(std::optional<double> width) override { layoutWidth_ = width; }
  // Image then title in the layout direction, centred as a group inside the content insets; the edge
  // insets then shift each.
  void layoutSubviews() override;
  // Corners that follow the height: the layer's corner radius is half of it at every layout, so the
  // button stays a pill however tall its content makes it. Off by default.
  bool capsule() const { return capsule_; }
  void setCapsule(bool capsule);

  // By default an element, read as its title or else its image's label.
  bool isAccessibilityElement() const override;
  std::optional<std::string> accessibilityLabel() const override;
  UIAccessibilityTraits accessibilityTraits() const override;

 protected:
  explicit UIButton(UIButtonType type = UIButtonType::Custom);

 private:
  bool hasTitle() const;
  CGSize titleSize() const;
  CGSize imageSize() const;
  CGRect onPixelGrid(CGRect frame) const;

  UIButtonType type_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<UIImage> image_;
  UIEdgeInsets contentInsets_, imageInsets_, titleInsets_;
  bool titleWraps_ = false;
  bool capsule_ = false;
  std::optional<double> layoutWidth_;
};

}  // namespace DIZivadoVevadiro::platform
