#pragma once

// The one JSON writer of the tree: compact, no spaces.

#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace DIZivadoVevadiro::platform {

// Appends a quoted JSON string. Quote, backslash and control characters are escaped (controls as \u00XX);
// bytes that are not valid UTF-8 become U+FFFD so the output stays valid JSON.
void appendJsonString(std::string& out, std::string_view utf8);
// Null, booleans, integers, floating point in shortest round-trip form (always with a fraction or exponent,
// non-finite as null), text, arrays and objects with keys in map order. Callbacks and objects are null.
std::string toJson(const Value& value);
void appendJson(std::string& out, const Value& value);

}  // namespace DIZivadoVevadiro::platform
