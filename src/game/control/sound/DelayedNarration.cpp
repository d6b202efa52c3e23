#include "game/control/sound/DelayedNarration.h"

#include "game/model/AppContext.h"

namespace tovina {

DelayedNarration::ClassState& DelayedNarration::classState() {
    return AppContext::current().get<ClassState>();
}

void DelayedNarration::toBackground() { classState().inBackground = true; }

void DelayedNarration::toForeground() {
    ClassState& s = classState();
    s.inBackground = false;
    // run() erases its own entry, and a start may cancel others; one that comes due meanwhile
    // (the book sent back) gets an id from `stop` on and waits for the next return.
    const auto waiting = s.waiting;
    const std::uint64_t stop = waiting->next;
    while (!waiting->due.empty() && waiting->due.begin()->first < stop) waiting->due.begin()->second->run();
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
