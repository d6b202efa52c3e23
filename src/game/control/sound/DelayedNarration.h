#pragma once
// A narration asked for with a delay: the story screen's and the cutscene's 750 ms. One rule for
// both:
//
// - Only cancel() (or destruction) drops it. A freeze does not: under the index or an external
//   screen the narration starts on time.
// - One that comes due while the book is in the background (between the shell's toBackground()
//   and toForeground()) waits, and starts when the book is back, in the order they came due.
//
// The shell calls toForeground() as the last of its activation steps, once the narration group
// and the global volume sound again.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "runtime/core/runtime.h"
#include "runtime/core/subscription.h"

namespace tovina {

class DelayedNarration {
  public:
    // The class-level values, one set per application context.
    struct ClassState {
        bool inBackground = false;

      private:
        friend class DelayedNarration;
        struct Waiting {
            std::uint64_t next = 1;
            std::map<std::uint64_t, DelayedNarration*> due;  // in the order they came due
        };
        std::shared_ptr<Waiting> waiting = std::make_shared<Waiting>();
    };
    static ClassState& classState();

    // The delay of the story screen's and the cutscene's narration.
    static constexpr double DELAY = 750;  // ms

    // The shell's side.
    static void toBackground();
    static void toForeground();

    DelayedNarration() = default;
    DelayedNarration(const DelayedNarration&) = delete;
    DelayedNarration& operator=(const DelayedNarration&) = delete;

    // Starts `start` in `ms` (replacing one still to come).
    void start(double ms, std::function<void()> start);
    void cancel();
    // Still to come: the delay runs, or it came due in the background.
    bool pending() const { return _timer.pending() || static_cast<bool>(_waiting); }

  private:
    void due();
    void run();

    rt::Timeout _timer;
    rt::Subscription _waiting;
    std::function<void()> _start;
};

}  // namespace tovina
