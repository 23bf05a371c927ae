/*
 * Checks the random order a question gives its answers, the event names it writes into them, its
 * selection and the joined event path. Most tests build a question through group() and then read
 * the answers back, since drawing an order also renames and deselects them. Tests that need a
 * known order first script the random source, whose counter then tells how many draws were made.
 * The fixture seeds that source before each test and puts the system source back afterwards, so
 * neither a seed nor a script carries over into the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "model/SurveyData.h"
#include "model/SurveyEnd.h"
#include "model/SurveyItemGroup.h"
#include "platform/foundation/Random.h"

using DIZivadoVevadiro::SurveyItem;
using DIZivadoVevadiro::SurveyItemGroup;
using Items = SurveyItemGroup::ItemList;

namespace {

std::shared_ptr<SurveyItem> answer(std::optional<std::string> eventName, bool selected = false) {
  auto item = SurveyItem::create();
  item->setEventName(std::move(eventName));
  item->setSelected(selected);
  return item;
}

// Keeps the names optional, so an answer without a name is told apart from one whose name is
// empty.
std::vector<std::optional<std::string>> eventNames(const Items& items) {
  std::vector<std::optional<std::string>> names;
  for (const auto& item : items) names.push_back(item->eventName());
  return names;
}

class SurveyItemGroupTest : public testing::Test {
 protected:
  // A fixed seed gives the counting test below the same orders on each run, so its bounds cannot
  // fail by chance now and then.
  void SetUp() override { DIZivadoVevadiro::platform::Random::useSeed(20240611); }
  // A source set by script() captures this fixture by pointer, so it has to be replaced before the
  // fixture is destroyed.
  void TearDown() override { DIZivadoVevadiro::platform::Random::useSystem(); }

  // Makes the random source answer `numbers` in turn and count the draws.
  void script(std::vector<uint32_t> numbers) {
    // The counter is also the index into the script, so setting it to zero starts a new script at
    // its first number.
    draws = 0;
    DIZivadoVevadiro::platform::Random::useSource([this, numbers = std::move(numbers)]() mutable {
      // The script starts again when it is used up, so {4} answers 4 to every draw. It needs at
      // least one number, because the remainder is taken by its size.
      const auto number = numbers.at(draws % numbers.size());
      ++draws;
      return number;
    });
  }

  std::shared_ptr<SurveyItemGroup> group(Items items, bool isHome = false) {
    auto question = SurveyItemGroup::create();
    // The question gets a list even when there are no answers, unlike a newly created one, whose
    // items() is null. The two empty cases below rely on that difference.
    question->setItems(std::make_shared<Items>(std::move(items)));
    question->setIsHome(isHome);
    return question;
  }

  std::size_t draws = 0;
};

}  // namespace

TEST_F(SurveyItemGroupTest, NewQuestionAndPanelDefaults) {
  const auto question = SurveyItemGroup::create();
  EXPECT_EQ(question->closeEnable(), 1);
  EXPECT_FALSE(question->isHome());
  EXPECT_FALSE(question->title() || question->submimtTitle() || question->from());
  EXPECT_EQ(question->items(), nullptr);
  const auto end = DIZivadoVevadiro::SurveyEnd::create();
  EXPECT_TRUE(end->closeEnable());
  EXPECT_FALSE(end->title() || end->desc());
  const auto root = DIZivadoVevadiro::SurveyData::create();
  EXPECT_FALSE(root->group() || root->end());
}

TEST_F(SurveyItemGroupTest, NoAnswersGiveAnEmptyOrderAndNoDraw) {
  script({0});
  EXPECT_TRUE(SurveyItemGroup::create()->randomItems().empty());
  EXPECT_TRUE(group({})->randomItems().empty());
  // The choice is made from the list passed in, so an empty list gives null although the question
  // itself has an answer.
  EXPECT_EQ(group({answer("a")})->randomItemIn({}), nullptr);
  EXPECT_EQ(draws, 0u);
}

TEST_F(SurveyItemGroupTest, EachDrawTakesTheRemainderOfTheNumber) {
  const auto a = answer("x"), b = answer("y"), c = answer("z");
  const auto question = group({a, b, c});
  script({5, 0, 3});  // 5 % 3 = 2 picks c, then 0 % 2 picks a from [a, b], then 3 % 1 picks b
  EXPECT_EQ(question->randomItems(), (Items{c, a, b}));
  EXPECT_EQ(draws, 3u);

  script({4});
  const Items list{a, b};
  // 4 % 2 = 0 picks the first of the two.
  EXPECT_EQ(question->randomItemIn(list), a);
  EXPECT_EQ(list.size(), 2u);  // nothing is removed
}

TEST_F(SurveyItemGroupTest, EveryOrderOccursAboutEqually) {
  const auto a = answer("a"), b = answer("b"), c = answer("c");
  const auto question = group({a, b, c});
  std::map<Items, int> counts;
  constexpr int requests = 6000;
  for (int i = 0; i < requests; ++i) ++counts[question->randomItems()];
  // The keys compare the answers' pointers, so each key is one order of the three objects, and 3!
  // = 6 orders are possible.
  ASSERT_EQ(counts.size(), 6u);
  for (const auto& [order, count] : counts) {
    EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), question->items()->begin()));
    EXPECT_GT(count, 850);  // 1000 expected; a fixed-place or biased draw falls far outside
    // A count has a standard deviation of about 29, the root of 6000 · 1/6 · 5/6, so the bounds
    // lie about five of them from 1000.
    EXPECT_LT(count, 1150);
  }
}

TEST_F(SurveyItemGroupTest, OffHomeEveryAnswerIsNamedByItsAuthoringPosition) {
  const auto a = answer("a"), b = answer("b", true), c = answer("c");
  const auto question = group({a, b, c});
  // {2, 1, 0} draws c, b, a and {1, 0, 0} draws b, a, c, yet the names follow the places in
  // items() and not the drawn order.
  for (const std::vector<uint32_t>& numbers : {std::vector<uint32_t>{0, 0, 0}, {2, 1, 0}, {1, 0, 0}}) {
    script(numbers);
    const auto order = question->randomItems();
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(eventNames(*question->items()), (std::vector<std::optional<std::string>>{"0", "1", "2"}));
    EXPECT_EQ(question->selectedItem(), nullptr);
    for (const auto& item : order) EXPECT_FALSE(item->selected());
    // Selects an answer again so that the next round also has a selection for randomItems() to
    // clear.
    b->setSelected(true);
  }
}

TEST_F(SurveyItemGroupTest, HomeKeepsItsNamesAndNamesOnlyTheUnnamed) {
  const auto yes = answer("1", true), no = answer("0"), empty = answer(""), unnamed = answer(std::nullopt);
  const auto question = group({yes, no, empty, unnamed}, /*isHome=*/true);
  const auto order = question->randomItems();
  EXPECT_EQ(order.size(), 4u);
  // "1" and "0" stay although they are not the places of their answers. An empty name counts as
  // none, so the last two answers get their places, 2 and 3.
  EXPECT_EQ(eventNames(*question->items()), (std::vector<std::optional<std::string>>{"1", "0", "2", "3"}));
  EXPECT_FALSE(yes->selected());
}

