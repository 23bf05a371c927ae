#pragma once
// Sizes that follow the main screen's width. The width is read on every call, so a value always
// matches the screen in effect when it is computed.

#include <memory>

namespace DIZivadoVevadiro {
namespace platform {
class UIImage;
}

// s × clamp(W, 320, 375) ÷ 375: s itself from 375 points up, s × 320 ÷ 375 at 320 and below.
double surveyScaledSize(double s);
// A font size: screen-scaled, then times the user's text scale (1 by default, so then exactly the
// screen-scaled size).
double surveyFontSize(double s);
// The user asked for text larger than the standard size: texts wrap instead of shrinking and the
// pills and rows grow with them, at least kSurveyMinimumTarget high.
bool surveyLargerText();
// A fixed line height, times the user's text scale, so that larger lines do not overlap.
double surveyLineHeight(double height);
inline constexpr double kSurveyMinimumTarget = 44;
// The factor pictures, boxes and corners grow by with the text: the user's text scale above 1, else 1.
double surveySizeScale();
// A picture's, box's or corner's size `s` at the standard text size, grown with larger text.
double surveyGlyphSize(double s);
// `image` at its natural size grown with larger text, by surveySizeScale() but at most `maxScale`;
// `image` itself at the standard size.
std::shared_ptr<platform::UIImage> surveyGlyphImage(const std::shared_ptr<platform::UIImage>& image,
                                                    double maxScale = 3.2);
// Exactly 320 points wide; 321 is not narrow.
bool surveyIsNarrowScreen();

}  // namespace DIZivadoVevadiro
