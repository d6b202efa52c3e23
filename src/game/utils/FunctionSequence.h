#pragma once
// A chain of calls with a pause after each, run once on the runtime's one-shot timers:
// startDelay, step 0, delay 0, step 1, delay 1, ..., last step, last delay, onComplete.
// A chain without steps does nothing; disposing it (or destroying it) inside a step ends it there.
#include <functional>
#include <memory>
#include <vector>

#include "runtime/core/runtime.h"
#include "runtime/core/subscription.h"

namespace tovina {

class FunctionSequence {
  public:
    FunctionSequence() = default;
    FunctionSequence(const FunctionSequence&) = delete;
    FunctionSequence& operator=(const FunctionSequence&) = delete;

    // `delay` in seconds, stored as whole milliseconds (truncated), waited after `func` ran.
    void add(std::function<void()> func, double delay);
    void addPause(double delay);
    // Starts the timer for the first step, only while no step has run and none is pending.
    void start();
    // Cancels the pending timer; there is no resume.
    void pause();
    void dispose();

    double startDelay = 0;  // seconds
    std::function<void()> onComplete;
    bool autoDispose = true;

    int currentID() const { return currentID_; }
    std::size_t size() const { return sequence_.size(); }
    const std::vector<int>& delays() const { return delays_; }

  private:
    void next();
    void completed();
    static int toMs(double seconds);

    std::vector<std::function<void()>> sequence_;
    std::vector<int> delays_;
    int currentID_ = 0;
    rt::Timeout timeout_;
    rt::Subscriptions subs_;  // its guard tells a step whether the chain is still there after it
};

}  // namespace tovina
