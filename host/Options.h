#pragma once
// The command line of survey-host.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

enum class CallbackShape { OneArgument, NoArgument, None };

enum class Mode { Window, Script, Walkthrough, Gallery, Help, Version };

struct Options {
  Mode mode = Mode::Window;
  std::optional<std::string> contentFile;  // absent: the built-in example
  bool noContent = false;
  CallbackShape callback = CallbackShape::OneArgument;
  double width = 375, height = 667;  // points
  int scale = 2;
  bool scaleGiven = false;  // without --scale the window is fitted to the display
  bool tablet = false;
  bool dark = false;
  bool rtl = false;
  // The user's settings (DIZivadoVevadiro::platform::UserSettings).
  double textScale = 1;
  bool highContrast = false;
  bool reduceMotion = false;
  bool screenReader = false;
  double timeToRead = 0;                              // seconds; 0 leaves each message its own time
  std::optional<std::vector<std::string>> languages;  // "AppleLanguages"
  std::optional<std::uint64_t> seed;
  std::string script;  // a path, or "-" for standard input
  std::string outDir = "survey-frames";
  std::string galleryDir;
};

// Either options or a one-line error that names the option at fault.
struct OptionsResult {
  Options options;
  std::string error;
  bool ok() const { return error.empty(); }
};

OptionsResult parseOptions(int argc, const char* const* argv);

// The usage text for --help.
const char* usage();

// The project's version, such as "0.1.0", for --version.
const char* version();

}  // namespace host
