#pragma once
// Images: vector artwork (SVG) with a natural size in points.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/foundation/Bundle.h"
#include "platform/ui/Geometry.h"

namespace DIZivadoVevadiro::platform {

class UIImage {
 public:
  // The named image from the resources that ship with `forClass`'s module; absent when there is none.
  // Images are shared: the same name gives the same object.
  static std::shared_ptr<UIImage> imageNamed(std::string_view name, const std::type_info& forClass);
  // Lets go of the shared named images; the next imageNamed makes them anew (a process starting afresh).
  static void forgetNamedImages();
  // An image from SVG bytes that outlive it; absent when they are not a readable SVG.
  static std::shared_ptr<UIImage> imageWithSVG(std::string name, ResourceData svg);

  const std::string& name() const { return name_; }
  CGSize size() const { return size_; }
  const ResourceData& svg() const { return svg_; }
  // What a button showing only this image reads to assistive technology.
  const std::optional<std::string>& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::optional<std::string> label) { accessibilityLabel_ = std::move(label); }

  UIImage(std::string name, ResourceData svg, CGSize size) : name_(std::move(name)), svg_(svg), size_(size) {}

 private:
  std::string name_;
  ResourceData svg_;
  CGSize size_;
  std::optional<std::string> accessibilityLabel_;
};

}  // namespace DIZivadoVevadiro::platform
