#include "backends/sdl/WindowHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIAccessibility.h"

namespace platform::sdl {

namespace {

constexpr int kFrameMilliseconds = 16;
// Room for the window's title bar and frame, which the usable bounds do not subtract.
constexpr int kDecorationPixels = 64;

double scaleToFitDisplay(CGSize size, double preferred) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || size.width <= 0 || size.height <= 0) return preferred;
  const double fit = std::min(usable.w / size.width, (usable.h - kDecorationPixels) / size.height);
  return std::clamp(fit, 0.25, preferred);
}

// Without a display SDL falls back to drivers that show nothing; a window there would wait for input
// that never comes. They are used only when asked for by name (SDL_VIDEODRIVER), as tests do.
bool visibleDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible =
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  return !invisible || SDL_getenv("SDL_VIDEODRIVER") != nullptr;
}

int pixels(double points, double scale) {
  return std::max(1, static_cast<int>(std::lround(points * scale)));
}

}  // namespace

bool animating(const UIView& root, double time) {
  if (root.layer().animating(time)) return true;
  for (const auto& subview : root.subviews()) {
    if (animating(*subview, time)) return true;
  }
  return false;
}

WindowHost::WindowHost(std::shared_ptr<UIWindow> window, double renderScale, double windowScale)
    : window_(std::move(window)), renderer_(renderScale), windowScale_(windowScale) {}

std::unique_ptr<WindowHost> WindowHost::open(std::shared_ptr<UIWindow> window,
                                             const WindowHostOptions& options, std::string& error) {
  // A touch is handled as a touch, not also as the mouse click SDL would make of it.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // Smooth when the window shows the frames smaller than they are drawn.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  if (!visibleDriver()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "no display";
    return nullptr;
  }
  const double windowScale = options.windowScale > 0
                                 ? options.windowScale
                                 : scaleToFitDisplay(window->bounds().size, options.renderScale);
  std::unique_ptr<WindowHost> host(new WindowHost(std::move(window), options.renderScale, windowScale));
  RunLoop::main().useRealClock();
  if (!host->createWindow(options.title, error) || !host->createTexture(error)) return nullptr;
  return host;
}

WindowHost::~WindowHost() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (sdlWindow_) SDL_DestroyWindow(sdlWindow_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowHost::createWindow(const std::string& title, std::string& error) {
  const CGSize size = window_->bounds().size;
  sdlWindow_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                pixels(size.width, windowScale_), pixels(size.height, windowScale_), 0);
  if (!sdlWindow_) {
    error = SDL_GetError();
    return false;
  }
  sdlRenderer_ = SDL_CreateRenderer(sdlWindow_, -1, 0);
  if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(sdlWindow_, -1, SDL_RENDERER_SOFTWARE);
  if (!sdlRenderer_) {
    error = SDL_GetError();
    return false;
  }
  return true;
}

// The texture takes the frame's own size, so it is made from the first frame.
bool WindowHost::createTexture(std::string& error) {
  renderer_.render(*window_, RunLoop::main().now());
  cairo_surface_t* surface = renderer_.surface();
  texture_ =
      SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                        cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
  if (!texture_) {
    error = SDL_GetError();
    return false;
  }
  renderer_.invalidate();
  return true;
}

bool WindowHost::frame() {
  RunLoop::main().runOneTurn();
  draw();
  SDL_Event event;
  const int wait = millisecondsToNextFrame();
  int got = wait < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, wait);
  while (got && running_) {
    handle(event);
    got = SDL_PollEvent(&event);
  }
  return running_;
}

void WindowHost::run() {
  while (frame()) {
  }
}

void WindowHost::draw() {
  const double now = RunLoop::main().now();
  const bool moving = animating(*window_, now);
  // One frame more after an animation ends, so its final state is what stays on screen.
  if (!drawn_ || window_->changeCount() != drawnChanges_ || moving || wasAnimating_) {
    const CGRect damage = renderer_.render(*window_, now);
    drawnChanges_ = window_->changeCount();
    drawn_ = true;
    if (!damage.isEmpty()) {
      upload(damage);
      present_ = true;
    }
  }
  wasAnimating_ = moving;
  if (present_) {
    SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);
    drawFocusRing();
    SDL_RenderPresent(sdlRenderer_);
    present_ = false;
  }
}

