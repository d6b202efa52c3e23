#include "game/control/FrameTicker.h"

#include <algorithm>

#include "runtime/core/stage.h"

namespace tovina {

namespace {
constexpr const char* kName = "FrameTicker";
}  // namespace

FrameTicker::FrameTicker() : guard_(kName, this) {}

FrameTicker::~FrameTicker() { unregister(); }

FrameTicker& FrameTicker::getInstance() { return AppContext::current().instance<FrameTicker>(kName); }

void FrameTicker::setStage(rt::Stage& stage) {
    unregister();
    stage_ = std::static_pointer_cast<rt::Stage>(stage.shared_from_this());
    if (listenersCount_ > 0) listen();
}

void FrameTicker::listen() {
    if (hasListener_) return;
    auto s = stage_.lock();
    if (!s) return;
    s->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event& e) { tick(e); }, {this});
    hasListener_ = true;
}

void FrameTicker::addListener(IFrameUpdatable* listener) {
    if (!listener) return;
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
    listeners_.push_back(listener);
    ++listenersCount_;
    listen();
}

void FrameTicker::removeListener(IFrameUpdatable* listener) {
    if (!listener || listeners_.empty()) return;
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) {
        listeners_.erase(it);
        --listenersCount_;
    }
    if (listenersCount_ <= 0 && hasListener_) {
        unregister();
        listenersCount_ = 0;
        listeners_.clear();
        listeners_.shrink_to_fit();
    }
}

void FrameTicker::forget(IFrameUpdatable* listener) {
    AppContext* ctx = AppContext::currentOrNull();
    if (!ctx) return;
    auto* ticker = ctx->existing<FrameTicker>(kName);
    if (!ticker) return;
    std::replace(ticker->calling_.begin(), ticker->calling_.end(), listener,
                 static_cast<IFrameUpdatable*>(nullptr));
    ticker->removeListener(listener);
}

void FrameTicker::tick(rt::Event& e) {
    e.stopImmediatePropagation();
    // The frame's listeners as they stood when it began; one destroyed on the way is skipped.
    std::vector<IFrameUpdatable*> outer = std::move(calling_);
    calling_.assign(listeners_.rbegin(), listeners_.rend());
    auto life = lifeToken();
    for (std::size_t i = 0; i < calling_.size(); ++i) {
        IFrameUpdatable* l = calling_[i];
        if (!l) continue;
        l->frameUpdate();
        if (life.expired()) return;
    }
    calling_ = std::move(outer);
}

void FrameTicker::unregister() {
    if (hasListener_)
        if (auto s = stage_.lock()) s->removeEventListener(rt::Event::ENTER_FRAME, this);
    hasListener_ = false;
}

}  // namespace tovina
