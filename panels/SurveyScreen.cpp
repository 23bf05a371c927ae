/*
 * Turns design sizes into sizes for the current screen and text setting. Two separate factors are
 * read afresh for each size: the screen width, which can only shrink it, and the user's text
 * scale. Fonts take both, line heights take the text scale alone, and pictures take it only when
 * it exceeds 1.
 */
#include "panels/SurveyScreen.h"

#include <algorithm>

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UserSettings.h"

namespace DIZivadoVevadiro {

namespace {
double screenWidth() {
  return platform::UIScreen::mainScreen().bounds().width();
}
}  // namespace

double surveyScaledSize(double s) {
  // At 320 points wide, a size of 15 becomes 15 × 320 ÷ 375 = 12.8.
  return s * std::clamp(screenWidth(), 320.0, 375.0) / 375.0;
}

double surveyFontSize(double s) {
  const double scale = platform::currentUserSettings().textScale;
  return scale == 1 ? surveyScaledSize(s) : surveyScaledSize(s) * scale;
}

double surveyLineHeight(double height) {
  const double scale = platform::currentUserSettings().textScale;
  return scale == 1 ? height : height * scale;
}

double surveySizeScale() {
  return std::max(platform::currentUserSettings().textScale, 1.0);
}

double surveyGlyphSize(double s) {
  const double scale = surveySizeScale();
  return scale == 1 ? s : s * scale;
}

std::shared_ptr<platform::UIImage> surveyGlyphImage(const std::shared_ptr<platform::UIImage>& image,
                                                    double maxScale) {
  // A cap below 1 counts as 1, so the picture never shrinks. With a text scale of 2 and a cap of
  // 1.5, 20 × 10 becomes 30 × 15.
  const double scale = std::min(surveySizeScale(), std::max(maxScale, 1.0));
  if (!image || scale == 1) return image;
  const platform::CGSize size = image->size();
  auto grown = std::make_shared<platform::UIImage>(image->name(), image->svg(),
                                                   platform::CGSize{size.width * scale, size.height * scale});
  grown->setAccessibilityLabel(image->accessibilityLabel());
  return grown;
}

bool surveyLargerText() {
  return platform::currentUserSettings().largerText();
}

bool surveyIsNarrowScreen() {
  return screenWidth() == 320;
}

}  // namespace DIZivadoVevadiro
