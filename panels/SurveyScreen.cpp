#include "panels/SurveyScreen.h"

#include <algorithm>

#include "platform/ui/UIApplication.h"

namespace DIZivadoVevadiro {

namespace {
double screenWidth() {
  return platform::UIScreen::mainScreen().bounds().width();
}
}  // namespace

double surveyScaledSize(double s) {
  return s * std::clamp(screenWidth(), 320.0, 375.0) / 375.0;
}

bool surveyIsNarrowScreen() {
  return screenWidth() == 320;
}

}  // namespace DIZivadoVevadiro
