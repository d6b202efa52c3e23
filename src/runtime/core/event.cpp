/*
 * Keeps a priority-ordered list of listeners for each dispatcher and sends an event through the
 * capture, target and bubble phases. dispatchEvent fixes the ancestor path first, then calls
 * invoke on one node after another, and invoke works from a snapshot of the matching entries.
 * Listeners may therefore add or remove listeners, or destroy dispatchers, while an event is under
 * way. The shared alive_ flag makes this possible: copies of it outlive the dispatcher and are
 * tested before it is touched again.
 */
#include "runtime/core/event.h"

#include <algorithm>

namespace rt {

struct EventDispatcher::Entry {
    std::string type;
    Listener fn;
    ListenerId id = 0;
    bool useCapture = false;
    int priority = 0;
    // Set once the entry has left the list or its dispatcher is destroyed; a running snapshot may
    // still hold it.
    bool removed = false;
    bool dead = false;  // its token was destroyed with its owner: never called again
};

namespace {
ListenerId nextListenerId() {
    // One counter serves all dispatchers, and the first id handed out is 1.
    static ListenerId next = 0;
    return ++next;
}
}  // namespace

EventDispatcher::~EventDispatcher() {
    *alive_ = false;
    for (auto& e : entries_) e->removed = true;
}

std::shared_ptr<EventDispatcher::Entry> EventDispatcher::addEntry(const std::string& type, Listener fn,
                                                                  ListenerOptions opts) {
    // Must be read before the insertion, or the new entry would count itself and
    // onListenerTypeAdded would never run.
    const bool hadType = hasEventListener(type);
    auto entry = std::make_shared<Entry>();
    entry->type = type;
    entry->fn = std::move(fn);
    entry->id = nextListenerId();
    entry->useCapture = opts.useCapture;
    entry->priority = opts.priority;
    // Higher priority first; equal priorities keep registration order.
    auto pos = std::find_if(entries_.begin(), entries_.end(),
                            [&](const std::shared_ptr<Entry>& e) { return e->priority < opts.priority; });
    // With priorities 5, 0, 0 in the list, a new 3 lands at index 1 and a new 0 at the end.
    entries_.insert(pos, entry);
    if (!hadType) onListenerTypeAdded(type);
    return entry;
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener fn, ListenerOptions opts) {
    return addEntry(type, std::move(fn), opts)->id;
}

Subscription EventDispatcher::listen(const std::string& type, Listener fn, ListenerOptions opts) {
    // Held weakly so that the token does not keep the listener and its captures alive.
    std::weak_ptr<Entry> entry = addEntry(type, std::move(fn), opts);
    return Subscription([alive = std::weak_ptr<bool>(alive_), self = this, entry](bool ownerGone) {
        auto e = entry.lock();
        if (!e) return;
        // Comes before the removal so that a snapshot already running skips this entry; a plain
        // cancel leaves it callable for that round.
        if (ownerGone) e->dead = true;
        auto a = alive.lock();
        if (a && *a && !e->removed) self->removeEntry(e);
    });
}

// Taken by value because removeEventListener passes an element of entries_, which erase destroys
// while the type is still needed for the last check.
void EventDispatcher::removeEntry(std::shared_ptr<Entry> entry) {
    auto it = std::find(entries_.begin(), entries_.end(), entry);
    if (it == entries_.end()) return;
    entry->removed = true;
    entries_.erase(it);
    if (!hasEventListener(entry->type)) onListenerTypeRemoved(entry->type);
}

void EventDispatcher::removeEventListener(const std::string& type, ListenerId id) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const std::shared_ptr<Entry>& e) { return e->id == id && e->type == type; });
    if (it != entries_.end()) removeEntry(*it);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const std::shared_ptr<Entry>& e) { return e->type == type; });
}

void EventDispatcher::invoke(Event& e, bool capturePhase) {
    std::vector<std::shared_ptr<Entry>> snapshot;
    for (auto& entry : entries_)
        if (entry->type == e.type() && entry->useCapture == capturePhase) snapshot.push_back(entry);
    if (snapshot.empty()) return;
    auto alive = alive_;
    for (auto& entry : snapshot) {
        if (e.stoppedImmediate_) return;
        // Removed before its turn: still called, but only while its owner lives.
        if (entry->dead) continue;
        e.currentTarget_ = this;
        e.beforeListener();
        entry->fn(e);
        // The listener may have destroyed this dispatcher, so the local copy of the flag is read,
        // not the member.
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
    // The path holds raw pointers, so each flag is copied now, while every ancestor still exists.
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
        // Tested between nodes, so stopped_ alone lets the remaining listeners of the current node
        // run.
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
        // For a path of three this visits 2, 1, 0, skipping ancestors destroyed since the path was
        // taken.
        if (!*pathAlive[i]) continue;
        e.phase_ = EventPhase::Bubbling;
        e.currentTarget_ = path[i];
        path[i]->invoke(e, false);
        if (e.stopped_) break;
    }
    return finish();
}

}  // namespace rt
