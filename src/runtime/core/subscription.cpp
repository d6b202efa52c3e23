/*
 * Ends registrations by running a token's stored function at most once, with a flag that tells a
 * reset from a destruction. State is detached before that function runs, so it may come back to
 * the token or set.
 */
#include "runtime/core/subscription.h"

namespace rt {

Subscription& Subscription::operator=(Subscription&& o) noexcept {
    if (this != &o) {
        reset();
        end_ = std::exchange(o.end_, nullptr);
    }
    return *this;
}

void Subscription::finish(bool ownerGone) {
    // Taken out first: ending may reach this token again.
    if (End end = std::exchange(end_, nullptr)) end(ownerGone);
}

Subscriptions::~Subscriptions() {
    guard_.reset();
    // Newest first, each as a destroyed token.
    while (!subs_.empty()) {
        Subscription last = std::move(subs_.back());
        subs_.pop_back();
    }
}

void Subscriptions::add(Subscription s) {
    if (s) subs_.push_back(std::move(s));
}

void Subscriptions::clear() {
    cancelCalls();
    auto subs = std::move(subs_);
    subs_.clear();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) it->reset();
}

void Subscriptions::cancelCalls() { guard_.reset(); }

std::weak_ptr<const int> Subscriptions::guard() const {
    // Made on demand. After a cancel this is a new guard, so calls bound earlier stay expired.
    if (!guard_) guard_ = std::make_shared<int>(0);
    return guard_;
}

}  // namespace rt
