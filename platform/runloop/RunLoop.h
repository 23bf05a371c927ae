#pragma once
// The main run loop: next-turn tasks and timers on one thread, driven by a real or a manual clock.

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>

namespace DIZivadoVevadiro::platform {

// Main thread only: from another thread every call is refused and reported
// (platform/foundation/Diagnostics.h); a timer refused so gets id 0, idle() answers true and
// timeToNextTimer() a negative value.
class RunLoop {
 public:
  using Task = std::function<void()>;
  using TimerId = std::uint64_t;
  // The clock counts whole nanoseconds, so waits that add up to a deadline reach it exactly.
  using Ticks = std::int64_t;
  static constexpr Ticks kTicksPerSecond = 1'000'000'000;
  // The end of time: the manual clock stops short of it, and a deadline beyond it never comes.
  static constexpr Ticks kNever = std::numeric_limits<Ticks>::max();

  static RunLoop& main();

  // Seconds rounded to the nearest tick and held within ±kNever; NaN reads as 0.
  static Ticks ticks(double seconds);
  static double seconds(Ticks ticks) { return static_cast<double>(ticks) / kTicksPerSecond; }
  // a + b, held within ±kNever.
  static Ticks later(Ticks a, Ticks b);

  // Seconds on the loop's clock. The real clock counts from its first use; the manual one only moves
  // through advance().
  double now() const { return seconds(nowTicks()); }
  Ticks nowTicks() const;
  void useManualClock(double start = 0);
  void useRealClock();
  bool manualClock() const;
  // Seconds the manual clock can still move forward.
  double secondsLeft() const { return seconds(later(kNever - 1, -nowTicks())); }

  // Runs at the start of the next turn.
  void post(Task task);
  // Runs in the first turn at or after `fireTime` (seconds, or ticks); ids are never reused.
  TimerId addTimer(double fireTime, Task task) { return addTimerAt(ticks(fireTime), std::move(task)); }
  TimerId addTimerAt(Ticks fireTime, Task task);
  void cancelTimer(TimerId id);

  // One turn: the tasks posted before it began, then every timer that is due, earliest first.
  void runOneTurn();
  // Turns until no task is waiting and no timer is due.
  void runUntilIdle();
  // Manual clock: moves time forward by `seconds` (at most to the end of the clock), stopping at each
  // timer deadline on the way so that timers fire at their own moment and in order, then runs the loop
  // until idle at the end.
  void advance(double seconds);
  // Seconds until the earliest timer, or a negative value when there is none that will ever fire.
  double timeToNextTimer() const;
  bool idle() const;

  // Drops every task and timer (tests and hosts starting afresh).
  void reset();

 private:
  bool fireDueTimer();
  bool timerDue() const;

  bool manual_ = false;
  Ticks manualNow_ = 0;
  std::deque<Task> tasks_;
  std::map<std::pair<Ticks, TimerId>, Task> timers_;
  std::map<TimerId, Ticks> deadlines_;
  TimerId nextId_ = 1;
};

}  // namespace DIZivadoVevadiro::platform
