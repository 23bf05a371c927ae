// The keyboard in the window drives the screen reader, headless on SDL's offscreen video driver.

#include <SDL.h>
#include <gtest/gtest.h>

#ifdef DZ_HAVE_SDL2

#include "SdlWindowFixture.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIButton.h"

namespace {

using namespace DIZivadoVevadiro::platform;

SDL_Event keyDown(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  return event;
}

class WindowKeys : public SdlWindowFixture {
 protected:
  void SetUp() override {
    SdlWindowFixture::SetUp();
    for (double top : {20.0, 120.0}) {
      auto button = UIButton::buttonWithType();
      button->setFrame(CGRectMake(50, top, 100, 40));
      button->setTitle(top < 100 ? "First" : "Second");
      button->addTapAction([this, top] { tapped.push_back(top); });
      window->addSubview(button);
    }
    reader = std::make_unique<ScreenReader>(window);
    openHost();
    if (IsSkipped()) return;
    host->setScreenReader(reader.get());
  }
  void TearDown() override {
    host.reset();  // it points at the reader
    reader.reset();
    SdlWindowFixture::TearDown();
  }

  // The pixel the window shows at a point, as 0xRRGGBB.
  std::uint32_t shownAt(int x, int y) {
    SDL_Renderer* renderer = SDL_GetRenderer(host->sdlWindow());
    if (!renderer) return 0;
    std::uint32_t pixel = 0;
    const SDL_Rect one{x, y, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return pixel & 0xFFFFFF;
  }

  std::unique_ptr<ScreenReader> reader;
  std::vector<double> tapped;
};

TEST_F(WindowKeys, TabShiftTabAndEnterDriveTheFocus) {
  host->handle(keyDown(SDLK_TAB));
  EXPECT_EQ(reader->focusedIndex(), 0u);
  host->handle(keyDown(SDLK_TAB));
  EXPECT_EQ(reader->focusedIndex(), 1u);
  host->handle(keyDown(SDLK_RETURN));
  SDL_SetModState(KMOD_LSHIFT);
  host->handle(keyDown(SDLK_TAB));
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(reader->focusedIndex(), 0u);
  host->handle(keyDown(SDLK_SPACE));
  host->handle(keyDown(SDLK_KP_ENTER));
  EXPECT_EQ(tapped, (std::vector<double>{120, 20, 20}));
  EXPECT_TRUE(host->running());
}

TEST_F(WindowKeys, TheFocusRingSurroundsTheFocusedElement) {
  host->draw();
  const std::uint32_t background = shownAt(48, 18);
  host->handle(keyDown(SDLK_TAB));
  host->draw();
  // Just outside the first button's frame (50, 20, 100, 40), not around the second: the dark tone next
  // to the frame, the light one outside it.
  constexpr std::uint32_t kDark = 0x0A2A66u, kLight = 0xFFFFFFu;
  EXPECT_EQ(shownAt(48, 18), kDark);
  EXPECT_EQ(shownAt(151, 40), kDark);
  EXPECT_EQ(shownAt(45, 40), kLight);
  EXPECT_EQ(shownAt(154, 40), kLight);
  EXPECT_NE(shownAt(48, 118), kDark);
  EXPECT_NE(background, kDark);
}

// Around a pill the ring is a pill too: along the straight edges as around a rectangle, and clear of
// the corners of the pill's box, where it follows the round ends.
TEST_F(WindowKeys, TheRingFollowsARoundedElementsCorners) {
  window->subviews().front()->layer().cornerRadius = 20;
  host->draw();
  const std::uint32_t corner = shownAt(48, 18);
  host->handle(keyDown(SDLK_TAB));
  host->draw();
  constexpr std::uint32_t kDark = 0x0A2A66u, kLight = 0xFFFFFFu;
  EXPECT_EQ(shownAt(100, 18), kDark) << "above the straight top edge";
  EXPECT_EQ(shownAt(100, 15), kLight);
  EXPECT_EQ(shownAt(48, 40), kDark) << "left of the round end";
  EXPECT_EQ(shownAt(48, 18), corner) << "the box's corner is outside the ring";
}

// With increased contrast the ring is black outside and white inside, so that one of its lines stands
// out at least 4.5:1 from any background.
TEST_F(WindowKeys, WithIncreasedContrastTheRingHasABlackAndAWhiteLine) {
  window->setUserSettings({.increasedContrast = true});
  host->handle(keyDown(SDLK_TAB));
  host->draw();
  // The frame (50, 20, 100, 40): white 1 to 3 pixels outside it, black 4 and 5 pixels outside.
  EXPECT_EQ(shownAt(49, 30), 0xFFFFFFu);
  EXPECT_EQ(shownAt(47, 30), 0xFFFFFFu);
  EXPECT_EQ(shownAt(46, 30), 0x000000u);
  EXPECT_EQ(shownAt(45, 30), 0x000000u);
}

}  // namespace

#endif
