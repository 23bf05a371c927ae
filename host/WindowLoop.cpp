#include "host/WindowLoop.h"

#include <cmath>

#include "platform/render/Renderer.h"
#include "platform/runloop/RunLoop.h"

#ifdef DZ_HAVE_SDL2
#include <SDL.h>
#endif

namespace host {

using namespace platform;

bool animating(const UIView& root, double time) {
  if (root.layer().animating(time)) return true;
  for (const auto& subview : root.subviews()) {
    if (animating(*subview, time)) return true;
  }
  return false;
}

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

constexpr int kFrameMilliseconds = 16;

struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;

  ~SdlWindow() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

// Copies the damaged pixels of the drawn frame into the texture.
void upload(SDL_Texture* texture, cairo_surface_t* surface, CGRect damage) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const int x0 = std::max(0, static_cast<int>(std::floor(damage.minX())));
  const int y0 = std::max(0, static_cast<int>(std::floor(damage.minY())));
  const int x1 = std::min(width, static_cast<int>(std::ceil(damage.maxX())));
  const int y1 = std::min(height, static_cast<int>(std::ceil(damage.maxY())));
  if (x1 <= x0 || y1 <= y0) return;
  const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
  const unsigned char* pixels = cairo_image_surface_get_data(surface) + y0 * stride + x0 * 4;
  SDL_UpdateTexture(texture, &rect, pixels, stride);
}

// The screen reader's focus as a ring around the focused element, over the drawn frame.
void drawFocusRing(SDL_Renderer* renderer, ScreenReader& reader, double scale) {
  const auto elements = reader.elements();
  const auto focus = reader.focusedIndex();
  if (!focus) return;
  const CGRect frame = elements[*focus].frame;
  SDL_SetRenderDrawColor(renderer, 0x1A, 0x73, 0xE8, 0xFF);
  for (int inset = 0; inset < 3; ++inset) {
    const SDL_Rect ring{static_cast<int>(std::lround(frame.minX() * scale)) - 2 + inset,
                        static_cast<int>(std::lround(frame.minY() * scale)) - 2 + inset,
                        static_cast<int>(std::lround(frame.width() * scale)) + 4 - 2 * inset,
                        static_cast<int>(std::lround(frame.height() * scale)) + 4 - 2 * inset};
    SDL_RenderDrawRect(renderer, &ring);
  }
}

// Tab and Shift-Tab move the screen reader's focus, Enter and Space activate. Answers whether the key
// was one of them.
bool handleFocusKey(ScreenReader& reader, const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_TAB:
      if (key.mod & KMOD_SHIFT) {
        reader.focusPrevious();
      } else {
        reader.focusNext();
      }
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
      reader.activate();
      return true;
    default:
      return false;
  }
}

}  // namespace

int runWindow(Session& session, std::ostream& err) {
  // A touch is handled as a touch, not also as the mouse click SDL would make of it.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return -1;
  SdlWindow sdl;
  const auto& options = session.options();
  const double scale = options.scale;
  const int pixelWidth = static_cast<int>(std::lround(options.width * scale));
  const int pixelHeight = static_cast<int>(std::lround(options.height * scale));
  sdl.window = SDL_CreateWindow("survey-host", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pixelWidth,
                                pixelHeight, 0);
  if (!sdl.window) return -1;
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
  if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  if (sdl.renderer) {
    sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    pixelWidth, pixelHeight);
  }
  if (!sdl.texture) {
    err << "survey-host: cannot draw into the window: " << SDL_GetError() << '\n';
    return 2;
  }

  auto& loop = RunLoop::main();
  auto& window = *session.window();
  Renderer renderer(scale);
  session.open();

  bool running = true;
  bool wasAnimating = false;
  bool present = true;
  unsigned long drawnChanges = 0;
  bool drawn = false;
  const auto tap = [&](double x, double y) { window.sendTap({x, y}); };
  const auto handle = [&](const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        running = false;
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
          tap(event.button.x / scale, event.button.y / scale);
        }
        break;
      case SDL_FINGERUP:
        tap(event.tfinger.x * options.width, event.tfinger.y * options.height);
        break;
      case SDL_KEYDOWN:
        if (handleFocusKey(session.screenReader(), event.key.keysym)) {
          present = true;
          break;
        }
        switch (event.key.keysym.sym) {
          case SDLK_d:
            window.setUserInterfaceStyle(window.userInterfaceStyle() == UIUserInterfaceStyle::Dark
                                             ? UIUserInterfaceStyle::Light
                                             : UIUserInterfaceStyle::Dark);
            renderer.invalidate();
            break;
          case SDLK_r:
            session.open();
            break;
          case SDLK_q:
          case SDLK_ESCAPE:
            running = false;
            break;
          default:
            break;
        }
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) present = true;
        break;
      default:
        break;
    }
  };

  while (running) {
    loop.runOneTurn();
    const double now = loop.now();
    const bool moving = animating(window, now);
    // One frame more after an animation ends, so its final state is what stays on screen.
    if (!drawn || window.changeCount() != drawnChanges || moving || wasAnimating) {
      const CGRect damage = renderer.render(window, now);
      drawnChanges = window.changeCount();
      drawn = true;
      if (!damage.isEmpty()) {
        upload(sdl.texture, renderer.surface(), damage);
        present = true;
      }
    }
    wasAnimating = moving;
    if (present) {
      SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
      drawFocusRing(sdl.renderer, session.screenReader(), scale);
      SDL_RenderPresent(sdl.renderer);
      present = false;
    }

    // Sleep until an event, the next frame of an animation, or the run loop's next timer.
    SDL_Event event;
    int got = 0;
    if (moving || !loop.idle()) {
      got = SDL_WaitEventTimeout(&event, moving ? kFrameMilliseconds : 0);
    } else if (const double next = loop.timeToNextTimer(); next >= 0) {
      got = SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(next * 1000)));
    } else {
      got = SDL_WaitEvent(&event);
    }
    while (got && running) {
      handle(event);
      got = SDL_PollEvent(&event);
    }
  }
  return 0;
}

#endif

}  // namespace host
