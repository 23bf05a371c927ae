#include "backends/sdl/WindowHost.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <span>

#include "backends/sdl/DesktopSettings.h"
#include "platform/foundation/Diagnostics.h"
#include "platform/foundation/Leak.h"
#include "platform/render/FocusRing.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIAccessibility.h"

#ifdef DZ_HAVE_GLIB
#include <glib.h>
#include <poll.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#endif

namespace DIZivadoVevadiro::sdl {

using namespace platform;

#ifdef DZ_HAVE_GLIB

// GLib's default main context turned from the SDL loop. Sources that are ready are dispatched before
// and after each wait; during a wait a helper thread polls the context's descriptors and, when one
// becomes ready, pushes an SDL event that ends the wait. Only descriptors cross to the thread: every
// GLib call stays on the main thread.
class DIZIVADOVEVADIRO_NO_EXPORT WindowHost::GLibPump {
 public:
  GLibPump() : wakeType_(SDL_RegisterEvents(1)) {
    if (pipe(pipe_) != 0) pipe_[0] = pipe_[1] = -1;
    if (pipe_[0] >= 0 && wakeType_ != static_cast<Uint32>(-1)) thread_ = std::thread(&GLibPump::serve, this);
  }

  ~GLibPump() {
    if (thread_.joinable()) {
      {
        // Set under the lock so that serve() cannot miss it between testing its condition and
        // falling asleep.
        std::lock_guard<std::mutex> lock(mutex_);
        quitting_ = true;
      }
      // The notification reaches a thread waiting on the condition, the byte one that sits in
      // poll().
      changed_.notify_all();
      wakeThread();
      thread_.join();
    }
    // Closed only after the join, because the thread polls the read end.
    for (int fd : pipe_)
      if (fd >= 0) close(fd);
  }

  GLibPump(const GLibPump&) = delete;
  GLibPump& operator=(const GLibPump&) = delete;

  // Dispatches what is ready, a bounded number of times so that a source that is always ready cannot
  // hold the window.
  void dispatchReady() {
    for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
  }

