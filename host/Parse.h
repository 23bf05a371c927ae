#pragma once
// Strict number parsing shared by the option and script parsers: the whole text must be the number.

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

// A finite decimal number ("12", "-3.5", "1e2"); no leading '+', no surrounding spaces.
std::optional<double> parseNumber(std::string_view text);
std::optional<std::uint64_t> parseUnsigned(std::string_view text);

}  // namespace host
