/*
 * Adjusts colours for increased contrast by searching for the nearest shade that reaches a wanted
 * ratio.
 */
#include "panels/SurveyStyle.h"

#include "platform/ui/UserSettings.h"

namespace DIZivadoVevadiro::style {

using platform::CGColor;

CGColor shadeAgainst(CGColor color, CGColor background, double ratio) {
  if (platform::contrastRatio(color, background) >= ratio) return color;
  // Towards black on a light background, towards white on a dark one; either keeps the hue.
  const bool darken = platform::relativeLuminance(background) > 0.18;
  // Each step mixes from the original colour, not the last shade: at step 25 a channel of 0.8
  // darkens to 0.6, or one of 0.2 lightens to 0.4. Step 100 ends at black or white, returned even
  // if the ratio is still not met.
  CGColor shade = color;
  for (int step = 1; step <= 100 && platform::contrastRatio(shade, background) < ratio; ++step) {
    const double t = step / 100.0;
    const auto mix = [&](double c) { return darken ? c * (1 - t) : c + (1 - c) * t; };
    shade = {mix(color.red), mix(color.green), mix(color.blue), color.alpha};
  }
  return shade;
}

bool increasedContrast() {
  return platform::currentUserSettings().increasedContrast;
}

std::shared_ptr<const platform::UIColor> onCard(std::shared_ptr<const platform::UIColor> color,
                                                double ratio) {
  // A null colour passes through, so callers may hand on an absent one.
  if (!color || !increasedContrast()) return color;
  using platform::UIUserInterfaceStyle;
  // Each appearance is measured against its own card face, so one may change while the other
  // stays.
  return platform::UIColor::dynamic(shadeAgainst(color->resolvedColor(UIUserInterfaceStyle::Light),
                                                 platform::colorFromHex(kCardFaceLight), ratio),
                                    shadeAgainst(color->resolvedColor(UIUserInterfaceStyle::Dark),
                                                 platform::colorFromHex(kCardFaceDark), ratio));
}

}  // namespace DIZivadoVevadiro::style