TEST_F(SurveyItemGroupTest, PositionsGoByIdentityAndRepeatsAppearOnce) {
  const auto twice = answer("t"), lookalike = answer("t");
  // Four places give two answers: the null is skipped and the repeat at place 2 adds nothing,
  // while the lookalike counts because it is another object.
  const auto question = group({twice, lookalike, twice, nullptr});
  const auto order = question->randomItems();
  EXPECT_EQ(order.size(), 2u);
  EXPECT_EQ(std::count(order.begin(), order.end(), twice), 1);
  EXPECT_EQ(twice->eventName(), "0");  // its first place
  EXPECT_EQ(lookalike->eventName(), "1");
}

TEST_F(SurveyItemGroupTest, SelectionMovesKeepsAndClears) {
  const auto a = answer("0"), b = answer("1"), c = answer("2");
  const auto question = group({a, b, c});
  EXPECT_EQ(question->selectedItem(), nullptr);

  question->selecteItem(b);
  EXPECT_EQ(question->selectedItem(), b);
  question->selecteItem(b);  // selecting the selection keeps it
  EXPECT_TRUE(b->selected());
  question->selecteItem(c);
  EXPECT_EQ(question->selectedItem(), c);
  EXPECT_FALSE(b->selected());
  question->selecteItem(nullptr);
  EXPECT_EQ(question->selectedItem(), nullptr);
  EXPECT_FALSE(a->selected() || b->selected() || c->selected());
}

TEST_F(SurveyItemGroupTest, SelectedItemIsTheFirstInAuthoringOrder) {
  const auto a = answer("0"), b = answer("1", true), c = answer("2", true);
  const auto question = group({a, b, c});
  EXPECT_EQ(question->selectedItem(), b);
  // The answer that gives way is the one selectedItem() reports, here b. A flag set directly on a
  // later answer is left as it is.
  question->selecteItem(a);  // only the first selected one is cleared
  EXPECT_TRUE(a->selected());
  EXPECT_FALSE(b->selected());
  EXPECT_TRUE(c->selected());
  EXPECT_EQ(SurveyItemGroup::create()->selectedItem(), nullptr);
}

TEST_F(SurveyItemGroupTest, EventNameJoinsThePathWithUnderscores) {
  // An unset or empty start adds no underscore, and neither does an unset name. An empty name
  // after a start still does, which gives "0_".
  const struct {
    std::optional<std::string> from, eventName;
    std::string expected;
  } cases[] = {
      {std::nullopt, "0", "0"},         {"0", "2", "0_2"}, {"0", std::nullopt, "0"}, {"0", "", "0_"},
      {std::nullopt, std::nullopt, ""}, {"", "3", "3"},    {"1_0", "4", "1_0_4"},
  };
  const auto question = SurveyItemGroup::create();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    question->setFrom(c.from);
    EXPECT_EQ(question->eventNameWithItem(answer(c.eventName)), c.expected);
  }
  question->setFrom("5");
  // No answer at all is treated like an answer without a name.
  EXPECT_EQ(question->eventNameWithItem(nullptr), "5");
}
