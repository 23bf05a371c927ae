/*
 * Exercises the survey tree that the manager builds out of the shared context. Tests write texts
 * and option records into that one shared object, ask the manager for the whole tree, one question
 * group or a single option, and then read the resulting model back. The context has to be filled
 * before the builder call, because a tree keeps the values it was built from. The screen width has
 * to be set by then too, since it decides the option font size. The later tests look at option
 * strings closely: which units are bold, their size and colours, and how records map to positions.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "SurveyTestFixture.h"
#include "diagnose/SurveyDiagnoseManager.h"
#include "model/SurveyData.h"
#include "model/SurveyEnd.h"
#include "model/SurveyItemGroup.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"

namespace DIZivadoVevadiro::test {
namespace {

using DIZivadoVevadiro::platform::CGColor;
using DIZivadoVevadiro::platform::colorFromHex;
using DIZivadoVevadiro::platform::UIUserInterfaceStyle;
using Record = SurveyDiagnoseData::OptionRecord;

// Wraps the records in a shared, read-only vector, the form the option setters take. A null
// pointer is the other accepted input and stands for having no list.
SurveyDiagnoseData::OptionList options(std::vector<Record> records) {
  return std::make_shared<const std::vector<Record>>(std::move(records));
}

// Filling the context is left to each test rather than done in SetUp, so that the test for absent
// texts can start from a context nobody has filled.
class BuilderTest : public SurveyTestFixture {
 protected:
  // Each field gets its own wording, so a builder that reads the wrong field shows up as a text
  // mismatch. The third option has no "bold" key, which covers records with a value alone.
  void fillContext() {
    auto& c = SurveyDiagnoseData::shared();
    c.setSubmitText("Submit");
    c.setEndTitle("Thanks");
    c.setEndDesc("We read every answer.");
    c.setHomeTitle("Was the diagnosis right?");
    c.setHomeYesOption("Yes, right");
    c.setHomeNoOption("No, wrong");
    c.setHomeNotsureOption("Not sure");
    c.setNoPanelDesc("What was wrong?");
    c.setNoPanelOption(options({{{"value", "Wrong plant"}, {"bold", "plant"}},
                                {{"value", "Wrong disease"}, {"bold", "disease"}},
                                {{"value", "Something else"}}}));
    c.setNotsurePanelDesc("Why not sure?");
    c.setNotsurePanelOption(options({{{"value", "Too blurry"}}}));
  }
};

TEST_F(BuilderTest, TreeHasTheHomeQuestionItsFollowUpAndTheEndPanel) {
  makeKeyWindow(375);
  fillContext();
  const auto root = SurveyDiagnoseManager::data();
  ASSERT_TRUE(root->group() && root->end());

  const auto& home = *root->group();
  EXPECT_TRUE(home.isHome());
  EXPECT_EQ(home.closeEnable(), 0);
  EXPECT_EQ(home.title(), "Was the diagnosis right?");
  EXPECT_FALSE(home.submimtTitle());
  EXPECT_FALSE(home.from());
  // The not-sure answer is stored by the context but never shown.
  ASSERT_TRUE(home.items());
  // This has to stop the test on failure, because the loop below indexes items 0 and 1 without
  // checking.
  ASSERT_EQ(home.items()->size(), 2u);

  const struct {
    const char* image;
    const char* title;
    // The event name is the answer's code and not its position: the yes answer sits at index 0 but
    // carries "1", and the no answer at index 1 carries "0".
    const char* eventName;
    std::uint32_t color;
    bool leadsOn;
  } answers[] = {
      {"icon_emoji_yes_diagnose", "Yes, right", "1", 0x1BB38D, false},
      {"icon_emoji_no_diagnose", "No, wrong", "0", 0xFF6666, true},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(answers[i].title);
    const auto& item = *(*home.items())[i];
    ASSERT_TRUE(item.image());
    EXPECT_EQ(item.image()->name(), answers[i].image);
    EXPECT_EQ(item.title(), answers[i].title);
    EXPECT_EQ(item.eventName(), answers[i].eventName);
    ASSERT_TRUE(item.textColor());
    // Light and dark are compared with the same hex value, so the answer colours must not change
    // with the appearance.
    EXPECT_EQ(item.textColor()->resolvedColor(UIUserInterfaceStyle::Light), colorFromHex(answers[i].color));
    EXPECT_EQ(item.textColor()->resolvedColor(UIUserInterfaceStyle::Dark), colorFromHex(answers[i].color));
    EXPECT_FALSE(item.selected());
    EXPECT_FALSE(item.desc());
    EXPECT_FALSE(item.attribtedString());
    // A next group is what makes an answer lead on. Yes has none, and No points to the follow-up
    // question read below.
    EXPECT_EQ(static_cast<bool>(item.next()), answers[i].leadsOn);
  }

  const auto& followUp = *(*home.items())[1]->next();
  EXPECT_FALSE(followUp.isHome());
  EXPECT_EQ(followUp.title(), "What was wrong?");
  EXPECT_EQ(followUp.submimtTitle(), "Submit");
  EXPECT_EQ(followUp.closeEnable(), 1);
  EXPECT_FALSE(followUp.from());
  ASSERT_TRUE(followUp.items());
  const std::vector<std::string> texts = {"Wrong plant", "Wrong disease", "Something else"};
  ASSERT_EQ(followUp.items()->size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const auto& option = *(*followUp.items())[i];
    // Options keep their text in desc and in the attributed string, whereas the home answers use
    // title. The title must therefore stay absent here.
    EXPECT_EQ(option.desc(), texts[i]);
    ASSERT_TRUE(option.attribtedString());
    EXPECT_EQ(option.attribtedString()->string(), texts[i]);
    EXPECT_FALSE(option.title());
    EXPECT_FALSE(option.image());
    EXPECT_FALSE(option.eventName());
    EXPECT_FALSE(option.textColor());
    EXPECT_FALSE(option.next());  // every option ends the survey
  }

  EXPECT_EQ(root->end()->title(), "Thanks");
  EXPECT_EQ(root->end()->desc(), "We read every answer.");
  EXPECT_TRUE(root->end()->closeEnable());
}

// A tree is a snapshot: changing the context between two calls must alter the second tree and
// leave the first as it was.
TEST_F(BuilderTest, EveryCallBuildsANewTreeFromTheContextAsItIsThen) {
  makeKeyWindow(375);
  fillContext();
  const auto first = SurveyDiagnoseManager::data();
  SurveyDiagnoseData::shared().setHomeTitle("Changed");
  SurveyDiagnoseData::shared().setNoPanelOption(nullptr);
  const auto second = SurveyDiagnoseManager::data();

  // These compare pointers, not contents, so sharing a group, an item or the end panel between the
  // two trees would fail even if the texts were equal.
  EXPECT_NE(first->group(), second->group());
  EXPECT_NE((*first->group()->items())[0], (*second->group()->items())[0]);
  EXPECT_NE(first->end(), second->end());
  EXPECT_EQ(first->group()->title(), "Was the diagnosis right?");
  EXPECT_EQ(first->group()->items()->at(1)->next()->items()->size(), 3u);
  EXPECT_EQ(second->group()->title(), "Changed");
  // A null option list still gives a list object, just an empty one. The first tree keeps its
  // three options because it was built before the list was dropped.
  ASSERT_TRUE(second->group()->items()->at(1)->next()->items());
  EXPECT_TRUE(second->group()->items()->at(1)->next()->items()->empty());
}

// Without fillContext the optional texts must come out unset. An empty string would not do, since
// an optional holding "" still tests as true. The structure itself remains: two answers, a
// follow-up and an end panel.
TEST_F(BuilderTest, AbsentContextTextsLeaveTheirFieldsAbsent) {
  makeKeyWindow(375);
  const auto root = SurveyDiagnoseManager::data();
  const auto& home = *root->group();
  EXPECT_FALSE(home.title());
  ASSERT_EQ(home.items()->size(), 2u);
  EXPECT_FALSE(home.items()->at(0)->title());
  EXPECT_FALSE(home.items()->at(1)->title());
  const auto& followUp = *home.items()->at(1)->next();
  EXPECT_FALSE(followUp.title());
  EXPECT_FALSE(followUp.submimtTitle());
  ASSERT_TRUE(followUp.items());
  EXPECT_TRUE(followUp.items()->empty());
  EXPECT_FALSE(root->end()->title());
  EXPECT_FALSE(root->end()->desc());
}

TEST_F(BuilderTest, NotSureGroupUsesTheNotSureFields) {
  makeKeyWindow(375);
  fillContext();
  // The group is asked for directly because the home question offers two answers only, and neither
  // of them leads here.
  const auto group = SurveyDiagnoseManager::notSureChoiceGroup();
  EXPECT_FALSE(group->isHome());
  EXPECT_EQ(group->title(), "Why not sure?");
  EXPECT_EQ(group->submimtTitle(), "Submit");
  EXPECT_EQ(group->closeEnable(), 1);
  ASSERT_EQ(group->items()->size(), 1u);
  EXPECT_EQ(group->items()->front()->desc(), "Too blurry");
}

// Which UTF-16 units of an option come out bold.
std::vector<bool> boldUnits(const DIZivadoVevadiro::platform::NSMutableAttributedString& text) {
  // A unit without a font counts as not bold, and the weight must equal the bold constant exactly.
  // The result has one entry per unit, so its size also tells the text's length.
  std::vector<bool> bold;
  for (std::size_t i = 0; i < text.length(); ++i) {
    auto font = text.attributesAt(i).font;
    bold.push_back(font && font->weight() == DIZivadoVevadiro::platform::UIFontWeightBold);
  }
  return bold;
}

TEST_F(BuilderTest, OnlyTheFirstOccurrenceOfTheBoldPartIsBold) {
  makeKeyWindow(375);
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  // In the emoji case the bold part starts at unit 3, after two units for the emoji and one for
  // the space. Counting UTF-8 bytes would give 5 instead, so this row catches an offset in the
  // wrong unit.
  const struct {
    std::string value;
    std::optional<std::string> bold;
    std::string mask;  // one character per UTF-16 unit, 'B' for bold
  } cases[] = {
      {"abc abc", "abc", "BBB...."},
      {"leaf spot", "spot", ".....BBBB"},
      {"abc", "xyz", "..."},
      {"abc", "", "..."},
      {"abc", std::nullopt, "..."},
      {"Abc abc", "abc", "....BBB"},  // case-sensitive
      {emoji + " rot", "rot", "...BBB"},
      {"", "abc", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value + " / " + c.bold.value_or("(none)"));
    const auto item = SurveyDiagnoseManager::createOptioalItemWithTitleKey(c.value, c.bold);
    EXPECT_EQ(item->desc(), c.value);
    ASSERT_TRUE(item->attribtedString());
    const auto& text = *item->attribtedString();
    EXPECT_EQ(text.string(), c.value);
    std::vector<bool> expected;
    // Comparing whole vectors checks the length as well as the weights; for the empty value both
    // sides must be empty.
    for (char m : c.mask) expected.push_back(m == 'B');
    EXPECT_EQ(boldUnits(text), expected);
    // Bold and regular units must share the same dynamic colour, so each unit is checked, not just
    // the first.
    for (std::size_t i = 0; i < text.length(); ++i) {
      auto attributes = text.attributesAt(i);
      ASSERT_TRUE(attributes.font && attributes.foregroundColor);
      EXPECT_EQ(attributes.foregroundColor->resolvedColor(UIUserInterfaceStyle::Light),
                colorFromHex(0x666666));
      EXPECT_EQ(attributes.foregroundColor->resolvedColor(UIUserInterfaceStyle::Dark),
                colorFromHex(0xCCCCCC));
    }
  }
}

TEST_F(BuilderTest, OptionFontFollowsTheScreenWidth) {
  // The size is 15 scaled by width / 375, with the width held between 320 and 375. At 350 that
  // gives 14; 300 gives 12.8 as 320 does, not 12; 414 stays at 15 instead of growing to 16.56.
  const struct {
    double width, size;
  } cases[] = {{300, 12.8}, {320, 12.8}, {321, 15 * 321 / 375.0}, {350, 14}, {375, 15}, {414, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    DIZivadoVevadiro::platform::UIScreen::mainScreen().setBounds(
        DIZivadoVevadiro::platform::CGRectMake(0, 0, c.width, 667));
    const auto item = SurveyDiagnoseManager::createOptioalItemWithTitleKey("Wrong plant", "plant");
    const auto& text = *item->attribtedString();
    EXPECT_DOUBLE_EQ(text.attributesAt(0).font->pointSize(), c.size);  // regular part
    // In "Wrong plant" the bold part covers units 6 to 10, so unit 8 lies inside it and unit 0
    // outside.
    EXPECT_DOUBLE_EQ(text.attributesAt(8).font->pointSize(), c.size);  // bold part
    EXPECT_EQ(text.attributesAt(0).font->weight(), DIZivadoVevadiro::platform::UIFontWeightRegular);
  }
}

TEST_F(BuilderTest, OptionFontIsTheScreenWidthsWhenTheQuestionWasBuilt) {
  // Option strings are made when first read; the font must still be the one of build time.
  DIZivadoVevadiro::platform::UIScreen::mainScreen().setBounds(
      DIZivadoVevadiro::platform::CGRectMake(0, 0, 320, 667));
  SurveyDiagnoseData::shared().setNoPanelOption(options({{{"value", "Wrong plant"}, {"bold", "plant"}}}));
  const auto group = SurveyDiagnoseManager::noChoiceGropData();
  DIZivadoVevadiro::platform::UIScreen::mainScreen().setBounds(
      DIZivadoVevadiro::platform::CGRectMake(0, 0, 414, 667));
  // This is the first read of the string, made when the screen is already 414 wide. A size worked
  // out now would be 15, while the build-time width of 320 gives 12.8.
  const auto& text = *(*group->items())[0]->attribtedString();
  EXPECT_DOUBLE_EQ(text.attributesAt(0).font->pointSize(), 12.8);
  EXPECT_DOUBLE_EQ(text.attributesAt(8).font->pointSize(), 12.8);
  EXPECT_EQ(text.attributesAt(8).font->weight(), DIZivadoVevadiro::platform::UIFontWeightBold);
}

TEST_F(BuilderTest, RecordsKeepTheirPositionsEvenWithoutAValue) {
  makeKeyWindow(375);
  // The middle record has no value and the last asks for a bold part that its text does not
  // contain. Neither may be dropped, because a skipped record would shift the positions after it.
  SurveyDiagnoseData::shared().setNoPanelOption(
      options({{{"value", "first"}}, {{"bold", "orphan"}}, {{"value", "third"}, {"bold", "missing"}}}));
  const auto group = SurveyDiagnoseManager::noChoiceGropData();
  ASSERT_EQ(group->items()->size(), 3u);
  const auto& items = *group->items();
  EXPECT_EQ(items[1]->desc(), "");
  ASSERT_TRUE(items[1]->attribtedString());
  EXPECT_EQ(items[1]->attribtedString()->string(), "");
  EXPECT_EQ(items[2]->desc(), "third");
  EXPECT_EQ(boldUnits(*items[2]->attribtedString()), std::vector<bool>(5, false));

  // Once shown, the items carry the positions of their records, whatever order they are shown in.
  const auto shown = group->randomItems();
  // The call itself matters, not just its size: it is what gives the items their event names, so
  // it must come before the checks below. The record without a value still takes "1", leaving "2"
  // for the third.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(items[0]->eventName(), "0");
  EXPECT_EQ(items[1]->eventName(), "1");
  EXPECT_EQ(items[2]->eventName(), "2");
}

}  // namespace
}  // namespace DIZivadoVevadiro::test
