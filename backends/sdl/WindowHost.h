#pragma once
/// @file
/// Shows a key window in an SDL2 window and drives it from SDL's event loop: the main run loop on the
/// real clock, a mouse click or a touch as a tap, a drag or the wheel as scrolling, a redraw only when
/// something changed, d to switch between light and dark, q to quit, Esc as the escape gesture (it
/// closes what the window shows, from the screen reader's focus when there is one); with a screen
/// reader, Tab and Shift-Tab move its focus round the elements (inside a modal view, drawn as a ring)
/// and Enter or Space activates. GLib's main context is served from the same loop, so a bridge to the
/// desktop's accessibility bus answers while the window is idle. Main thread only, one at a time.

#include <DIZivadoVevadiro/Export.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/Renderer.h"
#include "platform/ui/DesktopKey.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIWindow.h"

/// SDL's types, declared as SDL.h declares them, so that this header needs no SDL.
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_KeyboardEvent;

namespace DIZivadoVevadiro::sdl {

class DesktopSettings;
struct DesktopValues;

/// The focus ring's two tones, outermost first, each `width` window pixels: against any colour one of
/// them stands out at least 3:1, on light and dark screens alike.
struct DIZIVADOVEVADIRO_EXPORT FocusRingTone {
  std::uint8_t red;    ///< The tone's red, 0 to 255.
  std::uint8_t green;  ///< Its green.
  std::uint8_t blue;   ///< Its blue.
  /// Its width in window pixels.
  int width;
};
/// The focus ring's tones at the default contrast.
inline constexpr FocusRingTone kFocusRing[] = {{0xFF, 0xFF, 0xFF, 2}, {0x0A, 0x2A, 0x66, 3}};
/// With increased contrast: black and white side by side, one of them at least 4.5:1 from any colour.
inline constexpr FocusRingTone kFocusRingIncreasedContrast[] = {{0x00, 0x00, 0x00, 2}, {0xFF, 0xFF, 0xFF, 3}};

/// How WindowHost::open makes the window; copied by the call.
struct DIZIVADOVEVADIRO_EXPORT WindowHostOptions {
  /// The window's title, also the name the desktop shows.
  std::string title = "DIZivadoVevadiro";
  /// Pixels per point of the drawn frames (the screen's scale).
  double renderScale = 2;
  /// Window pixels per point. Zero: the render scale, made smaller when the window would not fit the
  /// display.
  double windowScale = 0;
  /// A windowScale that would not fit the display is made smaller too (windowScale() tells what it became),
  /// so the window never opens larger than the display.
  bool fitDisplay = false;
  /// Follows the desktop's text size, contrast, animation and screen-reader settings (DesktopSettings.h)
  /// where the window's own settings are at their defaults.
  bool followDesktopSettings = true;
};

/// A desktop window showing a key window. It shares ownership of the UIWindow, owns its SDL window,
/// renderer and texture, and closes them when destroyed. Main thread only; one at a time, since it
/// initialises and quits SDL's video.
class DIZIVADOVEVADIRO_EXPORT WindowHost : private platform::AccessibilityObserver {
 public:
  /// Answers true when it handled the key; unhandled keys get the built-in meaning, if any.
  /// The key is an SDL_Keycode (SDLK_...).
  using KeyHandler = std::function<bool(std::int32_t)>;

  /// Opens the SDL window for `window` and puts the main run loop on the real clock. Answers null, with
  /// the reason in `error`, when there is no display or nothing to draw into.
  static std::unique_ptr<WindowHost> open(std::shared_ptr<platform::UIWindow> window,
                                          const WindowHostOptions& options, std::string& error);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  /// The per-frame call for a host's own loop: one run-loop turn, a redraw of what changed, then waiting
  /// for events no longer than the next animation frame or run-loop timer, and handling them. Answers
  /// false once the user closed the window or pressed q.
  bool frame();
  /// frame() until it answers false.
  void run();

