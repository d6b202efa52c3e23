#include "runtime/core/event.h"

#include <limits>

namespace rt {

struct EventDispatcher::Entry {
    EventDispatcher* owner = nullptr;
    std::string type;
    Listener fn;
    ListenerId id = 0;
    bool useCapture = false;
    int priority = 0;
    bool removed = false;
    bool dead = false;     // its token was destroyed with its owner: never called again
    std::size_t slot = 0;  // its place in its level (see Level)
};

namespace {
ListenerId nextListenerId() {
    static ListenerId next = 0;
    return ++next;
}
}  // namespace

EventDispatcher::~EventDispatcher() {
    *alive_ = false;
    for (auto& [key, level] : levels_)
        for (auto& e : level.slots)
            if (e) e->removed = true;
}

std::shared_ptr<EventDispatcher::Entry> EventDispatcher::addEntry(const std::string& type, Listener fn,
                                                                  ListenerOptions opts) {
    auto entry = std::make_shared<Entry>();
    entry->owner = this;
    entry->type = type;
    entry->fn = std::move(fn);
    entry->id = nextListenerId();
    entry->useCapture = opts.useCapture;
    entry->priority = opts.priority;
    const bool newType = firstLevel(type) == levels_.end();
    Level& level = levels_.try_emplace(LevelKey{type, entry->priority}).first->second;
    entry->slot = level.base + level.slots.size();
    level.slots.push_back(entry);
    ++level.live;
    if (newType) onListenerTypeAdded(type);
    return entry;
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener fn, ListenerOptions opts) {
    auto entry = addEntry(type, std::move(fn), opts);
    byId_.emplace(entry->id, entry.get());
    return entry->id;
}

Subscription EventDispatcher::listen(const std::string& type, Listener fn, ListenerOptions opts) {
    std::weak_ptr<Entry> entry = addEntry(type, std::move(fn), opts);
    // Only the entry is captured: a dispatcher that is gone has marked its entries removed.
    return Subscription([entry](bool ownerGone) {
        auto e = entry.lock();
        if (!e) return;
        if (ownerGone) e->dead = true;
        if (!e->removed) e->owner->removeEntry(*e);
    });
}

// Holes at either end go without touching the entries (the base moves); holes between entries
// renumber the entries after them.
void EventDispatcher::Level::closeHoles() {
    std::size_t lead = 0, trail = 0;
    while (!slots[lead]) ++lead;
    while (!slots[slots.size() - 1 - trail]) ++trail;
    if (lead + trail + live == slots.size()) {
        slots.resize(slots.size() - trail);
        slots.erase(slots.begin(), slots.begin() + std::ptrdiff_t(lead));
        base += lead;
        return;
    }
    std::size_t w = 0;
    for (auto& e : slots) {
        if (!e) continue;
        e->slot = base + w;
        slots[w++] = std::move(e);
    }
    slots.resize(w);
}

EventDispatcher::Levels::const_iterator EventDispatcher::firstLevel(std::string_view type) const {
    auto it = levels_.lower_bound(LevelProbe{type, std::numeric_limits<int>::max()});
    return it != levels_.end() && it->first.type == type ? it : levels_.end();
}

void EventDispatcher::removeEntry(const Entry& entry) {
    auto lv = levels_.find(LevelProbe{entry.type, entry.priority});
    if (lv == levels_.end()) return;
    Level& level = lv->second;
    const std::size_t at = entry.slot - level.base;
    if (entry.slot < level.base || at >= level.slots.size() || level.slots[at].get() != &entry) return;
    std::shared_ptr<Entry> held = std::move(level.slots[at]);  // may be the last reference
    held->removed = true;
    if (--level.live > 0) {
        if (level.slots.size() >= 2 * level.live) level.closeHoles();
        return;
    }
    levels_.erase(lv);
    if (firstLevel(held->type) == levels_.end()) onListenerTypeRemoved(held->type);
}

void EventDispatcher::removeEventListener(const std::string& type, ListenerId id) {
    auto it = byId_.find(id);
    if (it == byId_.end() || it->second->type != type) return;
    const Entry& entry = *it->second;
    byId_.erase(it);
    removeEntry(entry);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return firstLevel(type) != levels_.end();
}

void EventDispatcher::invoke(Event& e, bool capturePhase) {
    std::vector<std::shared_ptr<Entry>> snapshot;
    for (auto lv = firstLevel(e.type()); lv != levels_.end() && lv->first.type == e.type(); ++lv)
        for (auto& entry : lv->second.slots)
            if (entry && entry->useCapture == capturePhase) snapshot.push_back(entry);
    if (snapshot.empty()) return;
    auto alive = alive_;
    for (auto& entry : snapshot) {
        if (e.stoppedImmediate_) return;
        // Removed before its turn: still called, but only while its owner lives.
        if (entry->dead) continue;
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
