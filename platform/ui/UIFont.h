#pragma once
// System fonts of a size and a weight.

#include <DIZivadoVevadiro/Export.h>

#include <memory>

namespace DIZivadoVevadiro::platform {

inline constexpr double UIFontWeightRegular = 0.0;
inline constexpr double UIFontWeightMedium = 0.23;
inline constexpr double UIFontWeightSemibold = 0.3;
inline constexpr double UIFontWeightBold = 0.4;

class DIZIVADOVEVADIRO_EXPORT UIFont {
 public:
  static std::shared_ptr<const UIFont> systemFontOfSize(double pointSize,
                                                        double weight = UIFontWeightRegular);
  UIFont(double pointSize, double weight) : pointSize_(pointSize), weight_(weight) {}

  double pointSize() const { return pointSize_; }
  double weight() const { return weight_; }
  // CSS-style weight (400 regular, 500 medium, 600 semibold, 700 bold) for the text engine.
  int cssWeight() const;
  bool operator==(const UIFont&) const = default;

 private:
  double pointSize_;
  double weight_;
};

}  // namespace DIZivadoVevadiro::platform
