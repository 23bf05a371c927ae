// The SDL backend on SDL's offscreen driver: events delivered as a window would get them.

#include <SDL.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "backends/sdl/WindowHost.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "support/OffscreenVideo.h"

namespace {

using namespace DIZivadoVevadiro::platform;

class OffscreenVideo : public ::testing::Environment {
 public:
  void SetUp() override { testsupport::useOffscreenVideo(); }
};
const auto* const offscreenVideo = ::testing::AddGlobalTestEnvironment(new OffscreenVideo);

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProcessState();
    window = makeKeyWindow();
    button = UIButton::buttonWithType();
    button->setFrame(CGRectMake(100, 200, 80, 40));
    button->addTapAction([this] { ++taps; });
    window->addSubview(button);
  }
  void TearDown() override {
    host.reset();
    resetProcessState();
  }

  void open(double windowScale, bool fitDisplay = false) {
    DIZivadoVevadiro::sdl::WindowHostOptions options;
    options.windowScale = windowScale;
    options.fitDisplay = fitDisplay;
    std::string error;
    host = DIZivadoVevadiro::sdl::WindowHost::open(window, options, error);
    ASSERT_TRUE(host) << error;
  }

  // A left click at a point in window pixels.
  void click(int x, int y) {
    SDL_Event event{};
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    for (const auto type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      event.type = type;
      host->handle(event);
    }
  }

  void key(SDL_Keycode code) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = code;
    host->handle(event);
  }

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIButton> button;
  std::unique_ptr<DIZivadoVevadiro::sdl::WindowHost> host;
  int taps = 0;
};

TEST_F(WindowHostTest, AClickIsATapAtTheWindowsScale) {
  open(2);
  click(2 * 140, 2 * 220);
  EXPECT_EQ(taps, 1);
  click(140, 220);
  EXPECT_EQ(taps, 1) << "(70, 110) in points is outside the button";
}

TEST_F(WindowHostTest, WithoutAScaleTheWholeScreenFitsTheDisplay) {
  open(0);
  SDL_Rect display;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &display), 0);
  EXPECT_GT(host->windowScale(), 0);
  EXPECT_LE(host->windowScale(), 2);
  EXPECT_LE(667 * host->windowScale(), display.h);
  EXPECT_LE(375 * host->windowScale(), display.w);
  const double scale = host->windowScale();
  click(static_cast<int>(140 * scale), static_cast<int>(220 * scale));
  EXPECT_EQ(taps, 1);
}

TEST_F(WindowHostTest, AScaleThatWouldNotFitIsLoweredUntilTheWindowFits) {
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  SDL_Rect display;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &display), 0);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // Three pixels a point would make the phone screen 2001 pixels tall, taller than the display.
  ASSERT_GT(667 * 3, display.h);
  open(3, /*fitDisplay=*/true);
  EXPECT_LT(host->windowScale(), 3);
  int width = 0, height = 0, x = 0, y = 0;
  SDL_GetWindowSize(host->sdlWindow(), &width, &height);
  SDL_GetWindowPosition(host->sdlWindow(), &x, &y);
  EXPECT_LE(height, display.h);
  EXPECT_LE(width, display.w);
  EXPECT_GE(y, display.y) << "the top, and the close button, stay on the display";
  EXPECT_GE(x, display.x);
  // Taps still land where the picture shows them.
  const double scale = host->windowScale();
  click(static_cast<int>(140 * scale), static_cast<int>(220 * scale));
  EXPECT_EQ(taps, 1);
  host.reset();

  // A scale that fits is kept as asked.
  open(0.5, /*fitDisplay=*/true);
  EXPECT_EQ(host->windowScale(), 0.5);
}

TEST_F(WindowHostTest, KeysGoToTheHostFirstThenDarkAndQuit) {
  open(1);
  std::vector<SDL_Keycode> seen;
  host->setKeyHandler([&seen](SDL_Keycode code) {
    seen.push_back(code);
    return code == SDLK_r;
  });
  key(SDLK_r);
  key(SDLK_d);
  EXPECT_EQ(window->userInterfaceStyle(), UIUserInterfaceStyle::Dark);
  key(SDLK_d);
  EXPECT_EQ(window->userInterfaceStyle(), UIUserInterfaceStyle::Light);
  EXPECT_TRUE(host->running());
  key(SDLK_q);
  EXPECT_FALSE(host->running());
  EXPECT_EQ(seen, (std::vector<SDL_Keycode>{SDLK_r, SDLK_d, SDLK_d, SDLK_q}));
}

