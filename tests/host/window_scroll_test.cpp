// The mouse in the window: a click taps, a drag with the button held and the wheel scroll, headless on
// SDL's dummy video driver.

#include <gtest/gtest.h>

#ifdef DZ_HAVE_SDL2

#include "SdlWindowFixture.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"

namespace {

using namespace platform;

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

TEST_F(WindowMouse, WheelScrollsWhatIsUnderThePointer) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;  // towards the user: further down the content
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  if (y >= 100) GTEST_SKIP() << "the pointer is not over the scroll view";
  host->handle(wheel);
  EXPECT_EQ(scroll->contentOffset().y, 2 * platform::sdl::WindowHost::kWheelStep);
  wheel.wheel.y = 5;
  host->handle(wheel);
  EXPECT_EQ(scroll->contentOffset().y, 0);
}

}  // namespace

#endif  // DZ_HAVE_SDL2
