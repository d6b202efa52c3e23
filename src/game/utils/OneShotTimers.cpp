#include "game/utils/OneShotTimers.h"

#include <iterator>

namespace tovina {

void OneShotTimers::start(double ms, std::function<void()> fn) {
    timers_.emplace_back();
    auto it = std::prev(timers_.end());
    it->start(ms, [this, it, fn = std::move(fn)] {
        std::function<void()> call = fn;  // the timer goes first; the call may start another
        timers_.erase(it);
        if (call) call();
    });
}

}  // namespace tovina
