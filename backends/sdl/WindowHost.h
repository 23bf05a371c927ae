#pragma once
// Shows a key window in an SDL2 window and drives it from SDL's event loop: the main run loop on the
// real clock, a mouse click or a touch as a tap, a drag or the wheel as scrolling, a redraw only when
// something changed, d to switch between light and dark, q to quit, Esc as the escape gesture (it
// closes what the window shows, from the screen reader's focus when there is one); with a screen
// reader, Tab and Shift-Tab move its focus (drawn as a ring) and Enter or Space activates. GLib's
// main context is served from the same loop, so a bridge to the desktop's accessibility bus answers
// while the window is idle. Main thread only, one at a time.

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/render/FocusRing.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro::sdl {

class DesktopSettings;

// The focus ring's tones (platform/render/FocusRing.h), each `width` window pixels wide here.
using FocusRingTone = platform::FocusRingTone;
inline constexpr const auto& kFocusRing = platform::kFocusRing;
inline constexpr const auto& kFocusRingIncreasedContrast = platform::kFocusRingIncreasedContrast;

struct WindowHostOptions {
  std::string title = "DIZivadoVevadiro";
  // Pixels per point of the drawn frames (the screen's scale).
  double renderScale = 2;
  // Window pixels per point. Zero: the render scale, made smaller when the window would not fit the
  // display.
  double windowScale = 0;
  // A windowScale that would not fit the display is made smaller too (windowScale() tells what it became),
  // so the window never opens larger than the display.
  bool fitDisplay = false;
  // Follows the desktop's text size, contrast, animation and screen-reader settings (DesktopSettings.h)
  // where the window's own settings are at their defaults.
  bool followDesktopSettings = true;
};

class WindowHost : private platform::AccessibilityObserver {
 public:
  // Answers true when it handled the key; unhandled keys get the built-in meaning, if any.
  using KeyHandler = std::function<bool(SDL_Keycode)>;

  // Opens the SDL window for `window` and puts the main run loop on the real clock. Answers null, with
  // the reason in `error`, when there is no display or nothing to draw into.
  static std::unique_ptr<WindowHost> open(std::shared_ptr<platform::UIWindow> window,
                                          const WindowHostOptions& options, std::string& error);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // The per-frame call for a host's own loop: one run-loop turn, a redraw of what changed, then waiting
  // for events no longer than the next animation frame or run-loop timer, and handling them. Answers
  // false once the user closed the window or pressed q.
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
  void setScreenReader(platform::ScreenReader* reader) { screenReader_ = reader; }
  void toggleAppearance();
  // The escape gesture (Esc): from the screen reader's focus, or else the front view of the window.
  void escape();
  void quit() { running_ = false; }
  bool running() const { return running_; }
  double windowScale() const { return windowScale_; }
  // Where the window's content stands on the screen, in pixels.
  platform::CGPoint screenPosition() const;
  // Points of content one notch of the wheel scrolls.
  static constexpr double kWheelStep = 40;
  SDL_Window* sdlWindow() const { return sdlWindow_; }

 private:
  WindowHost(std::shared_ptr<platform::UIWindow> window, double renderScale, double windowScale);
  void accessibilityNotification(const platform::AccessibilityNotification& notification) override;
  // Waits for an SDL event as SDL_WaitEventTimeout does (-1: without limit), serving GLib meanwhile.
  int waitEvent(SDL_Event& event, int milliseconds);
  bool createWindow(const std::string& title, std::string& error);
  bool createTexture(std::string& error);
  enum class Touch { Down, Move, Up };
  void touch(Touch phase, platform::CGPoint at);
  void handleKey(SDL_Keycode key);
  bool handleFocusKey(SDL_Keycode key);
  void drawFocusRing();
  void upload(platform::CGRect damage);
  void followDesktop();

  std::shared_ptr<platform::UIWindow> window_;
  platform::Renderer renderer_;
  double windowScale_;
  SDL_Window* sdlWindow_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  KeyHandler keyHandler_;
  platform::ScreenReader* screenReader_ = nullptr;
  bool running_ = true;
  // The window's settings as the host chose them, before the desktop's are added.
  platform::UserSettings chosen_;
  std::unique_ptr<DesktopSettings> desktop_;
  bool drawn_ = false;
  bool wasAnimating_ = false;
  bool present_ = true;
  unsigned long drawnChanges_ = 0;
  class GLibPump;
  std::unique_ptr<GLibPump> glib_;
};

// True while a layer animation still changes what the tree shows at `time`.
bool animating(const platform::UIView& root, double time);

}  // namespace DIZivadoVevadiro::sdl
