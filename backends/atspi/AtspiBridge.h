#pragma once
/// @file
/// Presents a window's accessibility model on the desktop's AT-SPI bus (through ATK and atk-bridge), so
/// that desktop screen readers read and drive it: one application, one frame for the window, the
/// elements in reading order, a modal view as a dialog, announcements as notifications. It listens to
/// the platform's accessibility notifications and asks the model; a client's "click" activates through
/// the screen reader, as a tap at the element's activation point. Bus requests are served from the
/// GLib main context, which the host's loop must turn (the SDL backend's WindowHost does).
/// Main thread only; one bridge at a time.

#include <DIZivadoVevadiro/Export.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/DesktopKey.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro::atspi {

/// Where the window's content stands on the screen, in pixels, and its pixels per point.
struct DIZIVADOVEVADIRO_EXPORT WindowPlacement {
  double x = 0;  ///< Where the window's content starts on the screen, in pixels from the left.
  double y = 0;  ///< In pixels from the top.
  /// Pixels per point of the window.
  double scale = 1;
};

/// How the bridge names the application and finds the window on the screen; copied by Bridge::start.
struct DIZIVADOVEVADIRO_EXPORT BridgeOptions {
  /// The application as clients list it, e.g. the program's name.
  std::string applicationName = "DIZivadoVevadiro";
  /// The window's frame is named by it.
  std::string windowTitle = "DIZivadoVevadiro";
  /// Asked each time a client wants extents; absent: at the screen's origin, one pixel per point.
  std::function<WindowPlacement()> placement;
  /// Told, on the main thread, whenever it changes whether a client on the bus listens for focus or
  /// state changes, as screen readers do (and as browsers tell that assistive technology runs); told
  /// once at start when one does. A screen reader started by hand sets no desktop setting, so this is
  /// how a window learns of it (WindowHost::setScreenReaderListening).
  std::function<void(bool)> screenReaderListening;
};

/// Whether an accessibility bus runs for this session: one is named by AT_SPI_BUS_ADDRESS, or the
/// session bus has its launcher (org.a11y.Bus). NO_AT_BRIDGE set to anything but 0 answers false.
DIZIVADOVEVADIRO_EXPORT bool accessibilityBusRunning();

/// The window's accessibility model on the desktop's bus while the object lives; destroying it takes
/// the objects off the bus. One at a time, main thread only; the window is shared with the caller and
/// the screen reader is only referred to, so it must outlive the bridge.
class DIZIVADOVEVADIRO_EXPORT Bridge {
 public:
  /// Presents `window` as `reader` sees it; the reader must outlive the bridge. Answers null, with the
  /// reason in `error`, when no accessibility bus runs, the connection fails or a bridge is up already.
  static std::unique_ptr<Bridge> start(std::shared_ptr<platform::UIWindow> window,
                                       platform::ScreenReader& reader, BridgeOptions options,
                                       std::string& error);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  /// Brings the presented objects up to date with the model now, sending what changed to clients
  /// (otherwise done at the next run-loop turn after a notification, or when a client asks).
  void update();
  /// Hands a key of the window to the desktop's screen readers (ATK's key event listeners, which
  /// atk-bridge passes on to the bus) before the window acts on it: every press and every release.
  /// Answers whether one of them consumed it (a screen reader's own command), and then the window must
  /// not act on the key. Clients may call back into the bridge meanwhile.
  bool key(const platform::DesktopKeyEvent& event);
  /// Whether the bus connection is up (false for a bridge whose connection went away).
  bool connected() const;
  /// Whether a client on the bus listens for focus or state changes now.
  bool screenReaderListening() const;

  struct Impl;

 private:
  /// Reads the objects through ATK in-process (backends/atspi/BridgeTesting.h, not installed).
  friend struct BridgeTesting;
  DIZIVADOVEVADIRO_NO_EXPORT static std::unique_ptr<Bridge> startDetached(
      std::shared_ptr<platform::UIWindow> window, platform::ScreenReader& reader, BridgeOptions options);
  DIZIVADOVEVADIRO_NO_EXPORT void* applicationAccessible() const;
  explicit Bridge(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace DIZivadoVevadiro::atspi
