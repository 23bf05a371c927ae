#include "host/WindowLoop.h"

#ifdef DZ_HAVE_SDL2
#include "backends/sdl/WindowHost.h"
#endif

namespace host {

#ifndef DZ_HAVE_SDL2

bool windowModeAvailable() {
  return false;
}
int runWindow(Session&, std::ostream&) {
  return -1;
}

#else

bool windowModeAvailable() {
  return true;
}

namespace {

platform::sdl::WindowHostOptions windowOptions(const Options& options) {
  platform::sdl::WindowHostOptions window;
  window.title = "survey-host";
  window.renderScale = options.scale;
  // Without --scale the whole phone screen stays on the display.
  if (options.scaleGiven) window.windowScale = options.scale;
  return window;
}

}  // namespace

int runWindow(Session& session, std::ostream& err) {
  std::string error;
  auto window = platform::sdl::WindowHost::open(session.window(), windowOptions(session.options()), error);
  if (!window) {
    err << "survey-host: no window: " << error << '\n';
    return -1;
  }
  window->setKeyHandler([&session](SDL_Keycode key) {
    if (key != SDLK_r) return false;
    session.reopen();
    return true;
  });
  window->setScreenReader(&session.screenReader());
  session.open();
  window->run();
  return 0;
}

#endif

}  // namespace host
