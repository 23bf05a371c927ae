#pragma once
// The gallery's accessibility view: each screen with every element's frame outlined in a colour, and
// the elements' order, labels and traits listed beside it.

#include <string>
#include <vector>

#include "platform/ui/UIAccessibility.h"

namespace host {

struct AccessibilityShot {
  std::string image;  // the screen's PNG, relative to the page
  std::string title;
  double width = 0, height = 0;  // points, the size the image is shown at
  bool rightToLeft = false;
};

// One screen of the page, as HTML.
std::string accessibilitySection(
    const AccessibilityShot& shot,
    const std::vector<DIZivadoVevadiro::platform::AccessibilityElement>& elements);

// The whole page around the sections, as HTML.
std::string accessibilityPage(const std::vector<std::string>& sections);

}  // namespace host
