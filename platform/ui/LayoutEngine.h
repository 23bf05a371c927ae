#pragma once

namespace platform {

class UIWindow;

// Solves the constraints of every view in the window and assigns their frames. Views that keep no
// constraints keep their frames; wrapping labels are measured again at their solved width until the
// frames settle. A required constraint that cannot be met is left out.
void layoutWindow(UIWindow& window);

}  // namespace platform
