#pragma once

// UTF-8 text measured in UTF-16 code units, the way the platform's strings count. Bytes that are not
// valid UTF-8 count as one unit each, so every function is total.

#include <DIZivadoVevadiro/Export.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace DIZivadoVevadiro::platform {

/// A range of UTF-16 units: where it starts and how many it spans.
struct DIZIVADOVEVADIRO_EXPORT NSRange {
  std::size_t location = 0;  ///< The first unit.
  std::size_t length = 0;    ///< The number of units.
  /// Same start and length.
  bool operator==(const NSRange&) const = default;
};

DIZIVADOVEVADIRO_EXPORT std::size_t utf16Length(std::string_view utf8);
/// The longest prefix of at most `units` units; a surrogate pair is never split (one unit shorter instead).
DIZIVADOVEVADIRO_EXPORT std::string utf16Prefix(std::string_view utf8, std::size_t units);
/// Byte offset of the code point that starts at UTF-16 index `units`; an index inside a pair gives the pair's
/// start, an index past the end gives the size.
DIZIVADOVEVADIRO_EXPORT std::size_t utf8OffsetOfUtf16(std::string_view utf8, std::size_t units);
/// First occurrence, plain and case-sensitive; an empty needle is never found.
DIZIVADOVEVADIRO_EXPORT std::optional<NSRange> utf16Find(std::string_view haystack, std::string_view needle);
/// Strict: no overlong forms, no surrogate code points, nothing above U+10FFFF.
DIZIVADOVEVADIRO_EXPORT bool isValidUtf8(std::string_view text);
/// Leading white space, optional sign, digits up to the first non-digit; saturates at the 32-bit limits and
/// gives 0 when there is no number.
DIZIVADOVEVADIRO_EXPORT int32_t intValue(std::string_view text);

namespace utf8 {
/// One code point read from UTF-8.
struct DIZIVADOVEVADIRO_EXPORT Decoded {
  char32_t codePoint;  ///< U+FFFD for a byte that does not start a valid sequence
  std::size_t size;    ///< bytes consumed, at least 1
  /// Whether the bytes were a valid sequence.
  bool valid;
};
/// Decodes the code point at the start of a non-empty text.
DIZIVADOVEVADIRO_EXPORT Decoded decode(std::string_view text);
}  // namespace utf8

}  // namespace DIZivadoVevadiro::platform
