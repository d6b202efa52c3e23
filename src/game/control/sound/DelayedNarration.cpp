#include "game/control/sound/DelayedNarration.h"

#include <vector>

#include "game/model/AppContext.h"

namespace tovina {

DelayedNarration::ClassState& DelayedNarration::classState() {
    return AppContext::current().get<ClassState>();
}

void DelayedNarration::toBackground() { classState().inBackground = true; }

void DelayedNarration::toForeground() {
    ClassState& s = classState();
    s.inBackground = false;
    // A start may cancel or start another narration: each is looked up when its turn comes.
    const auto waiting = s.waiting;
    std::vector<std::uint64_t> order;
    for (const auto& [id, narration] : waiting->due) order.push_back(id);
    for (std::uint64_t id : order) {
        auto it = waiting->due.find(id);
        if (it != waiting->due.end()) it->second->run();
    }
}

void DelayedNarration::start(double ms, std::function<void()> start) {
    cancel();
    _start = std::move(start);
    _timer.start(ms, [this] { due(); });
}

void DelayedNarration::cancel() {
    _timer.cancel();
    _waiting.reset();
    _start = nullptr;
}

void DelayedNarration::due() {
    ClassState& s = classState();
    if (!s.inBackground) {
        run();
        return;
    }
    const std::uint64_t id = s.waiting->next++;
    s.waiting->due[id] = this;
    _waiting = rt::Subscription([waiting = std::weak_ptr<ClassState::Waiting>(s.waiting), id](bool) {
        if (auto w = waiting.lock()) w->due.erase(id);
    });
}

void DelayedNarration::run() {
    _waiting.reset();
    auto start = std::move(_start);
    _start = nullptr;
    if (start) start();
}

}  // namespace tovina
