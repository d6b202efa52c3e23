#include "runtime/core/event.h"

#include <algorithm>

namespace rt {

struct EventDispatcher::Entry {
    std::string type;
    Listener fn;
    ListenerId id = 0;
    const Tracked* owner = nullptr;
    std::weak_ptr<const int> ownerLife;
    int slot = 0;
    bool useCapture = false;
    int priority = 0;
    bool removed = false;
    bool dead = false;  // its token was destroyed: never called again

    bool ownerDead() const { return dead || (owner && ownerLife.expired()); }
};

namespace {
ListenerId nextListenerId() {
    static ListenerId next = 0;
    return ++next;
}
}  // namespace

EventDispatcher::~EventDispatcher() {
    *alive_ = false;
    for (auto& e : entries_) e->removed = true;
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener fn, ListenerOptions opts) {
    bool hadType = false;
    // Drop registrations whose owner died; a new owner may live at the same address.
    std::vector<std::string> emptied;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if ((*it)->ownerDead()) {
            (*it)->removed = true;
            emptied.push_back((*it)->type);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& e : entries_) {
        if (e->type != type) continue;
        hadType = true;
        if (opts.owner && e->owner == opts.owner && e->slot == opts.slot && e->useCapture == opts.useCapture)
            return e->id;
    }
    auto entry = std::make_shared<Entry>();
    entry->type = type;
    entry->fn = std::move(fn);
    entry->id = nextListenerId();
    entry->owner = opts.owner;
    if (opts.owner) entry->ownerLife = opts.owner->lifeToken();
    entry->slot = opts.slot;
    entry->useCapture = opts.useCapture;
    entry->priority = opts.priority;
    // Higher priority first; equal priorities keep registration order.
    auto pos = std::find_if(entries_.begin(), entries_.end(),
                            [&](const std::shared_ptr<Entry>& e) { return e->priority < opts.priority; });
    entries_.insert(pos, entry);
    ListenerId id = entry->id;
    auto alive = alive_;
    for (auto& t : emptied) {
        if (t != type && !hasEventListener(t)) {
            onListenerTypeRemoved(t);
            if (!*alive) return id;
        }
    }
    if (!hadType) onListenerTypeAdded(type);
    return id;
}

Subscription EventDispatcher::listen(const std::string& type, Listener fn, ListenerOptions opts) {
    opts.owner = nullptr;
    opts.slot = 0;
    const ListenerId id = addEventListener(type, std::move(fn), opts);
    std::weak_ptr<Entry> entry;
    for (auto& e : entries_)
        if (e->id == id) entry = e;
    return Subscription([alive = std::weak_ptr<bool>(alive_), self = this, entry](bool ownerGone) {
        auto e = entry.lock();
        if (!e) return;
        if (ownerGone) e->dead = true;
        auto a = alive.lock();
        if (a && *a && !e->removed) self->removeEntry(e);
    });
}

void EventDispatcher::removeEntry(const std::shared_ptr<Entry>& entry) {
    auto it = std::find(entries_.begin(), entries_.end(), entry);
    if (it == entries_.end()) return;
    entry->removed = true;
    entries_.erase(it);
    if (!hasEventListener(entry->type)) onListenerTypeRemoved(entry->type);
}

void EventDispatcher::removeEventListener(const std::string& type, ListenerId id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if ((*it)->id == id && (*it)->type == type) {
            (*it)->removed = true;
            entries_.erase(it);
            if (!hasEventListener(type)) onListenerTypeRemoved(type);
            return;
        }
    }
}

void EventDispatcher::removeEventListener(const std::string& type, const Tracked* owner, int slot,
                                          bool useCapture) {
    if (!owner) return;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        auto& e = **it;
        if (e.type == type && e.owner == owner && e.slot == slot && e.useCapture == useCapture) {
            e.removed = true;
            entries_.erase(it);
            if (!hasEventListener(type)) onListenerTypeRemoved(type);
            return;
        }
    }
}

void EventDispatcher::removeListenersOf(const Tracked* owner) {
    if (!owner) return;
    std::vector<std::string> types;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if ((*it)->owner == owner) {
            (*it)->removed = true;
            if (std::find(types.begin(), types.end(), (*it)->type) == types.end())
                types.push_back((*it)->type);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    auto alive = alive_;
    for (auto& t : types) {
        if (!hasEventListener(t)) onListenerTypeRemoved(t);
        if (!*alive) return;
    }
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const std::shared_ptr<Entry>& e) { return e->type == type && !e->ownerDead(); });
}

void EventDispatcher::invoke(Event& e, bool capturePhase) {
    std::vector<std::shared_ptr<Entry>> snapshot;
    for (auto& entry : entries_)
        if (entry->type == e.type() && entry->useCapture == capturePhase) snapshot.push_back(entry);
    if (snapshot.empty()) return;
    auto alive = alive_;
    for (auto& entry : snapshot) {
        if (e.stoppedImmediate_) return;
        if (entry->ownerDead()) continue;
        // Removed before its turn: still called, but only while its owner lives (checked above).
        e.currentTarget_ = this;
        e.beforeListener();
        entry->fn(e);
        if (!*alive) return;
    }
}

void EventDispatcher::propagationPath(std::vector<EventDispatcher*>&) {}

bool EventDispatcher::dispatchEvent(Event& e) {
    e.target_ = this;
    e.stopped_ = e.stoppedImmediate_ = false;
    std::vector<EventDispatcher*> path;
    propagationPath(path);
    std::vector<std::shared_ptr<bool>> pathAlive;
    pathAlive.reserve(path.size());
    for (auto* p : path) pathAlive.push_back(p->alive_);
    auto selfAlive = alive_;

    auto finish = [&] {
        e.phase_ = EventPhase::None;
        e.currentTarget_ = nullptr;
        return !e.prevented_;
    };

    // Capture: ancestors, root first.
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (!*pathAlive[i]) continue;
        e.phase_ = EventPhase::Capturing;
        e.currentTarget_ = path[i];
        path[i]->invoke(e, true);
        if (e.stopped_) return finish();
    }
    if (!*selfAlive) return finish();
    // At target: non-capture listeners only.
    e.phase_ = EventPhase::AtTarget;
    e.currentTarget_ = this;
    invoke(e, false);
    if (!*selfAlive || e.stopped_ || !e.bubbles()) return finish();
    // Bubble: ancestors, parent first.
    for (std::size_t i = path.size(); i-- > 0;) {
        if (!*pathAlive[i]) continue;
        e.phase_ = EventPhase::Bubbling;
        e.currentTarget_ = path[i];
        path[i]->invoke(e, false);
        if (e.stopped_) break;
    }
    return finish();
}

}  // namespace rt
