#pragma once
// The interactive window, on the SDL backend: a click or a touch is a tap; d toggles dark, r opens
// again, q quits, Esc is the escape gesture.

#include <ostream>

#include "host/Session.h"

namespace host {

// Whether this build has a window mode at all.
bool windowModeAvailable();

// Opens the survey in a window and runs until quit on the session's (real) clock. Answers the exit
// status, or -1 when no window can be opened (no SDL2 in this build, or no display).
int runWindow(Session& session, std::ostream& err);

}  // namespace host
