#include "platform/runloop/RunLoop.h"

#include <chrono>

namespace platform {

namespace {
double realSeconds() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

RunLoop& RunLoop::main() {
  static RunLoop loop;
  return loop;
}

double RunLoop::now() const { return manual_ ? manualNow_ : realSeconds(); }

void RunLoop::useManualClock(double start) {
  manual_ = true;
  manualNow_ = start;
}

void RunLoop::useRealClock() { manual_ = false; }

void RunLoop::post(Task task) { tasks_.push_back(std::move(task)); }

RunLoop::TimerId RunLoop::addTimer(double fireTime, Task task) {
  TimerId id = nextId_++;
  timers_.emplace(std::pair{fireTime, id}, std::move(task));
  deadlines_.emplace(id, fireTime);
  return id;
}

void RunLoop::cancelTimer(TimerId id) {
  auto it = deadlines_.find(id);
  if (it == deadlines_.end()) return;
  timers_.erase({it->second, id});
  deadlines_.erase(it);
}

bool RunLoop::fireDueTimer() {
  if (timers_.empty() || timers_.begin()->first.first > now()) return false;
  auto node = timers_.extract(timers_.begin());
  deadlines_.erase(node.key().second);
  node.mapped()();
  return true;
}

void RunLoop::runOneTurn() {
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
  return tasks_.empty() && (timers_.empty() || timers_.begin()->first.first > now());
}

void RunLoop::runUntilIdle() {
  while (!idle()) runOneTurn();
}

void RunLoop::advance(double seconds) {
  double target = now() + seconds;
  runUntilIdle();
  while (manual_ && !timers_.empty() && timers_.begin()->first.first <= target) {
    manualNow_ = std::max(manualNow_, timers_.begin()->first.first);
    runUntilIdle();
  }
  if (manual_) manualNow_ = std::max(manualNow_, target);
  runUntilIdle();
}

double RunLoop::timeToNextTimer() const {
  if (timers_.empty()) return -1;
  return std::max(0.0, timers_.begin()->first.first - now());
}

void RunLoop::reset() {
  tasks_.clear();
  timers_.clear();
  deadlines_.clear();
}

}  // namespace platform
