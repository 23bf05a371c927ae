#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/Random.h"

namespace Random = DIZivadoVevadiro::platform::Random;

namespace {

class RandomTest : public testing::Test {
 protected:
  // Without this a seeded or scripted source would leak into later tests.
  void TearDown() override { Random::useSystem(); }

  static std::vector<uint32_t> draw(std::size_t count) {
    std::vector<uint32_t> numbers(count);
    for (auto& number : numbers) number = Random::next();
    return numbers;
  }
};

}  // namespace

TEST_F(RandomTest, ASeedGivesTheSameSequenceAgain) {
  Random::useSeed(7);
  const auto first = draw(64);
  Random::useSeed(7);
  EXPECT_EQ(draw(64), first);
  Random::useSeed(8);
  EXPECT_NE(draw(64), first);
  EXPECT_GT(std::set<uint32_t>(first.begin(), first.end()).size(), 60u);
}

TEST_F(RandomTest, SeededNumbersCoverTheWholeRange) {
  Random::useSeed(1);
  uint32_t high = 0, low = 0;
  for (const auto number : draw(1000)) {
    // Collects the bits seen as 1 in one mask and those seen as 0 in the other.
    high |= number;
    low |= ~number;
  }
  EXPECT_EQ(high, 0xFFFFFFFFu);  // every bit is set at least once
  EXPECT_EQ(low, 0xFFFFFFFFu);   // and cleared at least once
}

TEST_F(RandomTest, AScriptedSourceAndBackToTheSystem) {
  uint32_t counter = 10;
  // The lambda refers to a local variable, so the source must be replaced before this test
  // returns.
  Random::useSource([&counter] { return counter++; });
  EXPECT_EQ(draw(3), (std::vector<uint32_t>{10, 11, 12}));
  Random::useSystem();
  const auto numbers = draw(16);
  EXPECT_GT(std::set<uint32_t>(numbers.begin(), numbers.end()).size(), 8u);
  // Three draws moved it from 10 to 13; the system draws did not touch it.
  EXPECT_EQ(counter, 13u);
}

// The system's numbers come in batches: past one batch they go on being new, over every bit.
TEST_F(RandomTest, SystemNumbersDrawnOneByOneStayDistinctAcrossBatches) {
  Random::useSystem();
  const auto numbers = draw(1000);
  EXPECT_GT(std::set<uint32_t>(numbers.begin(), numbers.end()).size(), 990u);
  uint32_t high = 0, low = 0;
  for (const uint32_t number : numbers) {
    high |= number;
    low |= ~number;
  }
  EXPECT_EQ(high, 0xFFFFFFFFu);
  EXPECT_EQ(low, 0xFFFFFFFFu);
}

TEST_F(RandomTest, FillingGivesWhatDrawingInARowGives) {
  Random::useSeed(7);
  const auto drawn = draw(1000);
  Random::useSeed(7);
  std::vector<uint32_t> filled(1000);
  Random::fill(filled);
  EXPECT_EQ(filled, drawn);
  // The system's numbers, in one request: a thousand of them are not all alike.
  Random::useSystem();
  Random::fill(filled);
  EXPECT_GT(std::set<uint32_t>(filled.begin(), filled.end()).size(), 990u);
  // An empty request is allowed and has nothing to write.
  Random::fill({});
}
