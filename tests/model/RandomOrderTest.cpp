// The random order of a question's answers against the plain algorithm it replaces: pick with
// Random::next() modulo the size of the shrinking list, then take the pick out of it. Both must make
// the same draws and give the same order, names and selections for every seed and size.

#include <gtest/gtest.h>

#include <algorithm>

#include "model/SurveyItemGroup.h"
#include "platform/foundation/Random.h"

using DIZivadoVevadiro::SurveyItem;
using DIZivadoVevadiro::SurveyItemGroup;
using Items = SurveyItemGroup::ItemList;

namespace {

// The quadratic reference, as the order was drawn before.
Items referenceOrder(const Items& items, bool isHome) {
  Items remaining = items;
  std::erase(remaining, nullptr);
  Items order;
  while (!remaining.empty()) {
    const auto item = remaining[DIZivadoVevadiro::platform::Random::next() % remaining.size()];
    if (!(isHome && item->eventName() && !item->eventName()->empty())) {
      const auto found = std::find(items.begin(), items.end(), item);
      item->setEventName(std::to_string(found - items.begin()));
    }
    order.push_back(item);
    std::erase(remaining, item);
    item->setSelected(false);
  }
  return order;
}

struct State {
  std::vector<std::size_t> order;  // places in the answer list
  std::vector<std::optional<std::string>> names;
  std::vector<bool> selected;
  uint32_t nextDraw = 0;
  bool operator==(const State&) const = default;
};

// Answers with some empty slots, answers listed twice (with `repeats`), names on some, selections on
// some: all drawn from `seed`, so both runs start from equal lists.
Items makeAnswers(std::size_t size, uint64_t seed, bool repeats) {
  DIZivadoVevadiro::platform::Random::useSeed(seed);
  Items items;
  for (std::size_t i = 0; i < size; ++i) {
    const auto roll = DIZivadoVevadiro::platform::Random::next() % 16;
    if (roll == 0) {
      items.push_back(nullptr);
    } else if (repeats && roll == 1 && !items.empty() && items.back()) {
      items.push_back(items[DIZivadoVevadiro::platform::Random::next() % items.size()]);
    } else {
      auto item = SurveyItem::create();
      if (roll < 6)
        item->setEventName(roll == 2 ? std::string() : std::string("n").append(std::to_string(i)));
      item->setSelected(roll % 3 == 0);
      items.push_back(std::move(item));
    }
  }
  return items;
}

State drawn(std::size_t size, uint64_t seed, bool isHome, bool reference, bool repeats) {
  auto items = makeAnswers(size, seed, repeats);
  DIZivadoVevadiro::platform::Random::useSeed(seed ^ 0x5eed);
  Items order;
  if (reference) {
    order = referenceOrder(items, isHome);
  } else {
    const auto question = SurveyItemGroup::create();
    question->setItems(std::make_shared<Items>(items));
    question->setIsHome(isHome);
    order = question->randomItems();
  }
  State state;
  for (const auto& item : order)
    state.order.push_back(
        static_cast<std::size_t>(std::find(items.begin(), items.end(), item) - items.begin()));
  for (const auto& item : items) {
    state.names.push_back(item ? item->eventName() : std::nullopt);
    state.selected.push_back(item && item->selected());
  }
  state.nextDraw = DIZivadoVevadiro::platform::Random::next();  // the same number of draws were made
  return state;
}

}  // namespace

TEST(RandomOrder, DrawsTheSameOrderAsPickingFromAShrinkingList) {
  const std::size_t sizes[] = {0, 1, 2, 3, 5, 8, 17, 63, 64, 65, 100, 128, 129, 257, 1000, 2053};
  const uint64_t seeds[] = {0, 1, 42, 20240611, 0xFFFFFFFFFFFFFFFFull};
  for (const auto size : sizes)
    for (const auto seed : seeds)
      for (const bool isHome : {false, true})
        for (const bool repeats : {true, false}) {
          const auto expected = drawn(size, seed, isHome, true, repeats);
          EXPECT_EQ(drawn(size, seed, isHome, false, repeats), expected)
              << size << " answers, seed " << seed << (repeats ? ", some listed twice" : "");
          EXPECT_EQ(expected.selected, std::vector<bool>(size, false));
        }
  DIZivadoVevadiro::platform::Random::useSystem();
}

TEST(RandomOrder, AnswersListedTwiceLeaveOnceInEveryDraw) {
  // The same answers drawn again, alone and in a second question, each time as if fresh.
  const auto a = SurveyItem::create(), b = SurveyItem::create(), c = SurveyItem::create();
  const auto question = SurveyItemGroup::create();
  question->setItems(std::make_shared<Items>(Items{a, b, a, c, b}));
  const auto other = SurveyItemGroup::create();
  other->setItems(std::make_shared<Items>(Items{c, a}));
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    auto order = question->randomItems();
    std::sort(order.begin(), order.end());
    Items expected{a, b, c};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(order, expected);
    EXPECT_EQ(a->eventName(), "0");
    EXPECT_EQ(b->eventName(), "1");
    EXPECT_EQ(c->eventName(), "3");
    EXPECT_EQ(other->randomItems().size(), 2u);
    EXPECT_EQ(c->eventName(), "0");
  }
}