// A screen reader hears every press and release first; what it consumes the window never acts on.
TEST_F(WindowHostTest, TheKeyListenerHearsEveryKeyFirstAndKeepsWhatItConsumes) {
  open(1);
  std::vector<std::pair<bool, std::string>> heard;
  std::vector<SDL_Keycode> handled;
  host->setKeyHandler([&handled](SDL_Keycode code) {
    handled.push_back(code);
    return false;
  });
  host->setKeyListener([&heard](const DesktopKeyEvent& key) {
    heard.emplace_back(key.pressed, key.text);
    return key.text == "q";
  });
  SDL_Event event{};
  event.key.keysym = {SDL_SCANCODE_Q, SDLK_q, KMOD_NONE, 0};
  for (const auto type : {SDL_KEYDOWN, SDL_KEYUP}) {
    event.type = type;
    host->handle(event);
  }
  EXPECT_TRUE(host->running()) << "q was consumed";
  event.key.keysym = {SDL_SCANCODE_D, SDLK_d, KMOD_NONE, 0};
  event.type = SDL_KEYDOWN;
  host->handle(event);
  EXPECT_EQ(window->userInterfaceStyle(), UIUserInterfaceStyle::Dark);
  EXPECT_EQ(heard, (std::vector<std::pair<bool, std::string>>{{true, "q"}, {false, "q"}, {true, "d"}}));
  EXPECT_EQ(handled, (std::vector<SDL_Keycode>{SDLK_d}));
}

// Tab goes round the elements, as desktop dialogs do.
TEST_F(WindowHostTest, TabWrapsAtTheEnd) {
  auto second = UIButton::buttonWithType();
  second->setFrame(CGRectMake(100, 300, 80, 40));
  second->setAccessibilityLabel("second");
  button->setAccessibilityLabel("first");
  window->addSubview(second);
  ScreenReader reader(window);
  open(1);
  host->setScreenReader(&reader);
  const auto focused = [&] { return reader.focusedView()->accessibilityLabel().value_or(""); };
  key(SDLK_TAB);
  EXPECT_EQ(focused(), "first");
  key(SDLK_TAB);
  EXPECT_EQ(focused(), "second");
  key(SDLK_TAB);
  EXPECT_EQ(focused(), "first");
  host->setScreenReader(nullptr);
}

// A screen reader heard listening on the bus counts as one running; the host's own choice stays.
TEST_F(WindowHostTest, AListeningScreenReaderCountsAsRunning) {
  open(1);
  EXPECT_FALSE(window->userSettings().screenReaderRunning);
  host->setScreenReaderListening(true);
  EXPECT_TRUE(window->userSettings().screenReaderRunning);
  host->setScreenReaderListening(false);
  EXPECT_FALSE(window->userSettings().screenReaderRunning);
  host.reset();

  UserSettings chosen = window->userSettings();
  chosen.screenReaderRunning = true;
  window->setUserSettings(chosen);
  open(1);
  host->setScreenReaderListening(true);
  host->setScreenReaderListening(false);
  EXPECT_TRUE(window->userSettings().screenReaderRunning) << "the host said one runs";
}

// Keys as X reports them: screen readers bind commands to the hardware code and read the symbol's name.
TEST(DesktopKeyEvents, KeysAreReportedInXsTerms) {
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    Uint16 mod;
    const char* typed;
    std::uint32_t keysym, keycode;
    std::string text;
    std::uint32_t modifiers;
  };
  const Case cases[] = {
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, "", 0xFF09, 23, "Tab", 0},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, "", 0xFE20, 23, "ISO_Left_Tab", kDesktopShift},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, " ", 0x20, 65, "space", 0},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, "", 0xFF8D, 104, "KP_Enter", 0},
      // The keypad moves without Num Lock (KP_Insert is Orca's key) and types with it.
      {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NONE, "", 0xFF9E, 90, "KP_Insert", 0},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, "0", 0xFFB0, 90, "KP_0", kDesktopNumLock},
      {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a", 'a', 38, "a", 0},
      {SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A", 'A', 38, "A", kDesktopShift},
      // Without the text it typed, a letter is still cased by Shift and Caps Lock.
      {SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, "", 'A', 38, "A", kDesktopLock},
      {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_LALT, "", 'a', 38, "a", kDesktopControl | kDesktopAlt},
      // Beyond Latin-1 a character's symbol is its code above 0x1000000.
      {SDL_SCANCODE_E, SDLK_e, KMOD_NONE, "\xE2\x82\xAC", 0x010020AC, 26, "\xE2\x82\xAC", 0},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, "", 0xFFE1, 50, "Shift_L", kDesktopShift},
      {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, KMOD_NONE, "", 0, 0, "", 0},
  };
  for (const Case& c : cases) {
    SDL_KeyboardEvent key{};
    key.type = SDL_KEYDOWN;
    key.timestamp = 1234;
    key.keysym = {c.scancode, c.sym, c.mod, 0};
    const DesktopKeyEvent event = DIZivadoVevadiro::sdl::desktopKeyEvent(key, c.typed);
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(event.pressed);
    EXPECT_EQ(event.keysym, c.keysym);
    EXPECT_EQ(event.keycode, c.keycode);
    EXPECT_EQ(event.text, c.text);
    EXPECT_EQ(event.modifiers, c.modifiers);
    EXPECT_EQ(event.time, 1234u);
  }
}

