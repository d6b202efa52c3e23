#pragma once
// A queue of calls that run once, at the next frame-built notice of the stage ("exitFrame").
// Calls queued while the queue runs go to the next frame.
#include <deque>
#include <functional>
#include <memory>
#include <tuple>

#include "game/model/AppContext.h"
#include "runtime/core/event.h"

namespace rt {
class Stage;
}

namespace tovina {

class FrameController : public rt::Tracked {
  public:
    FrameController();  // the singleton guard: throws SingletonError when one exists
    ~FrameController() override;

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

    std::size_t queued() const { return exitFrameFuncs_.size(); }

  private:
    struct FunctionVO {
        std::function<void()> func;
    };
    void listen();
    void callNextFunctions(rt::Event& e);

    SingletonGuard guard_;
    std::weak_ptr<rt::Stage> stage_;
    std::deque<FunctionVO> exitFrameFuncs_;
};

}  // namespace tovina
