// The SDL backend on SDL's offscreen driver: events delivered as a window would get them.

#include <gtest/gtest.h>

#include <cstdlib>

#include "backends/sdl/WindowHost.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"

namespace {

using namespace platform;

// SDL's offscreen driver stands in for a display. Left alone it would load Mesa's EGL, whose
// allocations outlive the run; the software renderer needs none of it.
class OffscreenVideo : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_VIDEO_EGL_DRIVER", "none", 1);
  }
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

  void open(double windowScale) {
    sdl::WindowHostOptions options;
    options.windowScale = windowScale;
    std::string error;
    host = sdl::WindowHost::open(window, options, error);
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
  std::unique_ptr<sdl::WindowHost> host;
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

TEST_F(WindowHostTest, AFrameHandlesWhatIsQueuedAndAnswersWhetherToGoOn) {
  open(1);
  host->draw();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EXPECT_FALSE(host->frame());
}

}  // namespace
