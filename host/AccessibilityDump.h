#pragma once
// What the screen reader finds, as JSON lines for the script commands and the gallery.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIAccessibility.h"

namespace host {

// {"label":…,"value":…,"hint":…,"traits":[…],"frame":[x,y,w,h]}, absent texts as null.
void appendElement(std::string& out, const DIZivadoVevadiro::platform::AccessibilityElement& element);

// {"call":"host.a11y","focus":I or null,"elements":[ELEMENT,…]}
std::string a11yJsonLine(const std::vector<DIZivadoVevadiro::platform::AccessibilityElement>& elements,
                         std::optional<std::size_t> focus);

// {"call":"host.announcements","texts":[…]}
std::string announcementsJsonLine(const std::vector<std::string>& texts);

}  // namespace host
