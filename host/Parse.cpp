/*
 * Reads numbers strictly and quotes text for messages. A number counts only when std::from_chars
 * consumes the whole string; otherwise the answer is nullopt. Both quoting functions share one
 * escaping loop, and the shortening one cuts first, so its limit counts source characters, not the
 * longer escaped output.
 */
#include "host/Parse.h"

#include <charconv>
#include <cmath>

#include "platform/foundation/Text.h"

namespace host {

std::optional<double> parseNumber(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end check catches "12x"; it also
  // reads "inf" and "nan", which isfinite turns away.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

// The characters of `text` as they may stand in quotes.
void appendEscaped(std::string& quoted, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto decoded = DIZivadoVevadiro::platform::utf8::decode(text.substr(at));
    // U+001B comes out as \x1B, and U+009B, two bytes in UTF-8, as \xC2\x9B.
    const bool control = decoded.codePoint < 0x20 || (decoded.codePoint >= 0x7F && decoded.codePoint < 0xA0);
    if (!decoded.valid || control) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      for (std::size_t i = 0; i < decoded.size; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        quoted.append("\\x").push_back(kHex[byte >> 4]);
        quoted.push_back(kHex[byte & 0xF]);
      }
    } else {
      quoted.append(text.substr(at, decoded.size));
    }
    at += decoded.size;
  }
}

}  // namespace

std::string quoteName(std::string_view text, char quote) {
  std::string quoted(1, quote);
  appendEscaped(quoted, text);
  quoted.push_back(quote);
  return quoted;
}

std::string quoteText(std::string_view text, char quote) {
  // Where each of the last kMaxQuoted characters starts, in a ring; a cut never splits a character.
  std::size_t starts[kMaxQuoted] = {};
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++characters) {
    starts[characters % kMaxQuoted] = at;
    at += DIZivadoVevadiro::platform::utf8::decode(text.substr(at)).size;
  }
  std::string quoted(1, quote);
  if (characters > kMaxQuoted) {
    quoted.append("...");
    // With 81 characters the last has overwritten slot 0, so slot 81 % 80 = 1 holds the oldest
    // start kept and 80 characters remain.
    text = text.substr(starts[characters % kMaxQuoted]);
  }
  appendEscaped(quoted, text);
  quoted.push_back(quote);
  return quoted;
}

}  // namespace host
