#include "host/Parse.h"

#include <charconv>
#include <cmath>

#include "platform/foundation/Text.h"

namespace host {

std::optional<double> parseNumber(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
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

std::string quoteText(std::string_view text, char quote) {
  std::string quoted(1, quote);
  std::size_t end = 0;
  for (std::size_t characters = 0; end < text.size() && characters < kMaxQuoted; ++characters) {
    const auto decoded = DIZivadoVevadiro::platform::utf8::decode(text.substr(end));
    // Control characters and bytes that are not UTF-8 are written as escapes, so an error message
    // cannot drive the terminal that shows it.
    const bool control = decoded.codePoint < 0x20 || (decoded.codePoint >= 0x7F && decoded.codePoint < 0xA0);
    if (!decoded.valid || control) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      for (std::size_t i = 0; i < decoded.size; ++i) {
        const auto byte = static_cast<unsigned char>(text[end + i]);
        quoted.append("\\x").push_back(kHex[byte >> 4]);
        quoted.push_back(kHex[byte & 0xF]);
      }
    } else {
      quoted.append(text.substr(end, decoded.size));
    }
    end += decoded.size;
  }
  if (end < text.size()) quoted.append("...");
  quoted.push_back(quote);
  return quoted;
}

}  // namespace host
