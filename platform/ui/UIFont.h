#pragma once
/// @file
/// System fonts of a size and a weight.

#include <DIZivadoVevadiro/Export.h>

#include <memory>

namespace DIZivadoVevadiro::platform {

/// The regular weight.
inline constexpr double UIFontWeightRegular = 0.0;
/// The medium weight.
inline constexpr double UIFontWeightMedium = 0.23;
/// The semibold weight.
inline constexpr double UIFontWeightSemibold = 0.3;
/// The bold weight.
inline constexpr double UIFontWeightBold = 0.4;

/// A font: the system's sans face at a size and weight. Immutable and shared through
/// `std::shared_ptr<const UIFont>`, so any thread may read one.
class DIZIVADOVEVADIRO_EXPORT UIFont {
 public:
  /// The system font at `pointSize` points and `weight` (UIFontWeight...).
  static std::shared_ptr<const UIFont> systemFontOfSize(double pointSize,
                                                        double weight = UIFontWeightRegular);
  /// As systemFontOfSize(), for callers that keep the font by value.
  UIFont(double pointSize, double weight) : pointSize_(pointSize), weight_(weight) {}

  /// Size in points, before the user's text scale.
  double pointSize() const { return pointSize_; }
  /// Weight, as the UIFontWeight constants measure it.
  double weight() const { return weight_; }
  /// CSS-style weight (400 regular, 500 medium, 600 semibold, 700 bold) for the text engine.
  int cssWeight() const;
  /// Same size and weight.
  bool operator==(const UIFont&) const = default;

 private:
  double pointSize_;
  double weight_;
};

}  // namespace DIZivadoVevadiro::platform