  // One GLib iteration done by hand (prepare, query, poll, check, dispatch), with SDL's wait in
  // the place of the poll. Answers what SDL answers: nonzero when `event` was filled.
  int wait(SDL_Event& event, int milliseconds) {
    GMainContext* context = g_main_context_default();
    // Without a thread the context is not even acquired, so this path owes no release. When
    // another thread owns the context, that owner dispatches its sources.
    if (!thread_.joinable() || !g_main_context_acquire(context))
      return milliseconds < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, milliseconds);
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    gint timeout = -1;
    gint count = 0;
    // The query answers how many descriptors it needs, even when that is more than fit. With room
    // for 8 and 11 needed, the array grows to 11 and the query is repeated. It never shrinks, so
    // the code below goes by `count`, not by the array's size.
    while ((count = g_main_context_query(context, priority, &timeout, fds_.data(),
                                         static_cast<gint>(fds_.size()))) > static_cast<gint>(fds_.size()))
      fds_.resize(static_cast<std::size_t>(count));
    // The shorter limit wins, and -1 means none on either side: -1 with a GLib timeout of 250
    // waits 250, 16 with 250 stays 16.
    if (timeout >= 0 && (milliseconds < 0 || timeout < milliseconds)) milliseconds = timeout;
    int got = 0;
    if (milliseconds == 0) {
      // Nothing to wait for, so the descriptors are polled right here without a round through the
      // helper thread.
      g_poll(fds_.data(), static_cast<guint>(count), 0);
      got = SDL_PollEvent(&event);
    } else {
      arm(static_cast<std::size_t>(count));
      got = milliseconds < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, milliseconds);
      disarm(static_cast<std::size_t>(count));
    }
    // Judges by the revents that g_poll() or disarm() has filled in. Dispatching comes before the
    // caller handles `event`, and the release has to follow it.
    if (g_main_context_check(context, priority, fds_.data(), count)) g_main_context_dispatch(context);
    g_main_context_release(context);
    return got;
  }

 private:
  void wakeThread() {
    const char byte = 0;
    if (pipe_[1] >= 0 && write(pipe_[1], &byte, 1) < 0) {
      // A full pipe already wakes the thread.
    }
  }

  // Hands the thread one round of polling. Slot 0 is the wake pipe, so GLib's descriptor i stands
  // at i + 1.
  void arm(std::size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    polled_.assign(count + 1, pollfd{});
    polled_[0] = {pipe_[0], POLLIN, 0};
    for (std::size_t i = 0; i < count; ++i)
      polled_[i + 1] = {fds_[i].fd, static_cast<short>(fds_[i].events), 0};
    // Set together with the list under one lock, so the thread never starts on a half-filled
    // round.
    armed_ = true;
    done_ = false;
    changed_.notify_all();
  }

  void disarm(std::size_t count) {
    // Ends a poll() that is still running. If the thread has not reached poll() yet, the byte
    // waits in the pipe and makes it return at once.
    wakeThread();
    std::unique_lock<std::mutex> lock(mutex_);
    // From here until the next arm() the thread leaves polled_ and the pipe alone.
    changed_.wait(lock, [this] { return done_; });
    char drain[64];
    pollfd wake{pipe_[0], POLLIN, 0};
    // A byte left behind would end the next round's poll() immediately. The zero-timeout poll()
    // guards each read, which would block on an empty pipe.
    while (poll(&wake, 1, 0) > 0 && read(pipe_[0], drain, sizeof drain) > 0) {
    }
    for (std::size_t i = 0; i < count; ++i) fds_[i].revents = static_cast<gushort>(polled_[i + 1].revents);
  }

  // The thread's loop: one poll() for each arm(), then back to sleep until the next round or the
  // end.
  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return armed_ || quitting_; });
      if (quitting_) return;
      // Polls a copy with the lock released; otherwise disarm() and the destructor could not take
      // it while poll() blocks.
      std::vector<pollfd> polled = polled_;
      lock.unlock();
      const int ready = poll(polled.data(), polled.size(), -1);
      bool glibReady = false;
      // Starts at 1: the wake pipe in slot 0 means that the wait is already over and must not push
      // another event.
      for (std::size_t i = 1; ready > 0 && i < polled.size(); ++i)
        glibReady = glibReady || polled[i].revents != 0;
      if (glibReady) {
        // SDL allows pushing events from any thread. One that comes too late for this wait stays
        // queued and ends a later one.
        SDL_Event wake{};
        wake.type = wakeType_;
        SDL_PushEvent(&wake);
      }
      lock.lock();
      // The results are stored before done_ is set, under the same lock, so disarm() reads a
      // finished list.
      polled_ = std::move(polled);
      armed_ = false;
      done_ = true;
      changed_.notify_all();
    }
  }

  Uint32 wakeType_;
  int pipe_[2] = {-1, -1};
  // Used on the main thread alone; arm() and disarm() copy between it and polled_.
  std::vector<GPollFD> fds_ = std::vector<GPollFD>(8);
  // Guards polled_, armed_, done_ and quitting_, which both threads use.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<pollfd> polled_;
  bool armed_ = false;
  bool done_ = true;
  bool quitting_ = false;
  std::thread thread_;
};

#else

class DIZIVADOVEVADIRO_NO_EXPORT WindowHost::GLibPump {
 public:
  void dispatchReady() {}
  int wait(SDL_Event& event, int milliseconds) {
    return milliseconds < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, milliseconds);
  }
};

#endif

namespace {

constexpr int kFrameMilliseconds = 16;
// Room for the window's title bar and frame, which the usable bounds do not subtract.
constexpr int kDecorationPixels = 64;

// Takes the tighter of the two directions and never enlarges beyond `preferred`. For 400 by 800
// points on usable bounds of 1280 by 720, the width allows 3.2 and the height (720 - 64) / 800 =
// 0.82, so a preferred 2 becomes 0.82. Unknown bounds or an empty size leave `preferred` as it is.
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

// Rounds to the nearest pixel but answers at least 1, so a tiny or empty length still gives a size
// that can be drawn: 0.3 points at scale 1 become 1.
int pixels(double points, double scale) {
  return std::max(1, static_cast<int>(std::lround(points * scale)));
}

}  // namespace

bool animating(const UIView& root, double time) {
  if (!onMainThread("animating")) return false;
  if (root.layer().animating(time)) return true;
  for (const auto& subview : root.subviews()) {
    if (animating(*subview, time)) return true;
  }
  return false;
}

