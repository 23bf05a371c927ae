#include "platform/runloop/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/foundation/Diagnostics.h"

namespace DIZivadoVevadiro::platform {

namespace {
RunLoop::Ticks realTicks() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
      .count();
}
}  // namespace

RunLoop& RunLoop::main() {
  // Never destroyed: timers and views that outlive main() (a window in a global, a panel counting
  // down at exit) still reach it from their destructors.
  static RunLoop* const loop = [] {
    claimMainThread();
    return new RunLoop();
  }();
  return *loop;
}

RunLoop::Ticks RunLoop::ticks(double seconds) {
  if (std::isnan(seconds)) return 0;
  const double scaled = std::round(seconds * kTicksPerSecond);
  // 2^63 is exact as a double; kNever itself is not, so compare with the power of two.
  constexpr double limit = 9223372036854775808.0;
  if (scaled >= limit) return kNever;
  if (scaled <= -limit) return -kNever;
  // The nearest doubles inside ±2^63 lie well within ±kNever.
  return static_cast<Ticks>(scaled);
}

RunLoop::Ticks RunLoop::later(Ticks a, Ticks b) {
  Ticks sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kNever : -kNever;
  // A sum that fits can still be the one value below -kNever.
  return std::max(sum, -kNever);
}

bool RunLoop::manualClock() const {
  if (!onMainThread("RunLoop::manualClock")) return false;
  return manual_;
}

RunLoop::Ticks RunLoop::nowTicks() const {
  if (!onMainThread("RunLoop::nowTicks")) return {};
  return manual_ ? manualNow_ : realTicks();
}

void RunLoop::useManualClock(double start) {
  if (!onMainThread("RunLoop::useManualClock")) return;
  manual_ = true;
  manualNow_ = std::min(ticks(start), kNever - 1);
}

void RunLoop::useRealClock() {
  if (!onMainThread("RunLoop::useRealClock")) return;
  manual_ = false;
}

void RunLoop::post(Task task) {
  if (!onMainThread("RunLoop::post")) return;
  tasks_.push_back(std::move(task));
}

RunLoop::TimerId RunLoop::addTimerAt(Ticks fireTime, Task task) {
  if (!onMainThread("RunLoop::addTimer")) return 0;
  TimerId id = nextId_++;
  timers_.emplace(std::pair{fireTime, id}, std::move(task));
  deadlines_.emplace(id, fireTime);
  return id;
}

void RunLoop::cancelTimer(TimerId id) {
  if (!onMainThread("RunLoop::cancelTimer")) return;
  auto it = deadlines_.find(id);
  if (it == deadlines_.end()) return;
  timers_.erase({it->second, id});
  deadlines_.erase(it);
}

bool RunLoop::timerDue() const {
  if (timers_.empty()) return false;
  const Ticks deadline = timers_.begin()->first.first;
  return deadline != kNever && deadline <= nowTicks();
}

bool RunLoop::fireDueTimer() {
  if (!timerDue()) return false;
  auto node = timers_.extract(timers_.begin());
  deadlines_.erase(node.key().second);
  node.mapped()();
  return true;
}

void RunLoop::runOneTurn() {
  if (!onMainThread("RunLoop::runOneTurn")) return;
  // Tasks posted while this turn runs wait for the next one.
  for (auto n = tasks_.size(); n > 0 && !tasks_.empty(); --n) {
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    task();
  }
  // Timers added while firing are considered too, so the loop stays correct when callbacks
  // schedule or cancel timers.
  while (fireDueTimer()) {
  }
}

bool RunLoop::idle() const {
  if (!onMainThread("RunLoop::idle")) return true;
  return tasks_.empty() && !timerDue();
}

void RunLoop::runUntilIdle() {
  if (!onMainThread("RunLoop::runUntilIdle")) return;
  while (!idle()) runOneTurn();
}

void RunLoop::advance(double seconds) {
  if (!onMainThread("RunLoop::advance")) return;
  const Ticks target = std::min(later(nowTicks(), ticks(seconds)), kNever - 1);
  runUntilIdle();
  while (manual_ && !timers_.empty() && timers_.begin()->first.first <= target) {
    manualNow_ = std::max(manualNow_, timers_.begin()->first.first);
    runUntilIdle();
  }
  if (manual_) manualNow_ = std::max(manualNow_, target);
  runUntilIdle();
}

double RunLoop::timeToNextTimer() const {
  if (!onMainThread("RunLoop::timeToNextTimer")) return -1;
  if (timers_.empty() || timers_.begin()->first.first == kNever) return -1;
  return seconds(std::max<Ticks>(0, later(timers_.begin()->first.first, -nowTicks())));
}

void RunLoop::reset() {
  if (!onMainThread("RunLoop::reset")) return;
  // What the dropped work held may cancel timers or post tasks as it goes (a panel's destructor), so
  // the loop is empty before any of it is released.
  auto tasks = std::exchange(tasks_, {});
  auto timers = std::exchange(timers_, {});
  deadlines_.clear();
}

}  // namespace DIZivadoVevadiro::platform
