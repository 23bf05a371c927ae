/*
 * Checks a single answer: the length limits its factory puts on texts, the attributed string it
 * holds or makes later from its desc, and the lifetime of answers made together. The attributed
 * string can be set directly, which copies it, or deferred, in which case it is made on the first
 * request from the desc held at the time of deferring. Answers made by createMany() can also read
 * texts that belong to someone else, and then keep the owner of those texts alive. Lengths are
 * counted in UTF-16 units while the strings are UTF-8, so the texts are chosen to show the
 * difference.
 */
#include <gtest/gtest.h>

#include "model/SurveyItem.h"
#include "platform/foundation/Text.h"

using DIZivadoVevadiro::SurveyItem;

namespace {

const std::string kEmoji = "\xF0\x9F\x98\x80";  // two UTF-16 units

// One 'x' is one byte and one UTF-16 unit, so `count` is the length in both.
std::string units(std::size_t count) {
  return std::string(count, 'x');
}

}  // namespace

// The same text goes in as desc and as event name, so each row checks both limits. With 38 letters
// and the emoji there are 40 units: the desc keeps them all, while a cut at 39 would split the
// pair, so the name ends at 38.
TEST(SurveyItem, FactoryCutsDescAt99AndEventNameAt39Units) {
  const struct {
    std::string text;
    std::size_t descUnits, eventNameUnits;
  } cases[] = {
      {units(120), 99, 39},
      {units(100), 99, 39},
      {units(99), 99, 39},
      {units(98), 98, 39},
      {units(40), 40, 39},
      {units(39), 39, 39},
      {units(38), 38, 38},
      {"", 0, 0},
      {units(98) + kEmoji, 98, 39},  // the pair would straddle the cut: one unit shorter
      {units(97) + kEmoji, 99, 39},  // 99 units in all: kept whole
      {units(38) + kEmoji, 40, 38},
      {units(37) + kEmoji, 39, 39},
      {units(37) + kEmoji + "y", 40, 39},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DIZivadoVevadiro::platform::utf16Length(c.text));
    const auto item = SurveyItem::itemWithTitle("T", nullptr, c.text, c.text);
    ASSERT_TRUE(item->desc() && item->eventName());
    EXPECT_EQ(DIZivadoVevadiro::platform::utf16Length(*item->desc()), c.descUnits);
    EXPECT_EQ(DIZivadoVevadiro::platform::utf16Length(*item->eventName()), c.eventNameUnits);
    // Searching backwards from position 0 can match only there, so the result is 0 for a prefix
    // and npos for anything else.
    EXPECT_EQ(c.text.rfind(*item->desc(), 0), 0u);  // a prefix of what was given
    EXPECT_EQ(c.text.rfind(*item->eventName(), 0), 0u);
    // The length alone would not show a character cut in the middle of its bytes.
    EXPECT_TRUE(DIZivadoVevadiro::platform::isValidUtf8(*item->desc()));
    EXPECT_TRUE(DIZivadoVevadiro::platform::isValidUtf8(*item->eventName()));
  }
}

TEST(SurveyItem, FactoryKeepsTitleAndImageAndLeavesTheRestEmpty) {
  // Stands in for an image by its address alone: the pointer is compared and never followed. The
  // control block still belongs to the int, so that is what gets destroyed.
  const auto image = std::static_pointer_cast<DIZivadoVevadiro::platform::UIImage>(
      std::shared_ptr<void>(std::make_shared<int>(1)));
  const auto title = units(300);
  const auto item = SurveyItem::itemWithTitle(title, image, std::nullopt, std::nullopt);
  EXPECT_EQ(item->title(), title);  // titles are never cut
  EXPECT_EQ(item->image(), image);
  EXPECT_FALSE(item->desc() || item->eventName() || item->selected());
  EXPECT_FALSE(item->attribtedString() || item->next() || item->textColor());

  // The shorter form takes title and desc, and the limit of 99 units applies there too.
  const auto plain = SurveyItem::itemWithTitle(std::nullopt, units(150));
  EXPECT_FALSE(plain->title() || plain->image() || plain->eventName());
  EXPECT_EQ(plain->desc(), units(99));
}