namespace {

// What the rest of the process reaches of a host: the observer registered and the desktop settings'
// callback. It lives apart from the host so that a host destroyed on the wrong thread, which may not
// touch the observer list, leaves only this behind: still registered, never freed, and silent.
struct HostPresence final : AccessibilityObserver {
  explicit HostPresence(AccessibilityObserver* observer) : target(observer) {}
  void accessibilityNotification(const AccessibilityNotification& notification) override {
    if (auto* observer = target.load(std::memory_order_acquire))
      observer->accessibilityNotification(notification);
  }
  std::atomic<AccessibilityObserver*> target;
};

// Each host's presence; looked up by the destructor on whichever thread it runs, so guarded.
struct Presences {
  std::mutex mutex;
  std::map<const WindowHost*, HostPresence*> of;
};
Presences& presences() {
  static Presences* const all = new Presences();
  return *all;
}

HostPresence* presenceOf(const WindowHost* host, bool take) {
  auto& all = presences();
  std::lock_guard lock(all.mutex);
  auto found = all.of.find(host);
  if (found == all.of.end()) return nullptr;
  auto* presence = found->second;
  if (take) all.of.erase(found);
  return presence;
}

}  // namespace

WindowHost::WindowHost(std::shared_ptr<UIWindow> window, double renderScale, double windowScale)
    : window_(std::move(window)), renderer_(renderScale), windowScale_(windowScale) {
  auto* presence = new HostPresence(this);
  {
    auto& all = presences();
    std::lock_guard lock(all.mutex);
    all.of[this] = presence;
  }
  addAccessibilityObserver(presence);
}

// Main thread only, as every entry below.
void WindowHost::setKeyHandler(KeyHandler handler) {
  if (!onMainThread("WindowHost::setKeyHandler")) return;
  keyHandler_ = std::move(handler);
}

void WindowHost::setKeyListener(DesktopKeyListener listener) {
  if (!onMainThread("WindowHost::setKeyListener")) return;
  keyListener_ = std::move(listener);
}

void WindowHost::setScreenReader(ScreenReader* reader) {
  if (!onMainThread("WindowHost::setScreenReader")) return;
  screenReader_ = reader;
}

void WindowHost::quit() {
  if (!onMainThread("WindowHost::quit")) return;
  running_ = false;
}

bool WindowHost::running() const {
  if (!onMainThread("WindowHost::running")) return false;
  return running_;
}

double WindowHost::windowScale() const {
  if (!onMainThread("WindowHost::windowScale")) return 0;
  return windowScale_;
}

SDL_Window* WindowHost::sdlWindow() const {
  if (!onMainThread("WindowHost::sdlWindow")) return nullptr;
  return sdlWindow_;
}

// A focus moved by a screen change, not by a key, still needs its ring drawn.
void WindowHost::accessibilityNotification(const AccessibilityNotification& notification) {
  if (notification.kind == UIAccessibilityNotifications::FocusMoved && screenReader_ &&
      notification.reader == screenReader_)
    present_ = true;
}

CGPoint WindowHost::screenPosition() const {
  if (!onMainThread("WindowHost::screenPosition")) return {};
  int x = 0, y = 0;
  if (sdlWindow_) SDL_GetWindowPosition(sdlWindow_, &x, &y);
  return {static_cast<double>(x), static_cast<double>(y)};
}

int WindowHost::waitEvent(SDL_Event& event, int milliseconds) {
  return glib_->wait(event, milliseconds);
}

std::unique_ptr<WindowHost> WindowHost::open(std::shared_ptr<UIWindow> window,
                                             const WindowHostOptions& options, std::string& error) {
  if (!onMainThread("WindowHost::open")) return {};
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
  const double windowScale =
      options.windowScale <= 0 ? scaleToFitDisplay(window->bounds().size, options.renderScale)
      : options.fitDisplay     ? scaleToFitDisplay(window->bounds().size, options.windowScale)
                               : options.windowScale;
  std::unique_ptr<WindowHost> host(new WindowHost(std::move(window), options.renderScale, windowScale));
  RunLoop::main().useRealClock();
  host->glib_ = std::make_unique<GLibPump>();
  if (!host->createWindow(options.title, error) || !host->createTexture(error)) return nullptr;
  // The window's settings as the host chose them, before the desktop's are added.
  host->chosen_ = host->window_->userSettings();
  if (options.followDesktopSettings) host->followDesktop();
  return host;
}

void WindowHost::followDesktop() {
  desktop_ = DesktopSettings::start([this, presence = presenceOf(this, false)](const DesktopValues& values) {
    if (presence && !presence->target.load(std::memory_order_acquire)) return;
    desktopValues_ = std::make_unique<DesktopValues>(values);
    applySettings();
  });
}

