/*
 * Runs queued calls one at a time on a single one-shot timer: start() arms it, next() runs a step
 * and arms it again for that step's delay, and completed() follows the last delay. currentID_ only
 * grows, so a chain runs once.
 */
#include "game/utils/FunctionSequence.h"

#include <cmath>
#include <limits>

namespace tovina {

int FunctionSequence::toMs(double seconds) {
    double ms = std::trunc(seconds * 1000);
    // NaN, infinite and negative delays become 0; 0.0015 s gives 1.5 and is cut to 1 ms.
    if (!std::isfinite(ms) || ms <= 0) return 0;
    if (ms >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(ms);
}

void FunctionSequence::add(std::function<void()> func, double delay) {
    sequence_.push_back(std::move(func));
    delays_.push_back(toMs(delay));
}

void FunctionSequence::addPause(double delay) { add(nullptr, delay); }

void FunctionSequence::start() {
    if (currentID_ != 0 || timeout_.pending() || sequence_.empty()) return;
    double ms = std::isfinite(startDelay) && startDelay > 0 ? startDelay * 1000 : 0;
    timeout_.start(ms, [this] { next(); });
}

void FunctionSequence::pause() { timeout_.cancel(); }

void FunctionSequence::dispose() {
    pause();
    onComplete = nullptr;
    sequence_.clear();
    delays_.clear();
}

void FunctionSequence::next() {
    if (currentID_ < 0 || currentID_ >= int(sequence_.size())) return;
    const auto alive = subs_.guard();
    const int index = currentID_++;
    // A copy, because the step may call dispose() and clear the vector that holds it.
    std::function<void()> step = sequence_[index];
    if (step) step();
    // The guard is tested first: if the step destroyed the chain, the members may not be read.
    if (alive.expired() || index >= int(sequence_.size()) || timeout_.pending())
        return;  // ended inside the step
    int delay = delays_[index];
    if (currentID_ < int(sequence_.size()))
        timeout_.start(delay, [this] { next(); });
    else
        timeout_.start(delay, [this] { completed(); });
}

void FunctionSequence::completed() {
    const auto alive = subs_.guard();
    if (auto done = onComplete) done();
    if (alive.expired()) return;
    if (autoDispose) dispose();
}

}  // namespace tovina
