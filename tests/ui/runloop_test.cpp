/*
 * Drives a run loop and its timers on a hand-set clock, so the tests need no real waiting and can
 * check deadlines to the nanosecond. The fixture's tests share the one RunLoop::main(): each
 * starts from a reset loop at time 0, schedules timers or posts tasks, then moves things on with
 * advance() or runOneTurn(). Callbacks record into the test's locals, which are checked between
 * steps. The last test needs no loop state and checks the static tick arithmetic.
 */
#include "platform/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/runloop/NSTimer.h"

namespace DIZivadoVevadiro::platform {
namespace {

class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loop().reset();
    loop().useManualClock(0);
  }
  // Callbacks capture a test's locals by reference, so none may run after the test body returns.
  void TearDown() override { loop().reset(); }
  static RunLoop& loop() { return RunLoop::main(); }
};

TEST_F(RunLoopTest, PostedTasksRunInTheNextTurnInOrder) {
  std::vector<std::string> seen;
  loop().post([&] {
    seen.push_back("a");
    // Posted while the turn is running, "c" must wait for the next one; the first turn gives only
    // "a" and "b".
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
  // 1,990,000,000 + 10,000,000 ns is exactly the 2 s deadline, so the timer is due at this step.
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
  // The callback holds only a weak reference, so a pending timer does not keep its owner alive.
  NSTimer::scheduledTimerWithTimeInterval(1.0, false, [weak](NSTimer&) {
    if (auto o = weak.lock()) ++o->fired;
  });
  owner.reset();
  loop().advance(2);
  EXPECT_TRUE(weak.expired());
}

TEST_F(RunLoopTest, TimersFireInDeadlineOrderAtTheirOwnMoments) {
  std::vector<std::pair<int, double>> fired;
  // Scheduled out of order, so that firing in creation order would fail the checks.
  for (int i : {3, 1, 2})
    NSTimer::scheduledTimerWithTimeInterval(i * 0.5, false, [&, i](NSTimer&) {
      fired.push_back({i, loop().now()});
    });
  // One advance passes all three deadlines, yet each callback must read its own deadline from
  // now(), not the final 2.0.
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
    // The third tick, at 3 s, invalidates the timer from inside its own callback; the other 7 s
    // must add none.
    if (++ticks == 3) t.invalidate();
  });
  int nested = 0;
  NSTimer::scheduledTimerWithTimeInterval(0.5, false, [&](NSTimer&) {
    // Scheduled at 0.5 s with no delay, this is due at once and must fire within the same
    // advance().
    NSTimer::scheduledTimerWithTimeInterval(0.0, false, [&](NSTimer&) { ++nested; });
  });
  loop().advance(10);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(nested, 1);
  EXPECT_FALSE(timer->isValid());
}

// The clock sums whole nanoseconds: waits that add up to a deadline reach it at any clock value.
TEST_F(RunLoopTest, WaitsThatAddUpToADeadlineReachItExactly) {
  const double starts[] = {0, 0.1, 1e3 + 0.3, 1e6 + 0.7, 1e9 + 0.1};
  const std::vector<std::vector<double>> splits = {
      {1.99, 0.01}, {0.7, 1.3}, std::vector<double>(20, 0.1), {1.999999999, 0.000000001}};
  for (const double start : starts) {
    for (const auto& waits : splits) {
      loop().reset();
      loop().useManualClock(start);
      int fired = 0;
      NSTimer::scheduledTimerWithTimeInterval(2.0, false, [&](NSTimer&) { ++fired; });
      // Runs every wait but the last, leaving the timer short of its deadline, in one split by a
      // single nanosecond.
      for (std::size_t i = 0; i + 1 < waits.size(); ++i) loop().advance(waits[i]);
      EXPECT_EQ(fired, 0) << start << " after " << waits.size() - 1 << " waits";
      loop().advance(waits.back());
      EXPECT_EQ(fired, 1) << start << " after " << waits.size() << " waits";
    }
  }
}

TEST_F(RunLoopTest, HugeWaitsNeitherFireTimersEarlyNorShortenLaterOnes) {
  // Centuries on the clock, then a 2 s timer: it takes its whole 2 s.
  loop().advance(9e9);
  int fired = 0;
  NSTimer::scheduledTimerWithTimeInterval(2.0, false, [&](NSTimer&) { ++fired; });
  loop().advance(1.5);
  // The waits now total 1.999999999 s. With the clock near 9e9 s, doubles lie about 2e-6 s apart,
  // so seconds held as a double would lose the missing nanosecond.
  loop().advance(0.499999999);
  EXPECT_EQ(fired, 0);
  loop().advance(0.000000001);
  EXPECT_EQ(fired, 1);

  // A wait past the end of the clock stops at its end; a timer beyond the end never fires.
  loop().advance(1e16);
  // The clock halts one tick before kNever, so a deadline of kNever is never reached.
  EXPECT_EQ(loop().nowTicks(), RunLoop::kNever - 1);
  EXPECT_LT(loop().secondsLeft(), 1e-9);
  NSTimer::scheduledTimerWithTimeInterval(2.0, false, [&](NSTimer&) { ++fired; });
  // A negative time means that no timer is going to fire.
  EXPECT_LT(loop().timeToNextTimer(), 0);
  loop().advance(1e16);
  EXPECT_EQ(fired, 1);
}

TEST(RunLoopTicks, SecondsConvertOnceToTheNearestNanosecond) {
  const double inf = std::numeric_limits<double>::infinity();
  // Fractions round to the nearest tick (0.4 ns gives 0), NaN gives 0, and values out of range
  // stop at kNever with their sign kept.
  const std::pair<double, RunLoop::Ticks> cases[] = {{0, 0},
                                                     {1.99, 1'990'000'000},
                                                     {0.01, 10'000'000},
                                                     {1e-9, 1},
                                                     {4e-10, 0},
                                                     {-2.5, -2'500'000'000},
                                                     {std::nan(""), 0},
                                                     {inf, RunLoop::kNever},
                                                     {-inf, -RunLoop::kNever},
                                                     {1e16, RunLoop::kNever},
                                                     {9e9, 9'000'000'000'000'000'000}};
  for (const auto& [seconds, ticks] : cases) EXPECT_EQ(RunLoop::ticks(seconds), ticks) << seconds;
  // Addition stops at both ends instead of overflowing.
  EXPECT_EQ(RunLoop::later(RunLoop::kNever, 5), RunLoop::kNever);
  EXPECT_EQ(RunLoop::later(-RunLoop::kNever, -5), -RunLoop::kNever);
  EXPECT_EQ(RunLoop::later(-RunLoop::kNever, -1), -RunLoop::kNever);
  EXPECT_EQ(RunLoop::later(3, -5), -2);
}

}  // namespace
}  // namespace DIZivadoVevadiro::platform
