#include "host/WindowLoop.h"

#ifdef DZ_HAVE_SDL2
#include <SDL.h>

#include <iomanip>
#include <sstream>

#include "backends/sdl/WindowHost.h"
#endif
#ifdef DZ_HAVE_ATSPI
#include "backends/atspi/AtspiBridge.h"
#endif

namespace host {

#ifndef DZ_HAVE_SDL2

bool windowModeAvailable() {
  return false;
}
// Gives the same answer as a failed open, so callers handle both alike.
int runWindow(Session&, std::ostream&) {
  return -1;
}

#else

bool windowModeAvailable() {
  return true;
}

namespace {

DIZivadoVevadiro::sdl::WindowHostOptions windowOptions(const Options& options) {
  DIZivadoVevadiro::sdl::WindowHostOptions window;
  window.title = "survey-host";
  window.renderScale = options.scale;
  // The whole phone screen at that scale, lowered to fit the display; with --scale, said below.
  return window;
}

}  // namespace

int runWindow(Session& session, std::ostream& err) {
  std::string error;
  auto window =
      DIZivadoVevadiro::sdl::WindowHost::open(session.window(), windowOptions(session.options()), error);
  if (!window) {
    err << "survey-host: no window: " << error << '\n';
    return -1;
  }
  if (session.options().scaleGiven && window->windowScale() < session.options().scale) {
    std::ostringstream shown;
    shown << std::setprecision(3) << window->windowScale();
    err << "survey-host: --scale " << session.options().scale
        << " would not fit the display; the window shows " << shown.str()
        << " pixels per point (the frames are still drawn at " << session.options().scale << ")\n";
  }
  window->setKeyHandler([&session](SDL_Keycode key) {
    if (key != SDLK_r) return false;
    session.reopen();
    return true;
  });
  window->setScreenReader(&session.screenReader());
#ifdef DZ_HAVE_ATSPI
  // Desktop screen readers see the window whenever an accessibility bus runs, as with desktop toolkits.
  std::unique_ptr<DIZivadoVevadiro::atspi::Bridge> bridge;
  if (DIZivadoVevadiro::atspi::accessibilityBusRunning()) {
    DIZivadoVevadiro::atspi::BridgeOptions exposed;
    exposed.applicationName = "survey-host";
    exposed.windowTitle = "survey-host";
    exposed.placement = [host = window.get()] {
      const DIZivadoVevadiro::platform::CGPoint at = host->screenPosition();
      return DIZivadoVevadiro::atspi::WindowPlacement{at.x, at.y, host->windowScale()};
    };
    // A screen reader started by hand sets no desktop setting; it is seen listening on the bus.
    exposed.screenReaderListening = [host = window.get()](bool listening) {
      host->setScreenReaderListening(listening);
    };
    bridge = DIZivadoVevadiro::atspi::Bridge::start(session.window(), session.screenReader(),
                                                    std::move(exposed), error);
    if (!bridge) err << "survey-host: not on the accessibility bus: " << error << '\n';
  }
  // Screen readers hear every key first and keep their own commands from the survey.
  if (bridge)
    window->setKeyListener(
        [on = bridge.get()](const DIZivadoVevadiro::platform::DesktopKeyEvent& key) { return on->key(key); });
#endif
  session.open();
  window->run();
  return 0;
}

#endif

}  // namespace host
