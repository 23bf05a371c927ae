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

std::string quoteText(std::string_view text) {
  std::size_t end = 0;
  for (std::size_t characters = 0; end < text.size() && characters < kMaxQuoted; ++characters)
    end += platform::utf8::decode(text.substr(end)).size;
  // Appended piece by piece: GCC 12 at -O3 misreads "'" + std::string(...) as an overlapping copy.
  std::string quoted = "'";
  quoted.append(text.substr(0, end)).append(end < text.size() ? "...'" : "'");
  return quoted;
}

}  // namespace host
