/*
 * Covers text helpers that count in UTF-16 units while the text itself is UTF-8 bytes, together
 * with strict UTF-8 validation and a lenient integer reader. The sample characters take one or two
 * units and two to four bytes, so confusing units, bytes and characters gives a wrong number.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/foundation/Text.h"

using DIZivadoVevadiro::platform::NSRange;

namespace {

// U+1F600 (two UTF-16 units, four bytes), U+4E2D (one unit, three bytes), U+00E9 (one unit, two bytes).
const std::string kEmoji = "\xF0\x9F\x98\x80";
const std::string kHan = "\xE4\xB8\xAD";
const std::string kAcute = "\xC3\xA9";

}  // namespace

TEST(Utf16, LengthCountsCodeUnits) {
  EXPECT_EQ(DIZivadoVevadiro::platform::utf16Length(""), 0u);
  EXPECT_EQ(DIZivadoVevadiro::platform::utf16Length("abc"), 3u);
  EXPECT_EQ(DIZivadoVevadiro::platform::utf16Length(kAcute), 1u);
  EXPECT_EQ(DIZivadoVevadiro::platform::utf16Length(kHan + kHan), 2u);
  EXPECT_EQ(DIZivadoVevadiro::platform::utf16Length(kEmoji), 2u);
  // 1 + 2 + 1 units, although the text is eight bytes and three characters.
  EXPECT_EQ(DIZivadoVevadiro::platform::utf16Length("a" + kEmoji + kHan), 4u);
  EXPECT_EQ(DIZivadoVevadiro::platform::utf16Length("a\xFF"
                                                    "b"),
            3u);  // a stray byte is one unit
}

TEST(Utf16, PrefixNeverSplitsASurrogatePair) {
  const std::string text = "a" + kEmoji + kHan + "b";  // units: a=0, emoji=1..2, han=3, b=4
  // The offset is the byte length of the prefix: "a" ends at 1, the emoji at 5, the Han character
  // at 8 and "b" at 9. A count beyond the end is clamped to the whole text.
  const struct {
    std::size_t units;
    std::string prefix;
    std::size_t offset;
  } cases[] = {
      {0, "", 0},           {1, "a", 1},
      {2, "a", 1},  // inside the pair: one unit shorter
      {3, "a" + kEmoji, 5}, {4, "a" + kEmoji + kHan, 8},
      {5, text, 9},         {99, text, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    EXPECT_EQ(DIZivadoVevadiro::platform::utf16Prefix(text, c.units), c.prefix);
    EXPECT_EQ(DIZivadoVevadiro::platform::utf8OffsetOfUtf16(text, c.units), c.offset);
    // Cutting between whole characters keeps each prefix valid UTF-8, even when the count falls
    // inside the pair.
    EXPECT_TRUE(
        DIZivadoVevadiro::platform::isValidUtf8(DIZivadoVevadiro::platform::utf16Prefix(text, c.units)));
  }
}

TEST(Utf16, FindGivesTheFirstRangeInUnits) {
  const std::string text = kEmoji + kHan + "ab" + kHan + "ab";
  // The emoji takes units 0 and 1 and the Han character unit 2, so "ab" starts at 3; its second
  // occurrence at 6 is ignored.
  EXPECT_EQ(DIZivadoVevadiro::platform::utf16Find(text, "ab"), (NSRange{3, 2}));
  EXPECT_EQ(DIZivadoVevadiro::platform::utf16Find(text, kHan), (NSRange{2, 1}));
  EXPECT_EQ(DIZivadoVevadiro::platform::utf16Find(text, kEmoji), (NSRange{0, 2}));
  EXPECT_EQ(DIZivadoVevadiro::platform::utf16Find(text, kHan + "ab" + kHan), (NSRange{2, 4}));
  EXPECT_EQ(DIZivadoVevadiro::platform::utf16Find(text, "AB"), std::nullopt);  // case-sensitive
  // An empty search text finds nothing, rather than an empty range at the start.
  EXPECT_EQ(DIZivadoVevadiro::platform::utf16Find(text, ""), std::nullopt);
  EXPECT_EQ(DIZivadoVevadiro::platform::utf16Find("", "a"), std::nullopt);
}

TEST(Utf8, ValidityIsStrict) {
  // Well-formed lead and continuation bytes are not enough: overlong forms, surrogates and values
  // past U+10FFFF are refused too.
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {kAcute + kHan + kEmoji, true},
      {"\xF4\x8F\xBF\xBF", true},    // U+10FFFF
      {"\xF4\x90\x80\x80", false},   // above U+10FFFF
      {"\xC0\x80", false},           // overlong NUL
      {"\xE0\x80\xAF", false},       // overlong
      {"\xED\xA0\x80", false},       // a surrogate code point
      {"\x80", false},               // lone continuation
      {kEmoji.substr(0, 3), false},  // truncated
      {"\xC3(", false},              // bad continuation
      {"\xFF", false},
  };
  for (const auto& c : cases) {
    // PrintToString makes bytes that are not valid text readable in the failure trace.
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(DIZivadoVevadiro::platform::isValidUtf8(c.text), c.valid);
  }
}

TEST(IntValue, ReadsLikeThePlatform) {
  constexpr auto max = std::numeric_limits<int32_t>::max();
  constexpr auto min = std::numeric_limits<int32_t>::min();
  // Leading whitespace is skipped, then one optional sign is taken and digits are read up to the
  // first other character. The sign must touch a digit, so "- 5" and "+-5" give 0. Results outside
  // 32 bits stick to the nearest limit: "2147483648" gives 2147483647. The thirty nines exceed 64
  // bits as well, so a clamp applied only after reading into a 64-bit integer would not be enough.
  const struct {
    std::string text;
    int32_t value;
  } cases[] = {
      {" 42", 42},
      {"-7x", -7},
      {"+3", 3},
      {"", 0},
      {"abc", 0},
      {"99999999999", max},
      {"-99999999999", min},
      {"2147483647", max},
      {"2147483648", max},
      {"-2147483648", min},
      {"-2147483649", min},
      {"00012", 12},
      {"\t\n 5", 5},
      {"- 5", 0},
      {"+-5", 0},
      {"12 34", 12},
      {"3.9", 3},
      {"999999999999999999999999999999", max},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(DIZivadoVevadiro::platform::intValue(c.text), c.value);
  }
}