void WindowHost::setScreenReaderListening(bool listening) {
  if (!onMainThread("WindowHost::setScreenReaderListening")) return;
  if (listening == screenReaderListening_) return;
  screenReaderListening_ = listening;
  applySettings();
}

void WindowHost::applySettings() {
  DesktopValues values = desktopValues_ ? *desktopValues_ : DesktopValues{};
  if (screenReaderListening_) values.screenReaderRunning = true;
  window_->setUserSettings(combine(chosen_, values));
  // Colours kept in layers are converted again only by a full redraw.
  renderer_.invalidate();
}

WindowHost::~WindowHost() {
  auto* presence = presenceOf(this, true);
  if (!onMainThread("WindowHost::~WindowHost")) {
    // Everything the host holds is reached from the main thread: it stays, leaked, and the presence
    // it leaves in the observer list goes silent.
    if (presence) presence->target.store(nullptr, std::memory_order_release);
    leakOnPurpose(desktop_.release());
    leakOnPurpose(glib_.release());
    leakOnPurpose(new Renderer(std::move(renderer_)));
    leakOnPurpose(new std::shared_ptr<UIWindow>(std::move(window_)));
    return;
  }
  desktop_.reset();
  if (presence) {
    removeAccessibilityObserver(presence);
    delete presence;
  }
  glib_.reset();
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
  // Where no default renderer can be made, drawing by software may still work.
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
  // upload() copies rows without converting them, so this format has to agree with the surface's
  // four bytes per pixel.
  texture_ =
      SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                        cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
  if (!texture_) {
    error = SDL_GetError();
    return false;
  }
  // That frame was never uploaded. Invalidating makes the first draw() render it again and fill
  // the texture.
  renderer_.invalidate();
  return true;
}

bool WindowHost::frame() {
  if (!onMainThread("WindowHost::frame")) return false;
  // The desktop's settings arrive through GLib's main context, which this serves too.
  glib_->dispatchReady();
  RunLoop::main().runOneTurn();
  draw();
  SDL_Event event;
  int got = waitEvent(event, millisecondsToNextFrame());
  while (got && running_) {
    handle(event);
    got = SDL_PollEvent(&event);
  }
  return running_;
}

void WindowHost::run() {
  if (!onMainThread("WindowHost::run")) return;
  while (frame()) {
  }
}

void WindowHost::draw() {
  if (!onMainThread("WindowHost::draw")) return;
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
  if (!onMainThread("WindowHost::millisecondsToNextFrame")) return {};
  const auto& loop = RunLoop::main();
  if (animating(*window_, loop.now())) return kFrameMilliseconds;
  if (!loop.idle()) return 0;
  const double next = loop.timeToNextTimer();
  return next < 0 ? -1 : static_cast<int>(std::ceil(next * 1000));
}

// Copies the damaged pixels of the drawn frame into the texture.
void WindowHost::upload(CGRect damage) {
  cairo_surface_t* surface = renderer_.surface();
  // Cairo has to finish pending drawing before the pixels are read directly.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Rounded outwards so that partly covered pixels are included, then cut to the surface: damage
  // from 10.3 to 20.6 copies columns 10 up to 21, which makes 11.
  const int x0 = std::max(0, static_cast<int>(std::floor(damage.minX())));
  const int y0 = std::max(0, static_cast<int>(std::floor(damage.minY())));
  const int x1 = std::min(width, static_cast<int>(std::ceil(damage.maxX())));
  const int y1 = std::min(height, static_cast<int>(std::ceil(damage.maxY())));
  if (x1 <= x0 || y1 <= y0) return;
  const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
  // The first damaged pixel. The stride counts bytes and may be more than width * 4, so it serves
  // both as the row step here and as the pitch below.
  const unsigned char* data = cairo_image_surface_get_data(surface) + y0 * stride + x0 * 4;
  SDL_UpdateTexture(texture_, &rect, data, stride);
}

