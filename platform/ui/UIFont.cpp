/*
 * Makes system fonts, with negative sizes raised to 0, and maps their weights to CSS steps.
 */
#include "platform/ui/UIFont.h"

#include <algorithm>

namespace DIZivadoVevadiro::platform {

std::shared_ptr<const UIFont> UIFont::systemFontOfSize(double pointSize, double weight) {
  return std::make_shared<const UIFont>(std::max(pointSize, 0.0), weight);
}

int UIFont::cssWeight() const {
  // Tested from the heaviest down, so in-between weights take the lower step: 0.35 gives 600.
  if (weight_ >= UIFontWeightBold) return 700;
  if (weight_ >= UIFontWeightSemibold) return 600;
  if (weight_ >= UIFontWeightMedium) return 500;
  return 400;
}

}  // namespace DIZivadoVevadiro::platform
