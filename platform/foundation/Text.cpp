/*
 * Walks UTF-8 one code point at a time and counts what it passes in UTF-16 units. The decoder
 * alone judges bytes; the length, offset and validity loops advance by the size it returns, at
 * least 1, so they end on any input. Search runs on raw bytes and converts only the hit to units.
 * Integer parsing stands apart and reads ASCII alone.
 */
#include "platform/foundation/Text.h"

#include <algorithm>
#include <limits>

namespace DIZivadoVevadiro::platform {

namespace utf8 {

Decoded decode(std::string_view text) {
  // Consumes one byte whatever the failure, so reading resumes at the very next byte: E2 41 42
  // gives U+FFFD, then 'A', then 'B'.
  constexpr Decoded invalid{U'\uFFFD', 1, false};
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t size;
  char32_t codePoint;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2, codePoint = lead & 0x1Fu, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3, codePoint = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4, codePoint = lead & 0x07u, minimum = 0x10000;
  } else {
    return invalid;
  }
  if (text.size() < size) return invalid;
  for (std::size_t i = 1; i < size; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return invalid;
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  // The minimum rejects overlong forms: E0 80 80 assembles to 0, below 0x800. The last test
  // rejects surrogates: ED A0 80 assembles to 0xD800.
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return invalid;
  }
  return {codePoint, size, true};
}

}  // namespace utf8

namespace {

std::size_t unitsOf(char32_t codePoint) {
  return codePoint >= 0x10000 ? 2 : 1;
}

}  // namespace

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const auto decoded = utf8::decode(text.substr(offset));
    units += unitsOf(decoded.codePoint);
    offset += decoded.size;
  }
  return units;
}

std::size_t utf8OffsetOfUtf16(std::string_view text, std::size_t units) {
  std::size_t offset = 0;
  std::size_t counted = 0;
  while (offset < text.size()) {
    const auto decoded = utf8::decode(text.substr(offset));
    counted += unitsOf(decoded.codePoint);
    // Stops before a code point that would overshoot: for 'a' followed by a pair, with units 2,
    // the count goes 1, 3 and the offset stays at 1.
    if (counted > units) break;
    offset += decoded.size;
  }
  return offset;
}

std::string utf16Prefix(std::string_view text, std::size_t units) {
  return std::string(text.substr(0, utf8OffsetOfUtf16(text, units)));
}

std::optional<NSRange> utf16Find(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return std::nullopt;
  const auto found = haystack.find(needle);
  if (found == std::string_view::npos) return std::nullopt;
  // The hit is a byte offset, so the text before it is measured: 'b' in 'éb' is at byte 2 but
  // location 1.
  return NSRange{utf16Length(haystack.substr(0, found)), utf16Length(needle)};
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const auto decoded = utf8::decode(text.substr(offset));
    if (!decoded.valid) return false;
    offset += decoded.size;
  }
  return true;
}

int32_t intValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulate the magnitude in 64 bits and stop growing once it is past every 32-bit limit.
  constexpr int64_t cap = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // With the cap at 2^31 the next step stays far inside 64 bits, and -2147483648 still comes out
    // exactly.
    magnitude = std::min(magnitude * 10 + (text[i] - '0'), cap);
  }
  const int64_t value = negative ? -magnitude : magnitude;
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace DIZivadoVevadiro::platform
