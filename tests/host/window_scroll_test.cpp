// The mouse in the window: a click taps, a drag with the button held and the wheel scroll, headless on
// SDL's offscreen video driver.

#include <SDL.h>
#include <gtest/gtest.h>

#ifdef DZ_HAVE_SDL2

#include "SdlWindowFixture.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"

namespace {

using namespace DIZivadoVevadiro::platform;

SDL_Event button(Uint32 type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event motion(int x, int y, Uint32 state) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  event.motion.state = state;
  return event;
}

// A 100-point-high scroll view at the window's top holding a 400-point-high button.
class WindowMouse : public SdlWindowFixture {
 protected:
  void SetUp() override {
    SdlWindowFixture::SetUp();
    scroll = UIScrollView::create();
    scroll->setFrame(CGRectMake(0, 0, 200, 100));
    window->addSubview(scroll);
    auto tall = UIButton::buttonWithType();
    tall->setFrame(CGRectMake(0, 0, 200, 400));
    tall->addTapAction([this] { ++taps; });
    scroll->addSubview(tall);
    openHost();
  }

  std::shared_ptr<UIScrollView> scroll;
  int taps = 0;
};

TEST_F(WindowMouse, DragWithTheButtonHeldScrollsAndIsNoClick) {
  host->handle(button(SDL_MOUSEBUTTONDOWN, 100, 90));
  host->handle(motion(100, 60, SDL_BUTTON_LMASK));
  host->handle(motion(100, 30, SDL_BUTTON_LMASK));
  host->handle(button(SDL_MOUSEBUTTONUP, 100, 30));
  EXPECT_EQ(scroll->contentOffset().y, 60);
  EXPECT_EQ(taps, 0);
  host->handle(motion(100, 90, 0));  // no button held: nothing moves
  EXPECT_EQ(scroll->contentOffset().y, 60);

  host->handle(button(SDL_MOUSEBUTTONDOWN, 100, 50));
  host->handle(button(SDL_MOUSEBUTTONUP, 100, 50));
  EXPECT_EQ(taps, 1) << "a click still taps";
}

// Each turn of the wheel is read at the point the event carries, whatever the real pointer does.
TEST_F(WindowMouse, WheelScrollsWhatIsUnderThePointer) {
#if !SDL_VERSION_ATLEAST(2, 26, 0)
  GTEST_SKIP() << "SDL before 2.26 carries no pointer position in a wheel event";
#endif
  const double step = DIZivadoVevadiro::sdl::WindowHost::kWheelStep;
  const struct {
    int x, y, notches;
    double offset;
    const char* what;
  } turns[] = {
      {100, 50, -2, 2 * step, "towards the user over the scroll view: further down the content"},
      {100, 50, 1, step, "away from the user: back up"},
      {100, 150, -2, step, "below the scroll view: nothing under the pointer scrolls"},
      {199, 99, 5, 0, "at the scroll view's last point, past its top: stops at the top"},
  };
  for (const auto& turn : turns) {
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = turn.notches;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    wheel.wheel.mouseX = turn.x;
    wheel.wheel.mouseY = turn.y;
#endif
    host->handle(wheel);
    EXPECT_EQ(scroll->contentOffset().y, turn.offset) << turn.what;
  }
}

}  // namespace

#endif  // DZ_HAVE_SDL2
