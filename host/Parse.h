#pragma once
// Strict number parsing and error quoting shared by the option and script parsers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// A finite decimal number ("12", "-3.5", "1e2"); no leading '+', no surrounding spaces.
std::optional<double> parseNumber(std::string_view text);
std::optional<std::uint64_t> parseUnsigned(std::string_view text);

// The text in single quotes (or `quote`) for an error message: at most 80 characters, cut with "..."
// when longer, so a huge line never floods the terminal; control characters and bytes that are not UTF-8
// as \\xNN.
inline constexpr std::size_t kMaxQuoted = 80;
std::string quoteText(std::string_view text, char quote = '\'');

}  // namespace host