  /// Handles one event the way frame() does; for hosts that poll SDL themselves.
  void handle(const SDL_Event& event);
  /// Redraws what changed since the last frame and shows it.
  void draw();
  /// Milliseconds until something needs a frame: 0 now, -1 nothing until an event.
  int millisecondsToNextFrame() const;

  /// Replaces the key handler; an empty one leaves every key its built-in meaning.
  void setKeyHandler(KeyHandler handler);
  /// Hears every key press and release of the window before anything else does (a bridge to the
  /// desktop's screen readers: Bridge::key); a key it consumes goes no further, neither to the key
  /// handler nor to the built-in keys.
  void setKeyListener(platform::DesktopKeyListener listener);
  /// Whether a screen reader listens on the accessibility bus (Bridge's screenReaderListening): it
  /// counts as a screen reader running, as the desktop's setting does.
  void setScreenReaderListening(bool listening);
  /// A reader on this window that outlives the host, or null.
  void setScreenReader(platform::ScreenReader* reader);
  /// Switches the window between light and dark (the d key).
  void toggleAppearance();
  /// The escape gesture (Esc): from the screen reader's focus, or else the front view of the window.
  void escape();
  /// Makes frame() answer false from now on (the q key).
  void quit();
  /// False once the user closed the window, pressed q or quit() was called.
  bool running() const;
  /// Window pixels per point, as open() settled it.
  double windowScale() const;
  /// Where the window's content stands on the screen, in pixels.
  platform::CGPoint screenPosition() const;
  /// Points of content one notch of the wheel scrolls.
  static constexpr double kWheelStep = 40;
  /// The SDL window, owned by the host; valid while the host lives.
  SDL_Window* sdlWindow() const;

 private:
  WindowHost(std::shared_ptr<platform::UIWindow> window, double renderScale, double windowScale);
  void accessibilityNotification(const platform::AccessibilityNotification& notification) override;
  /// Waits for an SDL event as SDL_WaitEventTimeout does (-1: without limit), serving GLib meanwhile.
  int waitEvent(SDL_Event& event, int milliseconds);
  bool createWindow(const std::string& title, std::string& error);
  bool createTexture(std::string& error);
  enum class Touch { Down, Move, Up };
  void touch(Touch phase, platform::CGPoint at);
  void handleKey(std::int32_t key);
  bool handleFocusKey(std::int32_t key);
  void drawFocusRing();
  void upload(platform::CGRect damage);
  void followDesktop();
  // The host's own settings with the desktop's and a listening screen reader added.
  void applySettings();

  std::shared_ptr<platform::UIWindow> window_;
  platform::Renderer renderer_;
  double windowScale_;
  SDL_Window* sdlWindow_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  KeyHandler keyHandler_;
  platform::DesktopKeyListener keyListener_;
  platform::ScreenReader* screenReader_ = nullptr;
  bool running_ = true;
  /// The window's settings as the host chose them, before the desktop's are added.
  platform::UserSettings chosen_;
  std::unique_ptr<DesktopSettings> desktop_;
  std::unique_ptr<DesktopValues> desktopValues_;
  bool screenReaderListening_ = false;
  bool drawn_ = false;
  bool wasAnimating_ = false;
  bool present_ = true;
  unsigned long drawnChanges_ = 0;
  class GLibPump;
  std::unique_ptr<GLibPump> glib_;
};

/// An SDL key event as desktop accessibility reports keys; `typed` is the text the key typed, if any
/// (the SDL_TEXTINPUT event that follows a press).
DIZIVADOVEVADIRO_EXPORT platform::DesktopKeyEvent desktopKeyEvent(const SDL_KeyboardEvent& key,
                                                                  std::string_view typed = {});

/// True while a layer animation still changes what the tree shows at `time`.
DIZIVADOVEVADIRO_EXPORT bool animating(const platform::UIView& root, double time);

}  // namespace DIZivadoVevadiro::sdl
