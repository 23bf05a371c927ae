// A host application with a window: it makes its key window, opens the survey through the router when
// it starts and again on r, prints the tracking calls and the callback, and leaves the rest to the SDL
// backend (clicks and touches are taps, Tab and Shift-Tab move the focus, Enter or Space activates,
// Esc is the escape gesture, d switches light and dark, q quits). Desktop screen readers see it on
// the accessibility bus and hear its keys first.
//
//   sdl-host [--dark] [--rtl] [--languages ar,en]

#include <DIZivadoVevadiro/sdl.h>
#ifdef SDL_HOST_ATSPI
#include <DIZivadoVevadiro/atspi.h>
#endif

#include <SDL.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace DIZivadoVevadiro::platform;

namespace {

KeyWindowOptions windowOptions(int argc, char** argv) {
  KeyWindowOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dark") == 0) {
      options.style = UIUserInterfaceStyle::Dark;
    } else if (std::strcmp(argv[i], "--rtl") == 0) {
      options.direction = UIUserInterfaceLayoutDirection::RightToLeft;
    } else if (std::strcmp(argv[i], "--languages") == 0 && i + 1 < argc) {
      std::string list = argv[++i];
      for (std::size_t start = 0, comma = 0; comma != std::string::npos; start = comma + 1) {
        comma = list.find(',', start);
        options.languages.push_back(list.substr(start, comma - start));
      }
    }
  }
  return options;
}

// The texts the host shows; every key is optional, and a missing text leaves its place empty.
Dictionary content() {
  const auto option = [](const char* value, const char* bold) {
    return Value(Dictionary{{"value", value}, {"bold", bold}});
  };
  return Dictionary{
      {"diseaseId", "D-1"},
      {"itemIds", Array{"I-1", "I-2"}},
      {"from", "result_page"},
      {"homeTitle", "Was this diagnosis right?"},
      {"homeYesOption", "Yes"},
      {"homeNoOption", "No"},
      {"homeNotsureOption", "Not sure"},
      {"noPanelDesc", "What was wrong with it?"},
      {"noPanelOption", Array{option("The symptoms do not match mine", "symptoms"),
                              option("The advice did not help", "advice")}},
      {"notsurePanelDesc", "What made you unsure?"},
      {"notsurePanelOption", Array{option("I need to see a doctor first", "doctor")}},
      {"submitText", "Submit"},
      {"endTitle", "Thank you!"},
      {"endDesc", "Your answer helps us get better."},
  };
}

void openSurvey() {
  const HostCallback callback = [](const std::optional<Dictionary>&) {
    std::cout << "{\"call\":\"host.callback\"}" << std::endl;
  };
  Router::shared().perform(DIZivadoVevadiro::Target_Survey::kRouterName,
                           DIZivadoVevadiro::Target_Survey::kShowAction,
                           Dictionary{{"content", content()}, {"callback", callback}});
}

}  // namespace

int main(int argc, char** argv) {
  SurveyTracking::setSink(std::make_shared<JsonLinesTrackingSink>(std::cout));
  auto window = makeKeyWindow(windowOptions(argc, argv));

  DIZivadoVevadiro::sdl::WindowHostOptions options;
  options.title = "sdl-host";
  options.renderScale = UIScreen::mainScreen().scale();
  std::string error;
  auto host = DIZivadoVevadiro::sdl::WindowHost::open(window, options, error);
  if (!host) {
    std::cerr << "sdl-host: no window: " << error << '\n';
    return 1;
  }
  host->setKeyHandler([](SDL_Keycode key) {
    if (key != SDLK_r) return false;
    openSurvey();
    return true;
  });

  // Keyboard focus and the desktop's screen readers both go through one screen reader on the window.
  auto reader = std::make_unique<ScreenReader>(window);
  host->setScreenReader(reader.get());
#ifdef SDL_HOST_ATSPI
  DIZivadoVevadiro::atspi::BridgeOptions exposed;
  exposed.applicationName = exposed.windowTitle = options.title;
  exposed.placement = [&host] {
    const CGPoint at = host->screenPosition();
    return DIZivadoVevadiro::atspi::WindowPlacement{at.x, at.y, host->windowScale()};
  };
  // A screen reader listening on the bus counts as running, as the desktop's setting does.
  exposed.screenReaderListening = [&host](bool listening) { host->setScreenReaderListening(listening); };
  std::string why;
  auto bridge = DIZivadoVevadiro::atspi::Bridge::start(window, *reader, exposed,
                                                       why);  // null without an accessibility bus
  // The screen readers hear each key before the window acts on it, and keep their own commands.
  if (bridge) host->setKeyListener([&bridge](const DesktopKeyEvent& key) { return bridge->key(key); });
#endif

  openSurvey();
  // Everything runs on this thread: each frame turns the run loop once, so the survey's timers fire.
  while (host->frame()) {
  }
#ifdef SDL_HOST_ATSPI
  host->setKeyListener(nullptr);
  bridge.reset();
#endif
  host.reset();
  reader.reset();
  DIZivadoVevadiro::resetProcessState();
  return 0;
}
