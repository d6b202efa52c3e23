#pragma once
// The lifetime rule: what an object subscribes to or queues is held by the object, as a
// Subscription token or in a Subscriptions set, and ends when the object drops it (dispose) or is
// destroyed. Nothing has to be written in a destructor.
//
// - Subscription: one registration (an event listener, a frame-ticker entry, ...). Dropping or
//   destroying the token ends it; reset() ends it at once. Ending a listener during a dispatch
//   that has not reached it yet: after reset() it is still called in that dispatch (the owner is
//   alive), after the token's destruction never (the owner is gone).
// - Subscriptions: an owner-held set of tokens plus a guard for what the owner queues or hands out
//   (next-frame calls, callbacks made by bind(), tweens started for the set). clear() ends every
//   token and drops everything guarded; so does destruction.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace rt {

class Subscription {
  public:
    // Called once when the registration ends: ownerGone is true when the token was destroyed.
    using End = std::function<void(bool ownerGone)>;

    Subscription() = default;
    explicit Subscription(End end) : end_(std::move(end)) {}
    Subscription(Subscription&& o) noexcept : end_(std::exchange(o.end_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { finish(true); }

    // Ends the registration now (the owner lives on).
    void reset() { finish(false); }
    // Whether it still holds a registration.
    explicit operator bool() const { return static_cast<bool>(end_); }

  private:
    void finish(bool ownerGone);
    End end_;
};

class Subscriptions {
  public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;
    ~Subscriptions();

    // Keeps a registration until clear() or destruction. An empty token is ignored.
    void add(Subscription s);
    // Ends every registration and drops everything guarded by this set.
    void clear();
    // Drops what is guarded (deferred calls, bound callbacks, tweens); the registrations stay.
    void cancelCalls();
    std::size_t size() const { return subs_.size(); }
    bool empty() const { return subs_.empty(); }

    // What a deferred call checks before it runs: expired after clear(), cancelCalls() or the
    // set's destruction.
    std::weak_ptr<const int> guard() const;
    // `fn` wrapped so that it runs only while the guard of this moment holds: the callback of an
    // owner, for any callback field or parameter (it passes the caller's arguments on).
    template <class F>
    auto bind(F fn) const {
        return [g = guard(), fn = std::move(fn)](auto&&... args) mutable {
            if (!g.expired()) fn(std::forward<decltype(args)>(args)...);
        };
    }

  private:
    std::vector<Subscription> subs_;
    mutable std::shared_ptr<int> guard_;
};

}  // namespace rt