// Esc is the escape gesture: the front view of the window is asked to dismiss itself; the host goes on.
TEST_F(WindowHostTest, EscapeDismissesTheFrontViewAndDoesNotQuit) {
  class Dismissable : public UIView {
   public:
    bool accessibilityPerformEscape() override {
      ++escapes;
      return true;
    }
    int escapes = 0;
  };
  auto front = std::shared_ptr<Dismissable>(new Dismissable());
  window->addSubview(front);
  open(1);
  key(SDLK_ESCAPE);
  EXPECT_EQ(front->escapes, 1);
  EXPECT_TRUE(host->running());
  // One that takes no touches is not asked.
  front->setUserInteractionEnabled(false);
  key(SDLK_ESCAPE);
  EXPECT_EQ(front->escapes, 1);
}

TEST_F(WindowHostTest, AFrameHandlesWhatIsQueuedAndAnswersWhetherToGoOn) {
  open(1);
  host->draw();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EXPECT_FALSE(host->frame());
}

double luminance(double red, double green, double blue) {
  const auto linear = [](double channel) {
    channel /= 255;
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

double contrast(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Whatever the ring is drawn on (card, mask, element, light or dark), one of its tones stands out 3:1.
TEST(FocusRing, OneToneStandsOutAgainstAnyColour) {
  double worst = 21;
  for (int red = 0; red <= 255; red += 5)
    for (int green = 0; green <= 255; green += 5)
      for (int blue = 0; blue <= 255; blue += 5) {
        const double background = luminance(red, green, blue);
        double best = 0;
        for (const auto& tone : DIZivadoVevadiro::sdl::kFocusRing)
          best = std::max(best, contrast(background, luminance(tone.red, tone.green, tone.blue)));
        worst = std::min(worst, best);
      }
  EXPECT_GE(worst, 3.0);
  // The tones against each other, so the ring reads as one even where a tone matches the background.
  const auto& [outer, inner] = DIZivadoVevadiro::sdl::kFocusRing;
  EXPECT_GE(
      contrast(luminance(outer.red, outer.green, outer.blue), luminance(inner.red, inner.green, inner.blue)),
      3.0);
}

// The pixel of the drawn window at a point in window pixels, as 0xRRGGBB.
Uint32 pixelAt(SDL_Renderer* renderer, int x, int y) {
  Uint32 pixel = 0;
  const SDL_Rect one{x, y, 1, 1};
  SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGB888, &pixel, 4);
  return pixel & 0xFFFFFF;
}

TEST_F(WindowHostTest, TheRingFollowsAFocusThatAScreenChangeMoved) {
  open(1);
  ScreenReader reader(window);
  host->setScreenReader(&reader);
  auto other = UIButton::buttonWithType();
  other->setFrame(CGRectMake(100, 300, 80, 40));
  window->addSubview(other);
  host->draw();
  // Nothing else changes on screen: the focus a screen change moved must still be drawn. (An idle
  // frame() would wait for an event; its turn and its drawing are what count here.)
  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, other);
  RunLoop::main().runOneTurn();
  host->draw();
  SDL_Renderer* renderer = SDL_GetRenderer(host->sdlWindow());
  ASSERT_TRUE(renderer);
  const auto& [outer, inner] = DIZivadoVevadiro::sdl::kFocusRing;
  const Uint32 outerColour = (Uint32{outer.red} << 16) | (Uint32{outer.green} << 8) | outer.blue;
  const Uint32 innerColour = (Uint32{inner.red} << 16) | (Uint32{inner.green} << 8) | inner.blue;
  EXPECT_EQ(pixelAt(renderer, 100 - inner.width - 1, 320), outerColour);
  EXPECT_EQ(pixelAt(renderer, 100 - 1, 320), innerColour);
  host->setScreenReader(nullptr);
}

// A GLib source whose descriptor becomes ready ends an idle wait, and is dispatched by the frame.
TEST_F(WindowHostTest, AnIdleFrameServesGLibSources) {
  open(1);
  host->draw();
  ASSERT_EQ(host->millisecondsToNextFrame(), -1) << "idle: the wait has no limit of its own";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int served = 0;
  GIOChannel* channel = g_io_channel_unix_new(fds[0]);
  const guint source = g_io_add_watch(
      channel, G_IO_IN,
      +[](GIOChannel* from, GIOCondition, gpointer count) {
        char byte;
        gsize read = 0;
        g_io_channel_read_chars(from, &byte, 1, &read, nullptr);
        ++*static_cast<int*>(count);
        return gboolean{TRUE};
      },
      &served);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  // Were the descriptor not watched, this frame would wait for an SDL event that never comes; a
  // far timer bounds that wait, so such a fault fails the test instead of hanging it.
  const auto guard = RunLoop::main().addTimer(RunLoop::main().now() + 10, [] {});
  EXPECT_TRUE(host->frame());
  EXPECT_EQ(served, 1);
  RunLoop::main().cancelTimer(guard);
  g_source_remove(source);
  g_io_channel_unref(channel);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
