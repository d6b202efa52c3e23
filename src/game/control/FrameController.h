#pragma once
// A queue of calls that run once, at the next frame-built notice of the stage ("exitFrame").
// Calls queued while the queue runs go to the next frame.
//
// A call queued for an owner (an rt::Subscriptions set) is dropped when the owner clears its set
// (dispose), cancels its calls, or is destroyed; cancel(owner) drops them too.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

#include "game/model/AppContext.h"
#include "runtime/core/event.h"
#include "runtime/core/subscription.h"

namespace rt {
class Stage;
}

namespace tovina {

class FrameController {
  public:
    FrameController();  // the singleton guard: throws SingletonError when one exists
    ~FrameController();
    FrameController(const FrameController&) = delete;
    FrameController& operator=(const FrameController&) = delete;

    static FrameController& getInstance();

    // Keeps the stage. Calls queued before are held until then.
    void init(rt::Stage& stage);

    void addNextFrameFunction(std::function<void()> func);
    // Queues `func` with its arguments (copied now, passed in order).
    template <class F, class A, class... Rest>
    void addNextFrameFunction(F&& func, A&& arg, Rest&&... rest) {
        addNextFrameFunction(std::function<void()>(
            [f = std::forward<F>(func),
             args = std::make_tuple(std::forward<A>(arg), std::forward<Rest>(rest)...)]() mutable {
                std::apply(f, args);
            }));
    }

    // Queues `func` for `owner`: it runs at the next frame-built notice unless the owner has
    // cleared its set, cancelled its calls or gone by then.
    void nextFrame(const rt::Subscriptions& owner, std::function<void()> func);
    // Drops the calls queued for `owner` (its registrations stay).
    static void cancel(rt::Subscriptions& owner) { owner.cancelCalls(); }

    // The calls still to run (the dropped ones not counted).
    std::size_t queued() const;

  private:
    struct FunctionVO {
        std::function<void()> func;
        std::optional<std::weak_ptr<const int>> owner;
        bool live() const { return func && (!owner || !owner->expired()); }
    };
    void listen();
    void callNextFunctions(rt::Event& e);

    SingletonGuard<FrameController> guard_;
    std::weak_ptr<rt::Stage> stage_;
    std::deque<FunctionVO> exitFrameFuncs_;
    rt::Subscription exitFrame_;  // our own listener on the stage, while calls wait
    rt::Subscriptions life_;      // its guard tells a call under way whether we are still there
};

}  // namespace tovina
