// SDL's key events in the X Window System's terms, as desktop screen readers expect them.

#include <SDL.h>

#include <algorithm>
#include <array>

#include "backends/sdl/WindowHost.h"

namespace DIZivadoVevadiro::sdl {

using namespace platform;

namespace {

// A key that types no character: its X keysym and the keysym's name.
struct NamedKey {
  // Matched by physical position, so these keys are found whatever keyboard layout is active.
  SDL_Scancode scancode;
  std::uint32_t keysym;
  // Becomes the event's text as it stands, so Space reports the word "space" rather than a blank.
  const char* name;
};

// Searched from the top before the keypad table and before any typed text, so a scancode listed
// here never reaches those later steps. KP_Enter sits here because its symbol does not depend on
// Num Lock. Modifier keys are listed too, so pressing Shift alone still yields a symbol.
constexpr NamedKey kNamedKeys[] = {
    {SDL_SCANCODE_RETURN, 0xFF0D, "Return"},
    {SDL_SCANCODE_ESCAPE, 0xFF1B, "Escape"},
    {SDL_SCANCODE_BACKSPACE, 0xFF08, "BackSpace"},
    {SDL_SCANCODE_TAB, 0xFF09, "Tab"},
    {SDL_SCANCODE_SPACE, 0x0020, "space"},
    {SDL_SCANCODE_CAPSLOCK, 0xFFE5, "Caps_Lock"},
    {SDL_SCANCODE_F1, 0xFFBE, "F1"},
    {SDL_SCANCODE_F2, 0xFFBF, "F2"},
    {SDL_SCANCODE_F3, 0xFFC0, "F3"},
    {SDL_SCANCODE_F4, 0xFFC1, "F4"},
    {SDL_SCANCODE_F5, 0xFFC2, "F5"},
    {SDL_SCANCODE_F6, 0xFFC3, "F6"},
    {SDL_SCANCODE_F7, 0xFFC4, "F7"},
    {SDL_SCANCODE_F8, 0xFFC5, "F8"},
    {SDL_SCANCODE_F9, 0xFFC6, "F9"},
    {SDL_SCANCODE_F10, 0xFFC7, "F10"},
    {SDL_SCANCODE_F11, 0xFFC8, "F11"},
    {SDL_SCANCODE_F12, 0xFFC9, "F12"},
    {SDL_SCANCODE_PRINTSCREEN, 0xFF61, "Print"},
    {SDL_SCANCODE_SCROLLLOCK, 0xFF14, "Scroll_Lock"},
    {SDL_SCANCODE_PAUSE, 0xFF13, "Pause"},
    {SDL_SCANCODE_INSERT, 0xFF63, "Insert"},
    {SDL_SCANCODE_HOME, 0xFF50, "Home"},
    {SDL_SCANCODE_PAGEUP, 0xFF55, "Page_Up"},
    {SDL_SCANCODE_DELETE, 0xFFFF, "Delete"},
    {SDL_SCANCODE_END, 0xFF57, "End"},
    {SDL_SCANCODE_PAGEDOWN, 0xFF56, "Page_Down"},
    {SDL_SCANCODE_RIGHT, 0xFF53, "Right"},
    {SDL_SCANCODE_LEFT, 0xFF51, "Left"},
    {SDL_SCANCODE_DOWN, 0xFF54, "Down"},
    {SDL_SCANCODE_UP, 0xFF52, "Up"},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0xFF7F, "Num_Lock"},
    {SDL_SCANCODE_KP_ENTER, 0xFF8D, "KP_Enter"},
    {SDL_SCANCODE_APPLICATION, 0xFF67, "Menu"},
    {SDL_SCANCODE_LCTRL, 0xFFE3, "Control_L"},
    {SDL_SCANCODE_LSHIFT, 0xFFE1, "Shift_L"},
    {SDL_SCANCODE_LALT, 0xFFE9, "Alt_L"},
    {SDL_SCANCODE_LGUI, 0xFFEB, "Super_L"},
    {SDL_SCANCODE_RCTRL, 0xFFE4, "Control_R"},
    {SDL_SCANCODE_RSHIFT, 0xFFE2, "Shift_R"},
    {SDL_SCANCODE_RALT, 0xFFEA, "Alt_R"},
    {SDL_SCANCODE_RGUI, 0xFFEC, "Super_R"},
};

// The keypad's keys: with Num Lock on they type, with it off they move (KP_Insert is a screen
// reader's modifier key, KP_Enter its "where am I").
struct KeypadKey {
  SDL_Scancode scancode;
  // The pair is chosen by the Num Lock state carried in the event. Keys that mean the same either
  // way, such as KP_Add, repeat one value in both fields so the lookup needs no special case.
  std::uint32_t typing, moving;
  const char *typingName, *movingName;
};

// The digits' typing symbols run in order from 0xFFB0 for KP_0, but the moving ones do not, so
// each pair is spelled out instead of computed.
constexpr KeypadKey kKeypadKeys[] = {
    {SDL_SCANCODE_KP_DIVIDE, 0xFFAF, 0xFFAF, "KP_Divide", "KP_Divide"},
    {SDL_SCANCODE_KP_MULTIPLY, 0xFFAA, 0xFFAA, "KP_Multiply", "KP_Multiply"},
    {SDL_SCANCODE_KP_MINUS, 0xFFAD, 0xFFAD, "KP_Subtract", "KP_Subtract"},
    {SDL_SCANCODE_KP_PLUS, 0xFFAB, 0xFFAB, "KP_Add", "KP_Add"},
    {SDL_SCANCODE_KP_1, 0xFFB1, 0xFF9C, "KP_1", "KP_End"},
    {SDL_SCANCODE_KP_2, 0xFFB2, 0xFF99, "KP_2", "KP_Down"},
    {SDL_SCANCODE_KP_3, 0xFFB3, 0xFF9B, "KP_3", "KP_Page_Down"},
    {SDL_SCANCODE_KP_4, 0xFFB4, 0xFF96, "KP_4", "KP_Left"},
    {SDL_SCANCODE_KP_5, 0xFFB5, 0xFF9D, "KP_5", "KP_Begin"},
    {SDL_SCANCODE_KP_6, 0xFFB6, 0xFF98, "KP_6", "KP_Right"},
    {SDL_SCANCODE_KP_7, 0xFFB7, 0xFF95, "KP_7", "KP_Home"},
    {SDL_SCANCODE_KP_8, 0xFFB8, 0xFF97, "KP_8", "KP_Up"},
    {SDL_SCANCODE_KP_9, 0xFFB9, 0xFF9A, "KP_9", "KP_Page_Up"},
    {SDL_SCANCODE_KP_0, 0xFFB0, 0xFF9E, "KP_0", "KP_Insert"},
    {SDL_SCANCODE_KP_PERIOD, 0xFFAE, 0xFF9F, "KP_Decimal", "KP_Delete"},
};

// SDL's scancodes (USB usages) to Linux input codes, which X servers on Linux number from 8 on.
std::uint32_t linuxCode(SDL_Scancode scancode) {
  // Built once, on the first call, and only read afterwards.
  static const auto table = [] {
    // Zero-filled, so a scancode that nothing below assigns reads as 0, which callers take to mean
    // "no code".
    std::array<std::uint16_t, SDL_NUM_SCANCODES> codes{};
    // In order A to Z. Linux numbers letters by their place on the keyboard rows, not by the
    // alphabet, hence a table: A is 30, Q is 16.
    constexpr std::uint16_t letters[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int i = 0; i < 26; ++i) codes[SDL_SCANCODE_A + i] = letters[i];
    // SDL puts 0 after 9, as the keyboard row does, so 1 gets 2, 9 gets 10 and 0 gets 11.
    for (int i = 0; i < 10; ++i) codes[SDL_SCANCODE_1 + i] = static_cast<std::uint16_t>(2 + i);  // 1..9, 0
    // Only F1 to F10 are consecutive, 59 to 68. F11 and F12 are 87 and 88 and so stand in the list
    // below.
    for (int i = 0; i < 10; ++i) codes[SDL_SCANCODE_F1 + i] = static_cast<std::uint16_t>(59 + i);
    // Two scancodes may share a code: the backslash key and the non-US hash key both give 43.
    const std::pair<SDL_Scancode, std::uint16_t> rest[] = {
        {SDL_SCANCODE_RETURN, 28},       {SDL_SCANCODE_ESCAPE, 1},       {SDL_SCANCODE_BACKSPACE, 14},
        {SDL_SCANCODE_TAB, 15},          {SDL_SCANCODE_SPACE, 57},       {SDL_SCANCODE_MINUS, 12},
        {SDL_SCANCODE_EQUALS, 13},       {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
        {SDL_SCANCODE_BACKSLASH, 43},    {SDL_SCANCODE_NONUSHASH, 43},   {SDL_SCANCODE_SEMICOLON, 39},
        {SDL_SCANCODE_APOSTROPHE, 40},   {SDL_SCANCODE_GRAVE, 41},       {SDL_SCANCODE_COMMA, 51},
        {SDL_SCANCODE_PERIOD, 52},       {SDL_SCANCODE_SLASH, 53},       {SDL_SCANCODE_CAPSLOCK, 58},
        {SDL_SCANCODE_F11, 87},          {SDL_SCANCODE_F12, 88},         {SDL_SCANCODE_PRINTSCREEN, 99},
        {SDL_SCANCODE_SCROLLLOCK, 70},   {SDL_SCANCODE_PAUSE, 119},      {SDL_SCANCODE_INSERT, 110},
        {SDL_SCANCODE_HOME, 102},        {SDL_SCANCODE_PAGEUP, 104},     {SDL_SCANCODE_DELETE, 111},
        {SDL_SCANCODE_END, 107},         {SDL_SCANCODE_PAGEDOWN, 109},   {SDL_SCANCODE_RIGHT, 106},
        {SDL_SCANCODE_LEFT, 105},        {SDL_SCANCODE_DOWN, 108},       {SDL_SCANCODE_UP, 103},
        {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_KP_DIVIDE, 98},   {SDL_SCANCODE_KP_MULTIPLY, 55},
        {SDL_SCANCODE_KP_MINUS, 74},     {SDL_SCANCODE_KP_PLUS, 78},     {SDL_SCANCODE_KP_ENTER, 96},
        {SDL_SCANCODE_KP_1, 79},         {SDL_SCANCODE_KP_2, 80},        {SDL_SCANCODE_KP_3, 81},
        {SDL_SCANCODE_KP_4, 75},         {SDL_SCANCODE_KP_5, 76},        {SDL_SCANCODE_KP_6, 77},
        {SDL_SCANCODE_KP_7, 71},         {SDL_SCANCODE_KP_8, 72},        {SDL_SCANCODE_KP_9, 73},
        {SDL_SCANCODE_KP_0, 82},         {SDL_SCANCODE_KP_PERIOD, 83},   {SDL_SCANCODE_NONUSBACKSLASH, 86},
        {SDL_SCANCODE_APPLICATION, 127}, {SDL_SCANCODE_LCTRL, 29},       {SDL_SCANCODE_LSHIFT, 42},
        {SDL_SCANCODE_LALT, 56},         {SDL_SCANCODE_LGUI, 125},       {SDL_SCANCODE_RCTRL, 97},
        {SDL_SCANCODE_RSHIFT, 54},       {SDL_SCANCODE_RALT, 100},       {SDL_SCANCODE_RGUI, 126},
    };
    for (const auto& [key, code] : rest) codes[key] = code;
    return codes;
  }();
  // The range check must come before the indexing, since the scancode is taken straight from the
  // event.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return table[scancode];
}

// SDL's KMOD_SHIFT, KMOD_CTRL, KMOD_ALT and KMOD_GUI each cover the left and the right key, so
// either side sets the bit. Caps Lock and Num Lock report whether the lock is on, not whether the
// key is held.
std::uint32_t modifiersOf(Uint16 mod) {
  std::uint32_t mask = 0;
  if (mod & KMOD_SHIFT) mask |= kDesktopShift;
  if (mod & KMOD_CAPS) mask |= kDesktopLock;
  if (mod & KMOD_CTRL) mask |= kDesktopControl;
  if (mod & KMOD_ALT) mask |= kDesktopAlt;
  if (mod & KMOD_NUM) mask |= kDesktopNumLock;
  if (mod & KMOD_GUI) mask |= kDesktopSuper;
  if (mod & KMOD_MODE) mask |= kDesktopAltGr;
  return mask;
}

// The first character of UTF-8 text, or 0 when the text is not exactly one valid character.
std::uint32_t onlyCharacter(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  // The lead byte's high bits give the sequence length. A continuation byte (0x80 to 0xBF) or a
  // byte from 0xF8 up gives 0 and is refused below.
  std::size_t length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
  // The size must match exactly, so "ab" is refused (length 1, size 2), and so is a cut-off
  // sequence. This also keeps the loop below inside the text.
  if (length == 0 || text.size() != length) return 0;
  // The shift leaves just the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
  // for four.
  std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each further byte adds six bits. For "é", bytes C3 A9: the lead gives 3, then (3 << 6) |
    // 0x29 is 0xE9.
    code = (code << 6) | (byte(i) & 0x3F);
  }
  return code;
}

// The reverse of onlyCharacter: 0xE9 is appended as C3 A9, and 0x20AC as E2 82 AC. The code is not
// checked here; the caller has already dropped control characters.
void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// X's keysym for a character: Latin-1 as itself, the rest of Unicode above 0x1000000.
std::uint32_t keysymOfCharacter(std::uint32_t code) {
  if ((code >= 0x20 && code <= 0x7E) || (code >= 0xA0 && code <= 0xFF)) return code;
  // The euro sign, 0x20AC, becomes 0x010020AC. The OR acts as an addition because character codes
  // stay below that bit.
  return 0x01000000u | code;
}

}  // namespace

