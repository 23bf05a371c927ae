#pragma once
// One-shot and repeating timers on the main run loop.

#include <functional>
#include <memory>

#include "platform/runloop/RunLoop.h"

namespace DIZivadoVevadiro::platform {

class NSTimer : public std::enable_shared_from_this<NSTimer> {
 public:
  using Block = std::function<void(NSTimer&)>;

  // Scheduled on the main run loop, which keeps the timer alive until it fires (one-shot) or is
  // invalidated. The block should hold its owner weakly.
  static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval, bool repeats, Block block);

  void invalidate();
  bool isValid() const { return valid_; }
  double timeInterval() const { return interval_; }
  double fireDate() const { return RunLoop::seconds(fireDate_); }

  NSTimer(double interval, bool repeats, Block block);
  ~NSTimer();

 private:
  void schedule();
  void fire();

  double interval_;
  bool repeats_;
  Block block_;
  bool valid_ = true;
  RunLoop::Ticks fireDate_ = 0;
  RunLoop::TimerId id_ = 0;
};

}  // namespace DIZivadoVevadiro::platform
