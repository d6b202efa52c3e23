#include "game/control/FrameController.h"

#include "runtime/core/stage.h"

namespace tovina {

namespace {
constexpr const char* kName = "FrameController";
}

FrameController::FrameController() : guard_(kName, this) {}

FrameController::~FrameController() {
    if (auto s = stage_.lock()) s->removeEventListener(rt::Event::EXIT_FRAME, this);
}

FrameController& FrameController::getInstance() {
    return AppContext::current().instance<FrameController>(kName);
}

void FrameController::init(rt::Stage& stage) {
    if (auto old = stage_.lock()) old->removeEventListener(rt::Event::EXIT_FRAME, this);
    stage_ = std::static_pointer_cast<rt::Stage>(stage.shared_from_this());
    if (!exitFrameFuncs_.empty()) listen();
}

void FrameController::addNextFrameFunction(std::function<void()> func) {
    exitFrameFuncs_.push_back({std::move(func)});
    listen();
}

void FrameController::listen() {
    auto s = stage_.lock();
    if (!s || s->hasEventListener(rt::Event::EXIT_FRAME)) return;
    s->addEventListener(rt::Event::EXIT_FRAME, [this](rt::Event& e) { callNextFunctions(e); }, {this});
}

void FrameController::callNextFunctions(rt::Event& e) {
    e.stopImmediatePropagation();
    if (auto s = stage_.lock()) s->removeEventListener(rt::Event::EXIT_FRAME, this);
    auto life = lifeToken();
    std::size_t n = exitFrameFuncs_.size();
    for (std::size_t i = 0; i < n && !exitFrameFuncs_.empty(); ++i) {
        FunctionVO record = std::move(exitFrameFuncs_.front());
        exitFrameFuncs_.pop_front();
        if (record.func) record.func();
        if (life.expired()) return;  // the context ended inside the call
    }
}

}  // namespace tovina