void WindowHost::handle(const SDL_Event& event) {
  if (!onMainThread("WindowHost::handle")) return;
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
      // Where the pointer was when the wheel turned, not where it is now that the event is read.
#if SDL_VERSION_ATLEAST(2, 26, 0)
      const int x = event.wheel.mouseX, y = event.wheel.mouseY;
#else
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
#endif
      const double sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? 1 : -1;
      window_->scrollWheel({x / windowScale_, y / windowScale_},
                           {sign * event.wheel.x * kWheelStep, sign * event.wheel.y * kWheelStep});
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (keyListener_) {
        // The text a press typed is queued right behind it.
        SDL_Event typed{};
        const bool hasText = event.type == SDL_KEYDOWN &&
                             SDL_PeepEvents(&typed, 1, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1;
        if (keyListener_(
                desktopKeyEvent(event.key, hasText ? std::string_view(typed.text.text) : std::string_view())))
          break;
      }
      if (event.type == SDL_KEYDOWN) handleKey(event.key.keysym.sym);
      break;
    }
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
  // The host's handler comes first and can take any key, even q or Escape. Focus keys follow, and
  // the built-in letters come last.
  if (keyHandler_ && keyHandler_(key)) return;
  if (handleFocusKey(key)) return;
  switch (key) {
    case SDLK_d:
      toggleAppearance();
      break;
    case SDLK_q:
      running_ = false;
      break;
    case SDLK_ESCAPE:
      escape();
      break;
    default:
      break;
  }
}

bool WindowHost::handleFocusKey(SDL_Keycode key) {
  if (!screenReader_) return false;
  switch (key) {
    case SDLK_TAB:
      // Round inside the dialog, as desktop dialogs do.
      if (SDL_GetModState() & KMOD_SHIFT) {
        screenReader_->focusPrevious(FocusEnds::Wrap);
      } else {
        screenReader_->focusNext(FocusEnds::Wrap);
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

// The ring a headless snapshot draws is the window's: the same tones.
constexpr bool sameTones(std::span<const FocusRingTone> ours,
                         std::span<const platform::FocusRingTone> drawn) {
  if (ours.size() != drawn.size()) return false;
  for (std::size_t i = 0; i < ours.size(); ++i)
    if (ours[i].red != drawn[i].red || ours[i].green != drawn[i].green || ours[i].blue != drawn[i].blue ||
        ours[i].width != drawn[i].width)
      return false;
  return true;
}
static_assert(sameTones(kFocusRing, platform::kFocusRing));
static_assert(sameTones(kFocusRingIncreasedContrast, platform::kFocusRingIncreasedContrast));

// Over the frame in the window, just outside the focused element and following its corners, in two
// tones: drawn as a headless snapshot draws it, then laid over the frame as a texture of its own.
void WindowHost::drawFocusRing() {
  if (!screenReader_) return;
  const auto shape = platform::focusRingShape(*screenReader_);
  if (!shape) return;
  const bool contrast = window_->userSettings().increasedContrast;
  const CGRect bounds = platform::focusRingPixelBounds(*shape, windowScale_, contrast);
  const int width = static_cast<int>(bounds.width()), height = static_cast<int>(bounds.height());
  // The ring of an element far larger than any window is not drawn.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return;
  cairo_surface_t* ring = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(ring);
  platform::drawFocusRing(cr, *shape, windowScale_, contrast, bounds.origin);
  cairo_destroy(cr);
  cairo_surface_flush(ring);
  // Cairo's pixels are premultiplied; SDL's blending wants them straight.
  unsigned char* data = cairo_image_surface_get_data(ring);
  const int stride = cairo_image_surface_get_stride(ring);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x], a = p >> 24;
      if (a == 0 || a == 255) continue;
      const auto straight = [&](int shift) {
        return std::min<std::uint32_t>(255, ((p >> shift) & 0xFF) * 255 / a);
      };
      row[x] = (a << 24) | (straight(16) << 16) | (straight(8) << 8) | straight(0);
    }
  }
  if (SDL_Texture* texture = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888,
                                               SDL_TEXTUREACCESS_STATIC, width, height)) {
    SDL_UpdateTexture(texture, nullptr, data, stride);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const SDL_Rect at{static_cast<int>(bounds.minX()), static_cast<int>(bounds.minY()), width, height};
    SDL_RenderCopy(sdlRenderer_, texture, nullptr, &at);
    SDL_DestroyTexture(texture);
  }
  cairo_surface_destroy(ring);
}

void WindowHost::escape() {
  if (!onMainThread("WindowHost::escape")) return;
  if (screenReader_) {
    screenReader_->escape();
  } else {
    window_->performEscape(nullptr);
  }
  present_ = true;
}

void WindowHost::toggleAppearance() {
  if (!onMainThread("WindowHost::toggleAppearance")) return;
  window_->setUserInterfaceStyle(window_->userInterfaceStyle() == UIUserInterfaceStyle::Dark
                                     ? UIUserInterfaceStyle::Light
                                     : UIUserInterfaceStyle::Dark);
  renderer_.invalidate();
}

}  // namespace DIZivadoVevadiro::sdl
