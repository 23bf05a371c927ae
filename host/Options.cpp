#include "host/Options.h"

#include <string_view>

#include "host/Parse.h"

namespace host {

namespace {

constexpr double kMaxPoints = 10000;

bool takesValue(std::string_view name) {
  for (std::string_view known : {"--content", "--callback", "--screen", "--scale", "--languages", "--seed",
                                 "--script", "--out", "--gallery"}) {
    if (name == known) return true;
  }
  return false;
}

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

std::optional<std::pair<double, double>> parseScreen(std::string_view text) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = parseNumber(text.substr(0, x));
  const auto height = parseNumber(text.substr(x + 1));
  if (!width || !height || *width <= 0 || *height <= 0 || *width > kMaxPoints || *height > kMaxPoints) {
    return std::nullopt;
  }
  return std::pair{*width, *height};
}

std::optional<std::vector<std::string>> parseLanguages(std::string_view text) {
  std::vector<std::string> languages;
  while (true) {
    const auto comma = text.find(',');
    const auto language = text.substr(0, comma);
    if (language.empty()) return std::nullopt;
    languages.emplace_back(language);
    if (comma == std::string_view::npos) return languages;
    text.remove_prefix(comma + 1);
  }
}

// Switches that pick the mode once every option is known.
struct Switches {
  bool headless = false;
  bool help = false;
};

// Applies one option; answers an error naming it, or nothing.
std::string apply(Options& options, Switches& switches, std::string_view name, std::string_view value) {
  const auto bad = [&](std::string_view expected) {
    return std::string(name) + ": expected " + std::string(expected) + ", not " + quoted(value);
  };
  if (name == "--content") {
    if (options.noContent) return "--content: cannot be combined with --no-content";
    if (value.empty()) return bad("a file name");
    options.contentFile = std::string(value);
  } else if (name == "--no-content") {
    if (options.contentFile) return "--no-content: cannot be combined with --content";
    options.noContent = true;
  } else if (name == "--callback") {
    if (value == "one-argument") {
      options.callback = CallbackShape::OneArgument;
    } else if (value == "no-argument") {
      options.callback = CallbackShape::NoArgument;
    } else if (value == "none") {
      options.callback = CallbackShape::None;
    } else {
      return bad("one-argument, no-argument or none");
    }
  } else if (name == "--screen") {
    const auto size = parseScreen(value);
    if (!size) return bad("WxH in points, such as 375x667");
    options.width = size->first;
    options.height = size->second;
  } else if (name == "--scale") {
    if (value != "1" && value != "2" && value != "3") return bad("1, 2 or 3");
    options.scale = value[0] - '0';
  } else if (name == "--tablet") {
    options.tablet = true;
  } else if (name == "--dark") {
    options.dark = true;
  } else if (name == "--rtl") {
    options.rtl = true;
  } else if (name == "--languages") {
    options.languages = parseLanguages(value);
    if (!options.languages) return bad("a comma-separated list such as ar-SA,en-US");
  } else if (name == "--seed") {
    options.seed = parseUnsigned(value);
    if (!options.seed) return bad("an unsigned integer");
  } else if (name == "--script") {
    if (options.mode == Mode::Gallery) return "--script: cannot be combined with --gallery";
    if (value.empty()) return bad("a file name or -");
    options.mode = Mode::Script;
    options.script = std::string(value);
  } else if (name == "--headless") {
    switches.headless = true;
  } else if (name == "--out") {
    if (value.empty()) return bad("a folder");
    options.outDir = std::string(value);
  } else if (name == "--gallery") {
    if (options.mode == Mode::Script) return "--gallery: cannot be combined with --script";
    if (value.empty()) return bad("a folder");
    options.mode = Mode::Gallery;
    options.galleryDir = std::string(value);
  } else if (name == "--help" || name == "-h") {
    switches.help = true;
  } else {
    return "unknown option " + quoted(name);
  }
  return {};
}

}  // namespace

OptionsResult parseOptions(int argc, const char* const* argv) {
  OptionsResult result;
  Switches switches;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    std::string_view name = argument;
    std::optional<std::string_view> value;
    if (const auto equals = argument.find('=');
        argument.starts_with("--") && equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    if (takesValue(name)) {
      if (!value) {
        if (i + 1 >= argc) {
          result.error = std::string(name) + ": missing value";
          return result;
        }
        value = argv[++i];
      }
    } else if (value) {
      result.error = std::string(name) + ": takes no value";
      return result;
    }
    result.error = apply(result.options, switches, name, value.value_or(std::string_view()));
    if (!result.ok()) return result;
  }
  if (switches.help) {
    result.options.mode = Mode::Help;
  } else if (switches.headless && result.options.mode == Mode::Window) {
    result.options.mode = Mode::Walkthrough;
  }
  return result;
}

const char* usage() {
  return R"(usage: survey-host [options]
  --content FILE        the JSON value in FILE becomes the parameter "content"
  --no-content          leave "content" out
  --callback SHAPE      one-argument (default), no-argument or none
  --screen WxH          window size in points (default 375x667)
  --scale N             pixels per point: 1, 2 or 3 (default 2)
  --tablet              tablet idiom
  --dark                dark appearance
  --languages LIST      "AppleLanguages", such as ar-SA,en-US
  --rtl                 right-to-left layout direction
  --seed N              seeded random source, so orders repeat
  --script FILE         run headless on a manual clock (- reads standard input)
  --headless            without a script: the built-in walkthrough, PNGs into --out
  --out DIR             walkthrough frames (default survey-frames)
  --gallery DIR         every screen in several configurations, with an index.html
With none of --script, --headless and --gallery: a window (click = tap; Tab, Shift-Tab move the
screen reader's focus, Enter or Space activates; d dark, r reopen, q quit).
Script commands: open, tap X Y, tap-text TEXT, wait S, dump, snapshot FILE, a11y, focus-next,
focus-previous, activate, announcements.
)";
}

}  // namespace host
