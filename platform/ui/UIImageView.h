#pragma once

#include <memory>

#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

namespace DIZivadoVevadiro::platform {

class UIImageView : public UIView {
 public:
  static std::shared_ptr<UIImageView> create(std::shared_ptr<UIImage> image = nullptr);

  const std::shared_ptr<UIImage>& image() const { return image_; }
  void setImage(std::shared_ptr<UIImage> image);
  // The image's natural size, or none without an image.
  CGSize intrinsicContentSize() const override;
  // The image scaled to fill the bounds.
  void drawContent(DrawingContext& context) const override;
  CGRect contentExtent(UIUserInterfaceStyle style, UIUserInterfaceLayoutDirection direction) const override;

  // By default an element when it was given a label.
  bool isAccessibilityElement() const override;
  UIAccessibilityTraits accessibilityTraits() const override;

 protected:
  UIImageView();

 private:
  std::shared_ptr<UIImage> image_;
};

}  // namespace DIZivadoVevadiro::platform