TEST(SurveyItem, AttributedStringIsCopiedOnAssignment) {
  auto styled = std::make_shared<DIZivadoVevadiro::platform::NSMutableAttributedString>("Cough");
  const auto item = SurveyItem::create();
  item->setAttribtedString(styled);
  ASSERT_NE(item->attribtedString(), nullptr);
  EXPECT_NE(item->attribtedString(), styled);
  // Changes the original after the assignment. Its run would show up in the answer if both shared
  // one string.
  styled->addAttributes({.lineHeight = 20.0}, {0, 5});
  EXPECT_TRUE(item->attribtedString()->runs().empty());
  EXPECT_EQ(item->attribtedString()->string(), "Cough");
  item->setAttribtedString(nullptr);
  EXPECT_EQ(item->attribtedString(), nullptr);
}

TEST(SurveyItem, DeferredAttributedStringIsMadeFromDescAsItWasGiven) {
  // The first attributes go to the whole text and the second to the bold part. The two line
  // heights serve only to tell the runs apart.
  const auto style = std::make_shared<const DIZivadoVevadiro::SurveyOptionTextStyle>(
      DIZivadoVevadiro::SurveyOptionTextStyle{{.lineHeight = 10.0}, {.lineHeight = 20.0}});
  const struct {
    const char* name;
    std::optional<std::string> bold;
    bool changeDesc;  // desc replaced before the string is first asked for
    std::vector<DIZivadoVevadiro::platform::NSMutableAttributedString::Run> runs;
  } cases[] = {
      {"whole text regular, bold part",
       "leaf",
       false,
       {{{0, 9}, {.lineHeight = 10.0}}, {{5, 4}, {.lineHeight = 20.0}}}},
      {"no bold", std::nullopt, false, {{{0, 9}, {.lineHeight = 10.0}}}},
      {"bold not found", "root", false, {{{0, 9}, {.lineHeight = 10.0}}}},
      {"desc changed later", "leaf", true, {{{0, 9}, {.lineHeight = 10.0}}, {{5, 4}, {.lineHeight = 20.0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto item = SurveyItem::create();
    item->setDesc(std::string("Dry leaf"));
    // Replaces the desc before the string is deferred, so the earlier text must not appear in the
    // result.
    item->setDesc(std::string("Dry: leaf"));
    item->setAttribtedStringFromDesc(style, c.bold);
    ASSERT_NE(item->attribtedText(), nullptr);
    EXPECT_EQ(*item->attribtedText(), "Dry: leaf");
    // By now the text has been taken, so a new desc changes neither the string nor its runs.
    if (c.changeDesc) item->setDesc(std::string("Other"));
    const auto made = item->attribtedString();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->string(), "Dry: leaf");
    EXPECT_EQ(made->runs(), c.runs);
    EXPECT_EQ(item->attribtedString(), made);  // made once
    // Compares addresses: once the string is made, attribtedText() points at the text inside it
    // instead of at a separate one.
    EXPECT_EQ(item->attribtedText(), &made->string());
  }

  // A string set afterwards replaces the deferred one, and none clears it.
  const auto item = SurveyItem::create();
  item->setDesc(std::string("Dry"));
  item->setAttribtedStringFromDesc(style, std::nullopt);
  item->setAttribtedString(std::make_shared<DIZivadoVevadiro::platform::NSMutableAttributedString>("Wet"));
  EXPECT_EQ(item->attribtedString()->string(), "Wet");
  // Defers again over a string that is already set, so that null is seen to clear a deferred
  // string as well.
  item->setAttribtedStringFromDesc(style, std::nullopt);
  item->setAttribtedString(nullptr);
  EXPECT_EQ(item->attribtedString(), nullptr);
  EXPECT_EQ(item->attribtedText(), nullptr);
  // Without a style nothing is deferred, even though the desc is still "Dry".
  item->setAttribtedStringFromDesc(nullptr, "Dry");
  EXPECT_EQ(item->attribtedString(), nullptr);
}

TEST(SurveyItem, AnswersMadeTogetherAreDistinctAndOutliveTheirList) {
  EXPECT_TRUE(SurveyItem::createMany(0).empty());
  std::shared_ptr<SurveyItem> kept;
  {
    auto items = SurveyItem::createMany(3);
    ASSERT_EQ(items.size(), 3u);
    // Texts of one, two and three units tell the answers apart, so the kept one must still read
    // three after the list is gone.
    for (std::size_t i = 0; i < items.size(); ++i) items[i]->setDesc(units(i + 1));
    items[0]->setSelected(true);
    EXPECT_FALSE(items[1]->selected());
    kept = items[2];
  }
  // One answer still held keeps the block alive.
  ASSERT_TRUE(kept->desc());
  EXPECT_EQ(*kept->desc(), units(3));
  EXPECT_FALSE(kept->selected());
}

TEST(SurveyItem, AnswersOverKeptTextsReadThemAndKeepTheirOwner) {
  using Run = DIZivadoVevadiro::platform::NSMutableAttributedString::Run;
  const auto style = std::make_shared<const DIZivadoVevadiro::SurveyOptionTextStyle>(
      DIZivadoVevadiro::SurveyOptionTextStyle{{.lineHeight = 10.0}, {.lineHeight = 20.0}});
  std::vector<std::shared_ptr<SurveyItem>> items;
  std::weak_ptr<const std::vector<std::string>> watched;
  {
    // The answers will hold pointers into this vector. It is const, so its strings stay where they
    // are for as long as an owner lives.
    auto texts = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"Dry: leaf", "leaf", units(120), "none"});
    watched = texts;
    const auto& t = *texts;
    // Each pair is a text and its bold part, and either may be null. `texts` is passed as the
    // owner, because the local pointer to it ends with this block.
    items = SurveyItem::createMany({{&t[0], &t[1]}, {&t[2], nullptr}, {nullptr, &t[1]}, {&t[0], &t[3]}},
                                   texts, style);
  }
  ASSERT_EQ(items.size(), 4u);
  // The strings are made from the texts in place, the bold part where it is found.
  const struct {
    std::size_t item;
    std::string text;
    std::vector<Run> runs;
  } cases[] = {
      {0, "Dry: leaf", {{{0, 9}, {.lineHeight = 10.0}}, {{5, 4}, {.lineHeight = 20.0}}}},
      {1, units(120), {{{0, 120}, {.lineHeight = 10.0}}}},
      {2, "", {}},
      {3, "Dry: leaf", {{{0, 9}, {.lineHeight = 10.0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const auto& item = *items[c.item];
    ASSERT_NE(item.attribtedText(), nullptr);
    EXPECT_EQ(*item.attribtedText(), c.text);
    ASSERT_NE(item.attribtedString(), nullptr);
    EXPECT_EQ(item.attribtedString()->string(), c.text);
    EXPECT_EQ(item.attribtedString()->runs(), c.runs);
    // Given as they are: the factory's cut is for titles typed in, not for these.
    ASSERT_TRUE(item.desc());
    EXPECT_EQ(*item.desc(), c.text);
  }
  // An answer that reads a kept text can still be given one of its own.
  items[1]->setDesc(std::string("c"));
  EXPECT_EQ(*items[1]->desc(), "c");

  auto last = items[0];
  // One remaining answer must be enough to keep the owner of the texts, since its desc still reads
  // from them.
  items.clear();
  EXPECT_FALSE(watched.expired());
  EXPECT_EQ(*last->desc(), "Dry: leaf");
  // The last answer gone, the owner goes with it.
  last.reset();
  EXPECT_TRUE(watched.expired());
}
