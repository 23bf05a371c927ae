/*
 * Scales sizes by the current screen width and the user's text scale: fonts take both factors,
 * line heights the text scale alone.
 */
#include "panels/SurveyScreen.h"

#include <algorithm>

#include "platform/ui/UIApplication.h"
#include "platform/ui/UserSettings.h"

namespace DIZivadoVevadiro {

namespace {
double screenWidth() {
  return platform::UIScreen::mainScreen().bounds().width();
}
}  // namespace

// At 350 points wide, 30 becomes 30 × 350 ÷ 375 = 28; at 414 the clamp yields 375, so 30 stays 30.
double surveyScaledSize(double s) {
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

bool surveyLargerText() {
  return platform::currentUserSettings().largerText();
}

bool surveyIsNarrowScreen() {
  return screenWidth() == 320;
}

}  // namespace DIZivadoVevadiro
