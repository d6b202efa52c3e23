#pragma once
// One-shot timers that run side by side: starting one leaves those already waiting alone, and
// cancel() (or destruction) ends them all.
#include <cstddef>
#include <functional>
#include <list>

#include "runtime/core/runtime.h"

namespace tovina {

class OneShotTimers {
  public:
    OneShotTimers() = default;
    OneShotTimers(const OneShotTimers&) = delete;
    OneShotTimers& operator=(const OneShotTimers&) = delete;

    void start(double ms, std::function<void()> fn);
    void cancel() { timers_.clear(); }
    std::size_t pending() const { return timers_.size(); }

  private:
    std::list<rt::Timeout> timers_;
};

}  // namespace tovina
