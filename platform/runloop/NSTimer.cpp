#include "platform/runloop/NSTimer.h"

#include <algorithm>

#include "platform/foundation/Diagnostics.h"

namespace DIZivadoVevadiro::platform {

NSTimer::NSTimer(double interval, bool repeats, Block block)
    : interval_(std::max(interval, 0.0)), repeats_(repeats), block_(std::move(block)) {}

NSTimer::~NSTimer() = default;

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, bool repeats, Block block) {
  auto timer = std::make_shared<NSTimer>(interval, repeats, std::move(block));
  if (!onMainThread("NSTimer::scheduledTimerWithTimeInterval")) {
    // Never scheduled: it will not fire, and invalidating it reaches no run loop.
    timer->valid_ = false;
    timer->block_ = nullptr;
    return timer;
  }
  timer->fireDate_ = RunLoop::later(RunLoop::main().nowTicks(), RunLoop::ticks(timer->interval_));
  timer->schedule();
  return timer;
}

void NSTimer::schedule() {
  // The run loop's task holds the timer strongly, as a scheduled timer is retained by its loop.
  id_ = RunLoop::main().addTimerAt(fireDate_, [self = shared_from_this()] { self->fire(); });
}

void NSTimer::fire() {
  if (!valid_) return;
  if (repeats_) {
    // A zero interval would spin; the platform treats it as a tiny positive one.
    constexpr RunLoop::Ticks shortest = RunLoop::kTicksPerSecond / 10000;
    fireDate_ = RunLoop::later(fireDate_, std::max(RunLoop::ticks(interval_), shortest));
    schedule();
  } else {
    valid_ = false;
  }
  Block block = block_;
  if (!repeats_) block_ = nullptr;
  if (block) block(*this);
}

void NSTimer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  block_ = nullptr;
  RunLoop::main().cancelTimer(id_);
}

}  // namespace DIZivadoVevadiro::platform
