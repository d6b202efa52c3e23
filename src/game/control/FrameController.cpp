/*
 * Collects calls in one queue and runs them at the stage's next EXIT_FRAME. Adding a call
 * registers on the stage if there is one; the notice ends that registration and works through the
 * queue, and the next added call registers again.
 */
#include "game/control/FrameController.h"

#include <algorithm>

#include "runtime/core/stage.h"

namespace tovina {

FrameController::FrameController() : guard_(this, "FrameController") {}

FrameController::~FrameController() = default;

FrameController& FrameController::getInstance() { return AppContext::current().get<FrameController>(); }

void FrameController::init(rt::Stage& stage) {
    exitFrame_.reset();
    stage_ = std::static_pointer_cast<rt::Stage>(stage.shared_from_this());
    // Calls queued without a stage could not register, so it is done for them here.
    if (!exitFrameFuncs_.empty()) listen();
}

void FrameController::addNextFrameFunction(std::function<void()> func) {
    exitFrameFuncs_.push_back({std::move(func), std::nullopt});
    listen();
}

void FrameController::nextFrame(const rt::Subscriptions& owner, std::function<void()> func) {
    exitFrameFuncs_.push_back({std::move(func), owner.guard()});
    listen();
}

std::size_t FrameController::queued() const {
    return std::size_t(std::count_if(exitFrameFuncs_.begin(), exitFrameFuncs_.end(),
                                     [](const FunctionVO& f) { return f.live(); }));
}

void FrameController::listen() {
    // Our own registration only: other listeners of the notice do not stand in for it.
    auto s = stage_.lock();
    if (!s || exitFrame_) return;
    exitFrame_ = s->listen(rt::Event::EXIT_FRAME, [this](rt::Event& e) { callNextFunctions(e); });
}

void FrameController::callNextFunctions(rt::Event& e) {
    e.stopImmediatePropagation();
    // Ended before the calls run, so a call that queues another can register for the next frame.
    exitFrame_.reset();
    const auto life = life_.guard();
    // With three calls waiting, n stays 3 even if the first queues a fourth; that one waits for
    // the next notice.
    std::size_t n = exitFrameFuncs_.size();
    for (std::size_t i = 0; i < n && !exitFrameFuncs_.empty(); ++i) {
        // Taken out of the queue before it runs, because the call may itself add to the queue.
        FunctionVO record = std::move(exitFrameFuncs_.front());
        exitFrameFuncs_.pop_front();
        if (record.live()) record.func();
        if (life.expired()) return;  // the context ended inside the call
    }
}

}  // namespace tovina
