/*
 * Forwards the stage's ENTER_FRAME to the registered objects. Registrations live in listeners_,
 * while each tick works on a reversed copy in calling_, so objects may come and go during the
 * pass. prune() drops dead entries and stops listening to the stage once none is left.
 */
#include "game/control/FrameTicker.h"

#include <algorithm>

#include "runtime/core/stage.h"

namespace tovina {

FrameTicker::FrameTicker() : guard_(this, "FrameTicker") {}

FrameTicker::~FrameTicker() = default;

FrameTicker& FrameTicker::getInstance() { return AppContext::current().get<FrameTicker>(); }

void FrameTicker::setStage(rt::Stage& stage) {
    // Without this, listen() would find enterFrame_ still set and stay with the previous stage.
    unregister();
    stage_ = std::static_pointer_cast<rt::Stage>(stage.shared_from_this());
    if (listenersCount() > 0) listen();
}

void FrameTicker::listen() {
    if (enterFrame_) return;
    auto s = stage_.lock();
    if (!s) return;
    enterFrame_ = s->listen(rt::Event::ENTER_FRAME, [this](rt::Event& e) { tick(e); });
}

int FrameTicker::listenersCount() const {
    return int(std::count_if(listeners_.begin(), listeners_.end(), [](const Entry& e) { return e.live(); }));
}

void FrameTicker::addListener(IFrameUpdatable* listener) {
    if (!listener) return;
    // Dead entries go first: a new object may sit at a destroyed one's address and would otherwise
    // be taken for a duplicate and refused.
    prune();
    if (std::any_of(listeners_.begin(), listeners_.end(),
                    [&](const Entry& e) { return e.listener == listener; }))
        return;
    listeners_.push_back({listener, listener->frameLife()});
    listen();
}

void FrameTicker::removeListener(IFrameUpdatable* listener) {
    if (!listener || listeners_.empty()) return;
    std::erase_if(listeners_, [&](const Entry& e) { return e.listener == listener; });
    prune();
}

rt::Subscription FrameTicker::listen(IFrameUpdatable* listener) {
    if (!listener) return {};
    addListener(listener);
    return rt::Subscription([life = life_.guard(), self = this, listener](bool ownerGone) {
        // The token may outlive the ticker; self is touched only while the guard holds.
        if (life.expired()) return;
        // A listener gone mid-frame is not called later in that frame either.
        if (ownerGone)
            for (auto& e : self->calling_)
                if (e.listener == listener) e.listener = nullptr;
        self->removeListener(listener);
    });
}

void FrameTicker::prune() {
    std::erase_if(listeners_, [](const Entry& e) { return !e.live(); });
    if (listeners_.empty() && enterFrame_) {
        unregister();
        listeners_.shrink_to_fit();
    }
}

void FrameTicker::tick(rt::Event& e) {
    e.stopImmediatePropagation();
    // The frame's listeners as they stood when it began; one destroyed on the way is skipped.
    std::vector<Entry> outer = std::move(calling_);
    // Objects registered as A, B, C are called C, B, A. One added during the pass enters only
    // listeners_ and waits for the next frame. The list of an outer tick is kept aside and put
    // back afterwards.
    calling_.assign(listeners_.rbegin(), listeners_.rend());
    const auto life = life_.guard();
    for (std::size_t i = 0; i < calling_.size(); ++i) {
        // Copied, because frameUpdate() can lead to changes in calling_ itself.
        const Entry entry = calling_[i];
        if (!entry.live()) continue;
        entry.listener->frameUpdate();
        if (life.expired()) return;
    }
    calling_ = std::move(outer);
    // Drops objects that died during the pass, and the stage registration too if they were the
    // last.
    prune();
}

void FrameTicker::unregister() { enterFrame_.reset(); }

}  // namespace tovina
