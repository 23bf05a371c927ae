/*
 * Parses the command line into Options by means of one table, kOptions. For each argument,
 * applyArgument splits off an inline value, looks the name up, fetches a separate value if the row
 * wants one and calls the row's apply function. That function checks the value and stores it, or
 * returns an error text; an empty text means success. The first error ends the parsing. Help,
 * version and headless are only noted in Switches along the way and settle the mode after the last
 * argument. The usage text is built from the same table.
 */
#include "host/Options.h"

#include <DIZivadoVevadiro/Version.h>

#include <span>
#include <string_view>

#include "host/Parse.h"
#include "platform/ui/UserSettings.h"

namespace host {

namespace {

// Larger screens would only make every frame's pixels a hostile allocation.
constexpr double kMaxPoints = 4096;

// Switches that pick the mode once every option is known.
struct Switches {
  // applyScript and applyGallery also read this, to refuse the combination when --headless came
  // first.
  bool headless = false;
  bool help = false;
  bool version = false;
};

// What one option sees while it is applied.
struct Applying {
  // Both references lead to parseOptions' own objects, so an apply function can change them
  // although it gets a const Applying.
  Options& options;
  Switches& switches;
  std::string_view name;
  std::string_view value;

  // The error for a value that is not what the option takes.
  std::string expected(std::string_view what) const {
    // For --scale 5 this gives "--scale: expected 1, 2 or 3, not " and then the quoted value.
    std::string error(name);
    error.append(": expected ").append(what).append(", not ").append(quoteName(value));
    return error;
  }
};

// Applies the option; answers an error naming it, or nothing.
using Apply = std::string (*)(const Applying&);

struct OptionEntry {
  std::string_view name;
  std::string_view argument;  // empty: a switch without a value
  std::string_view help;
  Apply apply;
};

// Splits at the first lowercase x, so "375x667" gives 375 and 667. The upper limit is left to
// applyScreen, which has a message of its own for it.
std::optional<std::pair<double, double>> parseScreen(std::string_view text) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = parseNumber(text.substr(0, x));
  const auto height = parseNumber(text.substr(x + 1));
  // At least one point a side: a window smaller than that has no pixel to show at any scale.
  if (!width || !height || !(*width >= 1) || !(*height >= 1)) return std::nullopt;
  return std::pair{*width, *height};
}

// "ar-SA,en-US" gives two languages in that order. One empty piece refuses the whole list, so "",
// "ar,,en" and "ar," all fail.
std::optional<std::vector<std::string>> parseLanguages(std::string_view text) {
  std::vector<std::string> languages;
  while (true) {
    const auto comma = text.find(',');
    // Without a comma the count is npos, and substr then takes all that is left.
    const auto language = text.substr(0, comma);
    if (language.empty()) return std::nullopt;
    languages.emplace_back(language);
    if (comma == std::string_view::npos) return languages;
    text.remove_prefix(comma + 1);
  }
}

// This and applyNoContent each test for the other's mark, so the pair is refused in either order.
// The file is not opened here; a repeated --content replaces the earlier name.
std::string applyContent(const Applying& a) {
  if (a.options.noContent) return "--content: cannot be combined with --no-content";
  if (a.value.empty()) return a.expected("a file name");
  a.options.contentFile = std::string(a.value);
  return {};
}

std::string applyNoContent(const Applying& a) {
  if (a.options.contentFile) return "--no-content: cannot be combined with --content";
  a.options.noContent = true;
  return {};
}

std::string applyCallback(const Applying& a) {
  if (a.value == "one-argument") {
    a.options.callback = CallbackShape::OneArgument;
  } else if (a.value == "no-argument") {
    a.options.callback = CallbackShape::NoArgument;
  } else if (a.value == "none") {
    a.options.callback = CallbackShape::None;
  } else {
    return a.expected("one-argument, no-argument or none");
  }
  return {};
}

std::string applyScreen(const Applying& a) {
  const auto size = parseScreen(a.value);
  if (!size) return a.expected("WxH in points, such as 375x667");
  // 0.5x10 has already failed in parseScreen with the message about the format, while 5000x100
  // gets this one.
  if (size->first > kMaxPoints || size->second > kMaxPoints) return a.expected("at most 4096 points a side");
  a.options.width = size->first;
  a.options.height = size->second;
  return {};
}

std::string applyScale(const Applying& a) {
  // Comparing whole texts refuses "2.0" and "02", and it leaves a single digit for the subtraction
  // below: '2' - '0' is 2.
  if (a.value != "1" && a.value != "2" && a.value != "3") return a.expected("1, 2 or 3");
  a.options.scale = a.value[0] - '0';
  // Tells an explicit --scale 2 from the default, which is also 2.
  a.options.scaleGiven = true;
  return {};
}

std::string applyLanguages(const Applying& a) {
  a.options.languages = parseLanguages(a.value);
  if (!a.options.languages) return a.expected("a comma-separated list such as ar-SA,en-US");
  return {};
}

std::string applyTextScale(const Applying& a) {
  const auto scale = parseNumber(a.value);
  // Written as "not within the range" so that NaN, which fails both comparisons, is refused. The
  // error and the help text spell the limits out, so they have to change together with the
  // constants.
  if (!scale || !(*scale >= DIZivadoVevadiro::platform::UserSettings::kMinTextScale &&
                  *scale <= DIZivadoVevadiro::platform::UserSettings::kMaxTextScale))
    return a.expected("a text size factor from 0.8 to 3.2");
  a.options.textScale = *scale;
  return {};
}

std::string applyTimeToRead(const Applying& a) {
  const auto seconds = parseNumber(a.value);
  // Zero is accepted: it is the default and leaves each message its own time.
  if (!seconds || !(*seconds >= 0 && *seconds <= DIZivadoVevadiro::platform::UserSettings::kMaxTimeToRead))
    return a.expected("seconds from 0 to 600");
  a.options.timeToRead = *seconds;
  return {};
}

std::string applySeed(const Applying& a) {
  a.options.seed = parseUnsigned(a.value);
  // Tests whether a number was parsed, not its value, so a seed of 0 counts as given.
  if (!a.options.seed) return a.expected("an unsigned integer");
  return {};
}

// A script or gallery chosen earlier shows in the mode, but an earlier --headless shows only in
// the switches, so both are looked at. The same holds for applyGallery.
std::string applyScript(const Applying& a) {
  if (a.options.mode == Mode::Gallery) return "--script: cannot be combined with --gallery";
  if (a.switches.headless) return "--script: cannot be combined with --headless";
  if (a.value.empty()) return a.expected("a file name or -");
  a.options.mode = Mode::Script;
  a.options.script = std::string(a.value);
  return {};
}

// Leaves the mode alone: the folder also serves a window run that has to fall back to the
// walkthrough.
std::string applyOut(const Applying& a) {
  if (a.value.empty()) return a.expected("a folder");
  a.options.outDir = std::string(a.value);
  return {};
}

std::string applyGallery(const Applying& a) {
  if (a.options.mode == Mode::Script) return "--gallery: cannot be combined with --script";
  if (a.switches.headless) return "--gallery: cannot be combined with --headless";
  if (a.value.empty()) return a.expected("a folder");
  a.options.mode = Mode::Gallery;
  a.options.galleryDir = std::string(a.value);
  return {};
}

// A script runs headless already, and the gallery is a headless run of its own.
std::string applyHeadless(const Applying& a) {
  if (a.options.mode == Mode::Script) return "--headless: cannot be combined with --script";
  if (a.options.mode == Mode::Gallery) return "--headless: cannot be combined with --gallery";
  a.switches.headless = true;
  return {};
}

// With the member as a template argument, each use is a plain function that fits Apply and can
// stand in the constexpr table.
template <bool Options::*flag>
std::string setOption(const Applying& a) {
  a.options.*flag = true;
  return {};
}

template <bool Switches::*flag>
std::string setSwitch(const Applying& a) {
  a.switches.*flag = true;
  return {};
}

// An empty second column makes an option a switch, which decides whether applyArgument looks for a
// value. The order of the rows is their order in the usage text.
constexpr OptionEntry kOptions[] = {
    {"--content", "FILE", "the JSON value in FILE becomes the parameter \"content\"", applyContent},
    {"--no-content", "", "leave \"content\" out", applyNoContent},
    {"--callback", "SHAPE", "one-argument (default), no-argument or none", applyCallback},
    {"--screen", "WxH", "window size in points (default 375x667)", applyScreen},
    {"--scale", "N", "pixels per point: 1, 2 or 3 (default 2)", applyScale},
    {"--tablet", "", "tablet idiom", setOption<&Options::tablet>},
    {"--dark", "", "dark appearance", setOption<&Options::dark>},
    {"--languages", "LIST", "\"AppleLanguages\", such as ar-SA,en-US", applyLanguages},
    {"--rtl", "", "right-to-left layout direction", setOption<&Options::rtl>},
    {"--text-scale", "F", "the user's text size factor, 0.8 to 3.2 (default 1)", applyTextScale},
    {"--high-contrast", "", "the user's increased contrast", setOption<&Options::highContrast>},
    {"--reduce-motion", "", "the user's reduce motion: cards appear without zooming",
     setOption<&Options::reduceMotion>},
    {"--screen-reader", "", "a screen reader runs: the thank-you panel waits to be closed",
     setOption<&Options::screenReader>},
    {"--time-to-read", "S",
     "the user's time to read: the thank-you panel stays at least S seconds (default 2)", applyTimeToRead},
    {"--seed", "N", "seeded random source, so orders repeat", applySeed},
    {"--script", "FILE", "run headless on a manual clock (- reads standard input)", applyScript},
    {"--headless", "", "without a script: the built-in walkthrough, PNGs into --out", applyHeadless},
    {"--out", "DIR", "walkthrough frames (default survey-frames)", applyOut},
    {"--gallery", "DIR", "every screen in several configurations, with an index.html", applyGallery},
    {"--help", "", "this text", setSwitch<&Switches::help>},
    {"--version", "", "the version of survey-host and the survey", setSwitch<&Switches::version>},
};

// Names must match in full, so an abbreviation such as --lang is unknown.
const OptionEntry* find(std::string_view name) {
  if (name == "-h") name = "--help";
  for (const auto& entry : kOptions) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Splits "--name=value"; answers the name and the value if there is one.
std::pair<std::string_view, std::optional<std::string_view>> split(std::string_view argument) {
  // Only the first '=' splits: "--content=a=b" has the value "a=b". "--out=" has an empty value,
  // which is not the same as none.
  const auto equals = argument.find('=');
  if (!argument.starts_with("--") || equals == std::string_view::npos) return {argument, std::nullopt};
  return {argument.substr(0, equals), argument.substr(equals + 1)};
}

// Applies the argument at `i`, taking the next one too when it is the value; answers an error or nothing.
std::string applyArgument(std::span<const char* const> arguments, std::size_t& i, Options& options,
                          Switches& switches) {
  auto [name, value] = split(arguments[i]);
  const OptionEntry* entry = find(name);
  if (!entry) return "unknown option " + quoteName(name);
  // This refuses "--dark=" as well as "--dark=1", since an empty value is still a value.
  if (entry->argument.empty() && value) return std::string(name) + ": takes no value";
  if (!entry->argument.empty() && !value) {
    if (i + 1 >= arguments.size()) return std::string(name) + ": missing value";
    // Moving the caller's index keeps parseOptions from reading the value as an option. The next
    // argument is taken whatever it looks like, so "--out --dark" names a folder "--dark".
    value = arguments[++i];
  }
  return entry->apply({options, switches, name, value.value_or(std::string_view())});
}

std::string makeUsage() {
  std::string text = "usage: survey-host [options]\n";
  for (const auto& entry : kOptions) {
    std::string left = "  " + std::string(entry.name);
    if (!entry.argument.empty()) left.append(" ").append(entry.argument);
    // Help texts start at column 24: "  --content FILE" has 16 characters and gets 8 spaces. A
    // left part of 23 or more would still get one space.
    left.resize(std::max<std::size_t>(left.size() + 1, 24), ' ');
    text.append(left).append(entry.help).append("\n");
  }
  text +=
      "With none of --script, --headless and --gallery: a window (click = tap, drag or wheel = scroll;\n"
      "Tab, Shift-Tab move the screen reader's focus, Enter or Space activates; d dark, r reopen, q quit).\n"
      "Esc is the escape gesture there: it closes a card that has a close button, or the thank-you panel;\n"
      "q quits.\n"
      "\n"
      "Script commands, one a line (# starts a comment; TEXT and NAME are the rest of the line):\n"
      "  open                  show the survey through the router\n"
      "  tap X Y               a tap at a point, in points\n"
      "  tap-text TEXT         a tap on the visible view that shows TEXT\n"
      "  drag X1 Y1 X2 Y2      a finger moving from the first point to the second\n"
      "  wait SECONDS          moves the manual clock on, firing timers on the way\n"
      "  dump                  the view tree as one JSON line\n"
      "  snapshot NAME         the window as a PNG file NAME\n"
      "  a11y                  what the screen reader finds, as one JSON line\n"
      "  focus-next            the screen reader's focus to the next element\n"
      "  focus-previous        the screen reader's focus to the previous element\n"
      "  activate              activates the focused element\n"
      "  announcements         the screen reader's announcements since the last time\n"
      "  escape                the escape gesture: closes the card that has a close button, or the\n"
      "                        thank-you panel, as its close button does; nothing on the home card\n";
  return text;
}

}  // namespace

OptionsResult parseOptions(int argc, const char* const* argv) {
  OptionsResult result;
  Switches switches;
  const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
  // Starts at 1 to skip the program's name; with an argc of 0 the loop doesn't run.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    result.error = applyArgument(arguments, i, result.options, switches);
    // An error that comes before --help on the command line therefore wins over it.
    if (!result.ok()) return result;
  }
  // Help goes before version, and both override a mode set by --script or --gallery.
  if (switches.help) {
    result.options.mode = Mode::Help;
  } else if (switches.version) {
    result.options.mode = Mode::Version;
  } else if (switches.headless && result.options.mode == Mode::Window) {
    result.options.mode = Mode::Walkthrough;
  }
  return result;
}

const char* version() {
  return DIZivadoVevadiro::kVersion;
}

const char* usage() {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid.
  static const std::string text = makeUsage();
  return text.c_str();
}

}  // namespace host
