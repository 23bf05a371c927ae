#pragma once
// The user's settings as the desktop keeps them: GNOME's GSettings (text-scaling-factor and
// enable-animations of org.gnome.desktop.interface, high-contrast of org.gnome.desktop.a11y.interface)
// and whether the accessibility bus says a screen reader runs (org.a11y.Status ScreenReaderEnabled on
// org.a11y.Bus). Each source is optional: built without GIO, or where a schema, key or the session bus
// is missing, that setting is simply not read. Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/UserSettings.h"

namespace DIZivadoVevadiro::sdl {

// What the desktop says; absent where it says nothing.
struct DesktopValues {
  std::optional<double> textScale = std::nullopt;
  std::optional<bool> increasedContrast = std::nullopt;
  std::optional<bool> reduceMotion = std::nullopt;
  std::optional<bool> screenReaderRunning = std::nullopt;
  bool operator==(const DesktopValues&) const = default;
};

// `chosen` is what the host set itself; the desktop fills in what it left at the default: a text scale
// of 1 takes the desktop's, and each switch is on when either turns it on.
platform::UserSettings combine(const platform::UserSettings& chosen, const DesktopValues& desktop);

class DesktopSettings {
 public:
  // Reads the desktop's values now and calls `changed` on the main thread whenever they change, from
  // within an iteration of GLib's default main context (poll(), or a loop that serves it). Always
  // answers an object; without any source its values stay empty.
  static std::unique_ptr<DesktopSettings> start(std::function<void(const DesktopValues&)> changed);
  ~DesktopSettings();
  DesktopSettings(const DesktopSettings&) = delete;
  DesktopSettings& operator=(const DesktopSettings&) = delete;

  const DesktopValues& values() const { return values_; }
  // Whether any source is being followed, so that changes can arrive.
  bool following() const;
  // Delivers the change notifications waiting in the default GLib main context, without blocking.
  void poll();

  struct Sources;

 private:
  DesktopSettings() = default;
  void refresh();

  std::function<void(const DesktopValues&)> changed_;
  DesktopValues values_;
  std::unique_ptr<Sources> sources_;
};

}  // namespace DIZivadoVevadiro::sdl
