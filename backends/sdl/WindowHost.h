#pragma once
// Shows a key window in an SDL2 window and drives it from SDL's event loop: the main run loop on the
// real clock, a mouse click or a touch as a tap, a drag or the wheel as scrolling, a redraw only when
// something changed, d to switch between light and dark, q or Esc to quit; with a screen reader, Tab and
// Shift-Tab move its focus (drawn as a ring) and Enter or Space activates. Main thread only, one at a time.

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/ui/UIWindow.h"

namespace platform {
class ScreenReader;
}

namespace platform::sdl {

struct WindowHostOptions {
  std::string title = "DIZivadoVevadiro";
  // Pixels per point of the drawn frames (the screen's scale).
  double renderScale = 2;
  // Window pixels per point. Zero: the render scale, made smaller when the window would not fit the
  // display.
  double windowScale = 0;
};

class WindowHost {
 public:
  // Answers true when it handled the key; unhandled keys get the built-in meaning, if any.
  using KeyHandler = std::function<bool(SDL_Keycode)>;

  // Opens the SDL window for `window` and puts the main run loop on the real clock. Answers null, with
  // the reason in `error`, when there is no display or nothing to draw into.
  static std::unique_ptr<WindowHost> open(std::shared_ptr<UIWindow> window, const WindowHostOptions& options,
                                          std::string& error);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // The per-frame call for a host's own loop: one run-loop turn, a redraw of what changed, then waiting
  // for events no longer than the next animation frame or run-loop timer, and handling them. Answers
  // false once the user closed the window or pressed q or Esc.
  bool frame();
  // frame() until it answers false.
  void run();

  // Handles one event the way frame() does; for hosts that poll SDL themselves.
  void handle(const SDL_Event& event);
  // Redraws what changed since the last frame and shows it.
  void draw();
  // Milliseconds until something needs a frame: 0 now, -1 nothing until an event.
  int millisecondsToNextFrame() const;

  void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }
  // A reader on this window that outlives the host, or null.
  void setScreenReader(ScreenReader* reader) { screenReader_ = reader; }
  void toggleAppearance();
  void quit() { running_ = false; }
  bool running() const { return running_; }
  double windowScale() const { return windowScale_; }
  // Points of content one notch of the wheel scrolls.
  static constexpr double kWheelStep = 40;
  SDL_Window* sdlWindow() const { return sdlWindow_; }

 private:
  WindowHost(std::shared_ptr<UIWindow> window, double renderScale, double windowScale);
  bool createWindow(const std::string& title, std::string& error);
  bool createTexture(std::string& error);
  enum class Touch { Down, Move, Up };
  void touch(Touch phase, CGPoint at);
  void handleKey(SDL_Keycode key);
  bool handleFocusKey(SDL_Keycode key);
  void drawFocusRing();
  void upload(CGRect damage);

  std::shared_ptr<UIWindow> window_;
  Renderer renderer_;
  double windowScale_;
  SDL_Window* sdlWindow_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  KeyHandler keyHandler_;
  ScreenReader* screenReader_ = nullptr;
  bool running_ = true;
  bool drawn_ = false;
  bool wasAnimating_ = false;
  bool present_ = true;
  unsigned long drawnChanges_ = 0;
};

// True while a layer animation still changes what the tree shows at `time`.
bool animating(const UIView& root, double time);

}  // namespace platform::sdl