// Tries the named keys, then the keypad, then the character, and the first match decides both
// keysym and text. `typed` matters only in the last case. Press state, time, modifiers and keycode
// are filled in beforehand, so they are present even when no symbol is found.
DesktopKeyEvent desktopKeyEvent(const SDL_KeyboardEvent& key, std::string_view typed) {
  DesktopKeyEvent event;
  event.pressed = key.type == SDL_KEYDOWN;
  event.time = key.timestamp;
  event.modifiers = modifiersOf(key.keysym.mod);
  const SDL_Scancode scancode = key.keysym.scancode;
  // X keycodes are the Linux code plus 8: A is 30, so 38. A key without a code leaves the field at
  // its default rather than reporting a bare 8.
  if (const std::uint32_t code = linuxCode(scancode)) event.keycode = code + 8;
  const auto named = std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                                  [&](const NamedKey& candidate) { return candidate.scancode == scancode; });
  if (named != std::end(kNamedKeys)) {
    event.keysym = named->keysym;
    event.text = named->name;
    // Shift and Tab is its own symbol on X.
    if (scancode == SDL_SCANCODE_TAB && (key.keysym.mod & KMOD_SHIFT)) {
      // Replaces only the symbol and its name; the keycode stays Tab's and the Shift bit remains
      // in the modifiers.
      event.keysym = 0xFE20;
      event.text = "ISO_Left_Tab";
    }
    return event;
  }
  const auto keypad =
      std::find_if(std::begin(kKeypadKeys), std::end(kKeypadKeys),
                   [&](const KeypadKey& candidate) { return candidate.scancode == scancode; });
  if (keypad != std::end(kKeypadKeys)) {
    // With Num Lock on, keypad 0 gives KP_0; with it off, KP_Insert.
    const bool typing = (key.keysym.mod & KMOD_NUM) != 0;
    event.keysym = typing ? keypad->typing : keypad->moving;
    event.text = typing ? keypad->typingName : keypad->movingName;
    return event;
  }
  // A character key: what it typed where the window saw text, else its unshifted character.
  std::uint32_t character = onlyCharacter(typed);
  // Reached when `typed` is empty or holds more than one character. SDL sets SDLK_SCANCODE_MASK in
  // the sym of keys that have no character, so those must not be read as one.
  if (character == 0 && key.keysym.sym > 0 && key.keysym.sym < 0x110000 &&
      !(key.keysym.sym & SDLK_SCANCODE_MASK)) {
    character = static_cast<std::uint32_t>(key.keysym.sym);
    // Letters as the Shift and Caps Lock keys make them.
    const bool upper = ((key.keysym.mod & KMOD_SHIFT) != 0) != ((key.keysym.mod & KMOD_CAPS) != 0);
    // Shift and Caps Lock cancel each other out: either alone turns "a" (0x61) into "A" (0x41),
    // both together leave "a". Only ASCII letters change.
    if (upper && character >= 'a' && character <= 'z') character -= 'a' - 'A';
  }
  // Control characters, and a key that gave no character at all (0), get neither keysym nor text;
  // the keycode and modifiers still identify the key.
  if (character < 0x20 || (character >= 0x7F && character < 0xA0)) return event;
  event.keysym = keysymOfCharacter(character);
  appendUtf8(event.text, character);
  return event;
}

}  // namespace DIZivadoVevadiro::sdl
