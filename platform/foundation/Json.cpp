/*
 * Writes a value tree as compact JSON, appending to one string. A single loop alternates two
 * steps: write the value at hand, then ask the innermost open container for its next element, or
 * close it when none is left. Dictionary keys and text values go through the same escaping.
 */
#include "platform/foundation/Json.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/foundation/Text.h"

namespace DIZivadoVevadiro::platform {

namespace {

void appendNumber(std::string& out, const Number& number) {
  if (number.isBoolean()) {
    out += number.boolValue() ? "true" : "false";
    return;
  }
  // A double in shortest form takes at most 24 characters, as in -2.2250738585072014e-308, so it
  // fits.
  char buffer[32];
  if (!number.isFloating()) {
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number.integerValue()).ptr;
    out.append(buffer, end);
    return;
  }
  const double value = number.doubleValue();
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The shortest form of 3.0 is "3", which needs the suffix added below; 1e+30 already has an
  // exponent and stays as it is.
  const std::string_view digits(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
  out += digits;
  // Keeps a whole float a float for the reader.
  if (digits.find_first_of(".e") == std::string_view::npos) out += ".0";
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t offset = 0; offset < text.size();) {
    const auto decoded = utf8::decode(text.substr(offset));
    if (!decoded.valid) {
      out += "\xEF\xBF\xBD";
    } else if (decoded.codePoint == '"' || decoded.codePoint == '\\') {
      out += '\\';
      out += static_cast<char>(decoded.codePoint);
    } else if (decoded.codePoint < 0x20) {
      out += "\\u00";
      out += hex[decoded.codePoint >> 4];
      out += hex[decoded.codePoint & 0xF];
    } else {
      out.append(text.substr(offset, decoded.size));
    }
    // Invalid bytes advance by the decoded size too, so that size must be at least 1 for the loop
    // to end.
    offset += decoded.size;
  }
  out += '"';
}

void appendJson(std::string& out, const Value& root) {
  // The open arrays and objects, innermost last: the writer keeps its own stack, so depth costs no recursion.
  struct Open {
    const Array* array = nullptr;
    std::size_t index = 0;
    const Dictionary* dictionary = nullptr;
    Dictionary::const_iterator next;
  };
  // Entries point into the tree being written, so it must not change until the loop ends.
  std::vector<Open> open;
  for (const Value* value = &root;;) {
    if (value) {
      if (const auto array = value->array()) {
        out += '[';
        open.push_back({.array = array, .next = {}});
      } else if (const auto dictionary = value->dictionary()) {
        out += '{';
        open.push_back({.dictionary = dictionary, .next = dictionary->begin()});
      } else if (const auto number = value->number()) {
        appendNumber(out, *number);
      } else if (const auto text = value->text()) {
        appendJsonString(out, *text);
      } else {
        out += "null";
      }
      // Null here means nothing is waiting to be written, and the innermost container decides what
      // comes next.
      value = nullptr;
    }
    if (open.empty()) return;
    // This reference is used only until the end of the pass; a push in the next pass may move the
    // stack's storage.
    Open& top = open.back();
    if (top.array && top.index < top.array->size()) {
      if (top.index) out += ',';
      value = &(*top.array)[top.index++];
    } else if (top.dictionary && top.next != top.dictionary->end()) {
      if (top.next != top.dictionary->begin()) out += ',';
      appendJsonString(out, top.next->first);
      out += ':';
      value = &top.next->second;
      ++top.next;
    } else {
      // An empty container arrives here right after its opening bracket, giving [] or {}.
      out += top.array ? ']' : '}';
      open.pop_back();
    }
  }
}

std::string toJson(const Value& value) {
  std::string out;
  appendJson(out, value);
  return out;
}

}  // namespace DIZivadoVevadiro::platform
