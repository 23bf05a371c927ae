#pragma once
/// @file
/// A key of a desktop keyboard pressed or released, as desktop accessibility reports it to screen
/// readers, in the X Window System's terms that AT-SPI keeps on every display server. A window backend
/// makes these from its own events and hands them to a listener (a bridge to the desktop's screen
/// readers) before the window acts on the key.

#include <DIZivadoVevadiro/Export.h>

#include <cstdint>
#include <functional>
#include <string>

namespace DIZivadoVevadiro::platform {

// The X modifier mask's bits, as `modifiers` holds them.
inline constexpr std::uint32_t kDesktopShift = 1u << 0;    ///< Shift held.
inline constexpr std::uint32_t kDesktopLock = 1u << 1;     ///< Caps Lock on.
inline constexpr std::uint32_t kDesktopControl = 1u << 2;  ///< Control held.
inline constexpr std::uint32_t kDesktopAlt = 1u << 3;      ///< Alt held (Mod1).
inline constexpr std::uint32_t kDesktopNumLock = 1u << 4;  ///< Num Lock on (Mod2).
inline constexpr std::uint32_t kDesktopSuper = 1u << 6;    ///< Super held (Mod4).
inline constexpr std::uint32_t kDesktopAltGr = 1u << 7;    ///< AltGr held (Mod5).

/// One key pressed or released. A plain value: any thread.
struct DIZIVADOVEVADIRO_EXPORT DesktopKeyEvent {
  /// Pressed, or released.
  bool pressed = true;
  /// The key's symbol (X keysym): XK_Tab is 0xFF09, a Latin-1 character its own code.
  std::uint32_t keysym = 0;
  /// The key's hardware code as the X server numbers it (Linux input code + 8), 0 when unknown. Screen
  /// readers bind their commands to it.
  std::uint32_t keycode = 0;
  /// What the key types when that is a visible character, else the symbol's name ("Tab", "space",
  /// "KP_Enter"), as GTK reports keys.
  std::string text;
  /// The modifiers held (X modifier mask).
  std::uint32_t modifiers = 0;
  /// Milliseconds on a clock that only grows.
  std::uint32_t time = 0;
};

/// Hears a key before the window acts on it, on the main thread; answers true when it consumed the
/// key, and the window then does not act on it.
using DesktopKeyListener = std::function<bool(const DesktopKeyEvent&)>;

}  // namespace DIZivadoVevadiro::platform
