#pragma once
/// @file
/// The main run loop: next-turn tasks and timers on one thread, driven by a real or a manual clock.

#include <DIZivadoVevadiro/Export.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>

namespace DIZivadoVevadiro::platform {

/// Main thread only: from another thread every call is refused and reported
/// (platform/foundation/Diagnostics.h); a timer refused so gets id 0, idle() answers true and
/// timeToNextTimer() a negative value.
class DIZIVADOVEVADIRO_EXPORT RunLoop {
 public:
  /// Work for a later turn; the loop owns it until it ran or was dropped.
  using Task = std::function<void()>;
  /// Names a timer for cancelTimer(); 0 is no timer.
  using TimerId = std::uint64_t;
  /// The clock counts whole nanoseconds, so waits that add up to a deadline reach it exactly.
  using Ticks = std::int64_t;
  /// Ticks in a second.
  static constexpr Ticks kTicksPerSecond = 1'000'000'000;
  /// The end of time: the manual clock stops short of it, and a deadline beyond it never comes.
  static constexpr Ticks kNever = std::numeric_limits<Ticks>::max();

  /// The one loop of the process, made on first use; it is never destroyed.
  static RunLoop& main();

  /// Seconds rounded to the nearest tick and held within ±kNever; NaN reads as 0.
  static Ticks ticks(double seconds);
  /// Ticks as seconds.
  static double seconds(Ticks ticks) { return static_cast<double>(ticks) / kTicksPerSecond; }
  /// a + b, held within ±kNever.
  static Ticks later(Ticks a, Ticks b);

  /// Seconds on the loop's clock. The real clock counts from its first use; the manual one only moves
  /// through advance().
  double now() const { return seconds(nowTicks()); }
  /// now(), in ticks.
  Ticks nowTicks() const;
  /// From now on time moves only through advance(), starting at `start` seconds.
  void useManualClock(double start = 0);
  /// From now on time is the real clock's, counting on from where it was.
  void useRealClock();
  /// Whether the manual clock is in use.
  bool manualClock() const;
  /// Seconds the manual clock can still move forward.
  double secondsLeft() const { return seconds(later(kNever - 1, -nowTicks())); }

  /// Runs at the start of the next turn.
  void post(Task task);
  /// Runs in the first turn at or after `fireTime` (seconds, or ticks); ids are never reused.
  TimerId addTimer(double fireTime, Task task) { return addTimerAt(ticks(fireTime), std::move(task)); }
  /// As addTimer(), with the time in ticks.
  TimerId addTimerAt(Ticks fireTime, Task task);
  /// Drops the timer if it has not fired; an unknown or fired id does nothing.
  void cancelTimer(TimerId id);

  /// One turn: the tasks posted before it began, then every timer that is due, earliest first.
  void runOneTurn();
  /// Turns until no task is waiting and no timer is due.
  void runUntilIdle();
  /// Manual clock: moves time forward by `seconds` (at most to the end of the clock), stopping at each
  /// timer deadline on the way so that timers fire at their own moment and in order, then runs the loop
  /// until idle at the end.
  void advance(double seconds);
  /// Seconds until the earliest timer, or a negative value when there is none that will ever fire.
  double timeToNextTimer() const;
  /// Whether no task waits and no timer is due now.
  bool idle() const;

  /// Drops every task and timer (tests and hosts starting afresh).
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
