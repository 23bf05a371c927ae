#pragma once
// The parameter dictionary the host hands to the router: {"content": ..., "callback": ...}.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/Options.h"
#include "platform/foundation/Value.h"

namespace host {

// {"value": value, "bold": bold}: one option of the follow-up question.
DIZivadoVevadiro::platform::Value optionRecord(const char* value, const char* bold);

// The built-in English example: all fifteen content keys, two item ids, four options with bold parts.
DIZivadoVevadiro::platform::Value exampleContent();
// The same survey in Arabic, and with very long texts, for the gallery.
DIZivadoVevadiro::platform::Value arabicContent();
DIZivadoVevadiro::platform::Value longContent();
// Twenty options of two or three lines each and a long end text: capped cards that scroll.
DIZivadoVevadiro::platform::Value manyOptionsContent();
// Emoji in the titles and options: single ones, skin tones, a family sequence and flags.
DIZivadoVevadiro::platform::Value emojiContent();

// A JSON value as the host dictionary holds it.
DIZivadoVevadiro::platform::Value valueFromJson(const nlohmann::json& json);

// JSON text as the host dictionary holds it, read in one pass; on failure nothing, and `problem` says why
// and where ("is not valid JSON at line 3, column 7: expected ':' after a key", text after the
// value, a NUL byte, or nested deeper than a million levels). Keys given twice in one object are kept
// last-wins and named in `warnings`.
std::optional<DIZivadoVevadiro::platform::Value> parseContentJson(
    std::string_view text, std::string& problem, std::vector<std::string>* warnings = nullptr);

// Reads a JSON file of at most 64 MiB; on failure answers null and sets `error` (naming the file, not the
// option).
DIZivadoVevadiro::platform::Value readJsonFile(const std::string& path, std::string& error,
                                               std::vector<std::string>* warnings = nullptr);

// {"call":"host.callback","argument":null}
std::string callbackJsonLine(const std::optional<DIZivadoVevadiro::platform::Dictionary>& argument);

// A callback of the given shape that writes its calls to `out` as JSON lines; null for CallbackShape::None.
DIZivadoVevadiro::platform::Value makeCallback(CallbackShape shape, std::ostream& out);

// Keys the survey does not read and values it treats as absent because of their type, one line each.
// The component itself says nothing about them.
std::vector<std::string> contentWarnings(const DIZivadoVevadiro::platform::Value& content);
// "survey-host: warning: ..." on `err` for each.
void reportWarnings(const std::vector<std::string>& warnings, std::ostream& err);

// Content and callback as the options ask; content is null and `error` names the option when a file fails.
struct ParametersResult {
  DIZivadoVevadiro::platform::Value parameters;
  std::string error;
  std::vector<std::string> warnings;  // what contentWarnings() finds in a --content file
  bool ok() const { return error.empty(); }
};
ParametersResult buildParameters(const Options& options, std::ostream& out);

// The same callback and presence rules around another content (the gallery's own texts).
DIZivadoVevadiro::platform::Value parametersWithContent(const Options& options,
                                                        DIZivadoVevadiro::platform::Value content,
                                                        std::ostream& out);

}  // namespace host
