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

// Text for an error message, in single quotes (or `quote`); control characters and bytes that are not
// UTF-8 as \\xNN, so a message cannot drive the terminal that shows it.
// quoteName: a name the user gave (a path, an option's value), whole.
// quoteText: text read from a file or a script, at most 80 characters, so a huge line never floods the
// terminal; a longer one keeps its last 80 after "...", the end that names the thing.
inline constexpr std::size_t kMaxQuoted = 80;
std::string quoteName(std::string_view text, char quote = '\'');
std::string quoteText(std::string_view text, char quote = '\'');

}  // namespace host
