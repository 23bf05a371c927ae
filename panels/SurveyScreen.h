#pragma once
// Sizes that follow the main screen's width. The width is read on every call, so a value always
// matches the screen in effect when it is computed.

namespace DIZivadoVevadiro {

// s × clamp(W, 320, 375) ÷ 375: s itself from 375 points up, s × 320 ÷ 375 at 320 and below.
double surveyScaledSize(double s);
// Exactly 320 points wide; 321 is not narrow.
bool surveyIsNarrowScreen();

}  // namespace DIZivadoVevadiro
