#pragma once
// The part of a panel that scrolls when its card is capped to fit the window.

#include <memory>

#include "platform/ui/UIScrollView.h"

namespace DIZivadoVevadiro {

// Below the labels' resistance to compression (750), so a capped card shortens its scrolling part
// before any text.
inline constexpr double kSurveyScrollAreaGivesWay = 700;

// A scroll view holding `content` at its top, as wide as itself, and as tall as the content unless its
// card is capped.
std::shared_ptr<platform::UIScrollView> makeSurveyScrollArea(
    const std::shared_ptr<platform::UIView>& content);

}  // namespace DIZivadoVevadiro
