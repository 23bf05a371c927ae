#pragma once
// The main run loop: next-turn tasks and timers on one thread, driven by a real or a manual clock.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace platform {

class RunLoop {
 public:
  using Task = std::function<void()>;
  using TimerId = std::uint64_t;

  static RunLoop& main();

  // Seconds on the loop's clock. The real clock counts from its first use; the manual one only moves
  // through advance().
  double now() const;
  void useManualClock(double start = 0);
  void useRealClock();
  bool manualClock() const { return manual_; }

  // Runs at the start of the next turn.
  void post(Task task);
  // Runs in the first turn at or after `fireTime`; ids are never reused.
  TimerId addTimer(double fireTime, Task task);
  void cancelTimer(TimerId id);

  // One turn: the tasks posted before it began, then every timer that is due, earliest first.
  void runOneTurn();
  // Turns until no task is waiting and no timer is due.
  void runUntilIdle();
  // Manual clock: moves time forward by `seconds`, stopping at each timer deadline on the way so that
  // timers fire at their own moment and in order, then runs the loop until idle at the end.
  void advance(double seconds);
  // Seconds until the earliest timer, or a negative value when there is none.
  double timeToNextTimer() const;
  bool idle() const;

  // Drops every task and timer (tests and hosts starting afresh).
  void reset();

 private:
  bool fireDueTimer();

  bool manual_ = false;
  double manualNow_ = 0;
  std::deque<Task> tasks_;
  std::map<std::pair<double, TimerId>, Task> timers_;
  std::map<TimerId, double> deadlines_;
  TimerId nextId_ = 1;
};

}  // namespace platform