int WindowHost::millisecondsToNextFrame() const {
  const auto& loop = RunLoop::main();
  if (animating(*window_, loop.now())) return kFrameMilliseconds;
  if (!loop.idle()) return 0;
  const double next = loop.timeToNextTimer();
  return next < 0 ? -1 : static_cast<int>(std::ceil(next * 1000));
}

// Copies the damaged pixels of the drawn frame into the texture.
void WindowHost::upload(CGRect damage) {
  cairo_surface_t* surface = renderer_.surface();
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
  const unsigned char* data = cairo_image_surface_get_data(surface) + y0 * stride + x0 * 4;
  SDL_UpdateTexture(texture_, &rect, data, stride);
}

void WindowHost::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      running_ = false;
      break;
    // A click or a touch is a tap, a drag or the wheel scrolls.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
        touch(event.type == SDL_MOUSEBUTTONDOWN ? Touch::Down : Touch::Up,
              {event.button.x / windowScale_, event.button.y / windowScale_});
      }
      break;
    case SDL_MOUSEMOTION:
      if ((event.motion.state & SDL_BUTTON_LMASK) && event.motion.which != SDL_TOUCH_MOUSEID)
        touch(Touch::Move, {event.motion.x / windowScale_, event.motion.y / windowScale_});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const CGSize size = window_->bounds().size;
      const Touch phase = event.type == SDL_FINGERDOWN ? Touch::Down
                          : event.type == SDL_FINGERUP ? Touch::Up
                                                       : Touch::Move;
      touch(phase, {event.tfinger.x * size.width, event.tfinger.y * size.height});
      break;
    }
    case SDL_MOUSEWHEEL: {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      const double sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? 1 : -1;
      window_->scrollWheel({x / windowScale_, y / windowScale_},
                           {sign * event.wheel.x * kWheelStep, sign * event.wheel.y * kWheelStep});
      break;
    }
    case SDL_KEYDOWN:
      handleKey(event.key.keysym.sym);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) present_ = true;
      break;
    default:
      break;
  }
}

void WindowHost::touch(Touch phase, CGPoint at) {
  switch (phase) {
    case Touch::Down:
      window_->touchBegan(at);
      break;
    case Touch::Move:
      window_->touchMoved(at);
      break;
    case Touch::Up:
      window_->touchEnded(at);
      break;
  }
}

void WindowHost::handleKey(SDL_Keycode key) {
  if (keyHandler_ && keyHandler_(key)) return;
  if (handleFocusKey(key)) return;
  switch (key) {
    case SDLK_d:
      toggleAppearance();
      break;
    case SDLK_q:
    case SDLK_ESCAPE:
      running_ = false;
      break;
    default:
      break;
  }
}

bool WindowHost::handleFocusKey(SDL_Keycode key) {
  if (!screenReader_) return false;
  switch (key) {
    case SDLK_TAB:
      if (SDL_GetModState() & KMOD_SHIFT) {
        screenReader_->focusPrevious();
      } else {
        screenReader_->focusNext();
      }
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
      screenReader_->activate();
      break;
    default:
      return false;
  }
  // The ring moves even when nothing else on screen does.
  present_ = true;
  return true;
}

// Over the frame in the window, three window pixels wide, just outside the focused element.
void WindowHost::drawFocusRing() {
  if (!screenReader_) return;
  const auto elements = screenReader_->elements();
  const auto focus = screenReader_->focusedIndex();
  if (!focus) return;
  const CGRect frame = elements[*focus].frame;
  SDL_SetRenderDrawColor(sdlRenderer_, 0x1A, 0x73, 0xE8, 0xFF);
  for (int inset = 0; inset < 3; ++inset) {
    const SDL_Rect ring{static_cast<int>(std::lround(frame.minX() * windowScale_)) - 3 + inset,
                        static_cast<int>(std::lround(frame.minY() * windowScale_)) - 3 + inset,
                        pixels(frame.width(), windowScale_) + 6 - 2 * inset,
                        pixels(frame.height(), windowScale_) + 6 - 2 * inset};
    SDL_RenderDrawRect(sdlRenderer_, &ring);
  }
}

void WindowHost::toggleAppearance() {
  window_->setUserInterfaceStyle(window_->userInterfaceStyle() == UIUserInterfaceStyle::Dark
                                     ? UIUserInterfaceStyle::Light
                                     : UIUserInterfaceStyle::Dark);
  renderer_.invalidate();
}

}  // namespace platform::sdl
