#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runloop/NSTimer.h"
#include "platform/runloop/RunLoop.h"

namespace platform {
namespace {

class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loop().reset();
    loop().useManualClock(0);
  }
  void TearDown() override { loop().reset(); }
  static RunLoop& loop() { return RunLoop::main(); }
};

TEST_F(RunLoopTest, PostedTasksRunInTheNextTurnInOrder) {
  std::vector<std::string> seen;
  loop().post([&] {
    seen.push_back("a");
    loop().post([&] { seen.push_back("c"); });
  });
  loop().post([&] { seen.push_back("b"); });
  EXPECT_TRUE(seen.empty());
  loop().runOneTurn();
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  loop().runOneTurn();
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceExactlyOnTime) {
  int fired = 0;
  double firedAt = -1;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(2.0, false, [&](NSTimer&) {
    ++fired;
    firedAt = loop().now();
  });
  loop().advance(1.99);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(timer->isValid());
  loop().advance(0.01);
  EXPECT_EQ(fired, 1);
  EXPECT_DOUBLE_EQ(firedAt, 2.0);
  EXPECT_FALSE(timer->isValid());
  loop().advance(10);
  EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTest, InvalidatedTimerNeverFires) {
  int fired = 0;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, false, [&](NSTimer&) { ++fired; });
  timer->invalidate();
  loop().advance(5);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(loop().idle());
}

TEST_F(RunLoopTest, TimerDoesNothingWhenItsOwnerIsGone) {
  struct Owner {
    int fired = 0;
  };
  auto owner = std::make_shared<Owner>();
  std::weak_ptr<Owner> weak = owner;
  NSTimer::scheduledTimerWithTimeInterval(1.0, false, [weak](NSTimer&) {
    if (auto o = weak.lock()) ++o->fired;
  });
  owner.reset();
  loop().advance(2);
  EXPECT_TRUE(weak.expired());
}

TEST_F(RunLoopTest, TimersFireInDeadlineOrderAtTheirOwnMoments) {
  std::vector<std::pair<int, double>> fired;
  for (int i : {3, 1, 2})
    NSTimer::scheduledTimerWithTimeInterval(i * 0.5, false, [&, i](NSTimer&) { fired.push_back({i, loop().now()}); });
  loop().advance(2);
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(fired[0], (std::pair<int, double>{1, 0.5}));
  EXPECT_EQ(fired[1], (std::pair<int, double>{2, 1.0}));
  EXPECT_EQ(fired[2], (std::pair<int, double>{3, 1.5}));
  EXPECT_DOUBLE_EQ(loop().now(), 2.0);
}

TEST_F(RunLoopTest, RepeatingTimerAndCallbacksThatScheduleMore) {
  int ticks = 0;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](NSTimer& t) {
    if (++ticks == 3) t.invalidate();
  });
  int nested = 0;
  NSTimer::scheduledTimerWithTimeInterval(0.5, false, [&](NSTimer&) {
    NSTimer::scheduledTimerWithTimeInterval(0.0, false, [&](NSTimer&) { ++nested; });
  });
  loop().advance(10);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(nested, 1);
  EXPECT_FALSE(timer->isValid());
}

}  // namespace
}  // namespace platform
