#include <gtest/gtest.h>

#include "platform/foundation/AttributedString.h"

using DIZivadoVevadiro::platform::NSMutableAttributedString;
using DIZivadoVevadiro::platform::NSRange;
using DIZivadoVevadiro::platform::TextAttributes;
using DIZivadoVevadiro::platform::UIColor;
using DIZivadoVevadiro::platform::UIFont;

namespace {

// The real font and colour classes live in the UI layer; identity is all an attributed string needs.
std::shared_ptr<const UIFont> font(int tag) {
  // The cast goes through void because int and UIFont are unrelated types. The shared_ptr still
  // destroys the int it was made with, but reading through the result would be undefined.
  return std::static_pointer_cast<const UIFont>(std::shared_ptr<const void>(std::make_shared<int>(tag)));
}
std::shared_ptr<const UIColor> color(int tag) {
  return std::static_pointer_cast<const UIColor>(std::shared_ptr<const void>(std::make_shared<int>(tag)));
}

}  // namespace

TEST(AttributedString, LengthIsInUtf16Units) {
  const NSMutableAttributedString text("a\xF0\x9F\x98\x80\xE4\xB8\xAD");
  EXPECT_EQ(text.string(), "a\xF0\x9F\x98\x80\xE4\xB8\xAD");
  // One unit for "a", two for the emoji's surrogate pair and one for the Han character, from eight
  // bytes of UTF-8.
  EXPECT_EQ(text.length(), 4u);
  EXPECT_TRUE(text.runs().empty());
  EXPECT_TRUE(NSMutableAttributedString().runs().empty());
}

TEST(AttributedString, LaterRunsOverrideFieldByField) {
  const auto regular = font(1), bold = font(2);
  const auto grey = color(3), black = color(4);
  // Attributes given at construction become a first run over all 17 units.
  NSMutableAttributedString text("Pain in the chest", {.font = regular, .foregroundColor = grey});
  text.addAttributes({.font = bold}, {8, 9});
  text.addAttributes({.foregroundColor = black, .lineHeight = 20.0}, {12, 100});  // clipped to the end

  ASSERT_EQ(text.runs().size(), 3u);
  EXPECT_EQ(text.runs()[0].range, (NSRange{0, 17}));
  EXPECT_EQ(text.runs()[1].range, (NSRange{8, 9}));
  EXPECT_EQ(text.runs()[2].range, (NSRange{12, 5}));

  EXPECT_EQ(text.attributesAt(0), (TextAttributes{regular, grey, std::nullopt}));
  EXPECT_EQ(text.attributesAt(8), (TextAttributes{bold, grey, std::nullopt}));
  // Index 16 lies in all three runs: the font comes from the second, the colour and line height
  // from the third.
  EXPECT_EQ(text.attributesAt(16), (TextAttributes{bold, black, 20.0}));
  EXPECT_EQ(text.attributesAt(17), TextAttributes{});  // past the end
}

TEST(AttributedString, RangesOutsideTheTextOrEmptyAttributesAddNothing) {
  NSMutableAttributedString text("abc");
  // Index 3 is already the end of "abc", so clipping leaves nothing. The next two calls fail on an
  // empty range and on attributes with no field set.
  text.addAttributes({.font = font(1)}, {3, 2});
  text.addAttributes({.font = font(1)}, {1, 0});
  text.addAttributes({}, {0, 3});
  EXPECT_TRUE(text.runs().empty());
}
