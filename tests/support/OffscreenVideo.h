#pragma once
// Every SDL test program runs on the same video driver: SDL's offscreen driver stands in for a display.
// Left alone it would load Mesa's EGL, whose allocations outlive the run; the software renderer needs
// none of it.

#include <cstdlib>

namespace testsupport {

inline void useOffscreenVideo() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_VIDEO_EGL_DRIVER", "none", 1);
}

inline void stopUsingOffscreenVideo() {
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("SDL_VIDEO_EGL_DRIVER");
}

}  // namespace testsupport
