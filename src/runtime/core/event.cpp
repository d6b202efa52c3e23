#include "runtime/core/event.h"

#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace rt {

namespace {

ListenerId nextListenerId() {
    static ListenerId next = 0;
    return ++next;
}

// A dispatch in progress: the dispatchers it may still call. A dispatcher destroyed meanwhile
// clears its places, and the dispatch passes them by.
struct Watch {
    EventDispatcher::Path& path;
    Watch* outer;
    static thread_local Watch* innermost;
    explicit Watch(EventDispatcher::Path& p) : path(p), outer(innermost) { innermost = this; }
    ~Watch() { innermost = outer; }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
};
thread_local Watch* Watch::innermost = nullptr;

}  // namespace

struct EventDispatcher::Listeners {
    // A counted reference to an entry.
    class Ref {
      public:
        Ref() = default;
        explicit Ref(Entry* e) : e_(e) {
            if (e_) retain(e_);
        }
        Ref(const Ref& o) : Ref(o.e_) {}
        Ref(Ref&& o) noexcept : e_(std::exchange(o.e_, nullptr)) {}
        Ref& operator=(Ref o) noexcept {
            std::swap(e_, o.e_);
            return *this;
        }
        ~Ref() {
            if (e_) release(e_);
        }
        Entry* get() const { return e_; }
        Entry* operator->() const { return e_; }
        explicit operator bool() const { return e_ != nullptr; }

      private:
        Entry* e_ = nullptr;
    };
    static void retain(Entry* e);
    static void release(Entry* e);

    // The listeners of one type and priority, in registration order; removal leaves a hole.
    struct Level {
        std::vector<Ref> slots;  // an entry's slot number less `base` is its index
        std::size_t base = 0;
        std::size_t live = 0;
        void closeHoles();
    };
    struct LevelKey {
        std::string type;
        int priority;
    };
    struct LevelProbe {
        std::string_view type;
        int priority;
    };
    // By type, then higher priority first.
    struct LevelOrder {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            int c = std::string_view(a.type).compare(std::string_view(b.type));
            return c != 0 ? c < 0 : a.priority > b.priority;
        }
    };
    using Levels = std::map<LevelKey, Level, LevelOrder>;

    Levels levels;                                        // no empty ones
    std::unordered_map<ListenerId, Entry*> byId;          // those of addEventListener
    Levels::iterator firstLevel(std::string_view type) {  // end() when none
        auto it = levels.lower_bound(LevelProbe{type, std::numeric_limits<int>::max()});
        return it != levels.end() && it->first.type == type ? it : levels.end();
    }
};

// Held by its level, by the dispatches that took it and by its token (see listen); freed with the
// last of them.
struct EventDispatcher::Entry {
    EventDispatcher* owner = nullptr;
    Listeners::Levels::iterator level;  // valid while not removed
    Listener fn;
    std::size_t slot = 0;  // its place in its level (see Level)
    std::uint32_t refs = 0;
    bool useCapture = false;
    bool removed = false;
    bool dead = false;  // its token was destroyed with its owner: never called again
};

void EventDispatcher::Listeners::retain(Entry* e) { ++e->refs; }
void EventDispatcher::Listeners::release(Entry* e) {
    if (--e->refs == 0) delete e;
}

// Holes at either end go without touching the entries (the base moves); holes between entries
// renumber the entries after them.
void EventDispatcher::Listeners::Level::closeHoles() {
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

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    for (Watch* w = Watch::innermost; w; w = w->outer)
        for (auto& d : w->path)
            if (d == this) d = nullptr;
    if (!listeners_) return;
    for (auto& [key, level] : listeners_->levels)
        for (auto& e : level.slots)
            if (e) e->removed = true;
}

EventDispatcher::Entry* EventDispatcher::addEntry(const std::string& type, Listener fn,
                                                  ListenerOptions opts) {
    if (!listeners_) listeners_ = std::make_unique<Listeners>();
    Listeners& ls = *listeners_;
    auto* entry = new Entry;
    entry->owner = this;
    entry->fn = std::move(fn);
    entry->useCapture = opts.useCapture;
    const bool newType = ls.firstLevel(type) == ls.levels.end();
    entry->level = ls.levels.try_emplace(Listeners::LevelKey{type, opts.priority}).first;
    Listeners::Level& level = entry->level->second;
    entry->slot = level.base + level.slots.size();
    level.slots.emplace_back(entry);
    ++level.live;
    if (newType) onListenerTypeAdded(type);
    return entry;
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener fn, ListenerOptions opts) {
    Entry* entry = addEntry(type, std::move(fn), opts);
    const ListenerId id = nextListenerId();
    listeners_->byId.emplace(id, entry);
    return id;
}

Subscription EventDispatcher::listen(const std::string& type, Listener fn, ListenerOptions opts) {
    Entry* entry = addEntry(type, std::move(fn), opts);
    // The token holds a reference to the entry (a dispatcher that is gone has marked its entries
    // removed) and gives it back when it ends, which it does once.
    Listeners::retain(entry);
    return Subscription([entry](bool ownerGone) {
        if (ownerGone) entry->dead = true;
        if (!entry->removed) entry->owner->removeEntry(*entry);
        Listeners::release(entry);
    });
}

void EventDispatcher::removeEntry(Entry& entry) {
    Listeners& ls = *listeners_;
    const auto lv = entry.level;
    Listeners::Level& level = lv->second;
    const std::size_t at = entry.slot - level.base;
    if (entry.slot < level.base || at >= level.slots.size() || level.slots[at].get() != &entry) return;
    Listeners::Ref held = std::move(level.slots[at]);  // may be the last reference
    held->removed = true;
    if (--level.live > 0) {
        if (level.slots.size() >= 2 * level.live) level.closeHoles();
        return;
    }
    auto gone = ls.levels.extract(lv);  // keeps its type for the notice
    if (ls.firstLevel(gone.key().type) == ls.levels.end()) onListenerTypeRemoved(gone.key().type);
}

void EventDispatcher::removeEventListener(const std::string& type, ListenerId id) {
    if (!listeners_) return;
    auto& byId = listeners_->byId;
    auto it = byId.find(id);
    if (it == byId.end() || it->second->level->first.type != type) return;
    Entry& entry = *it->second;
    byId.erase(it);
    removeEntry(entry);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return listeners_ && listeners_->firstLevel(type) != listeners_->levels.end();
}

void EventDispatcher::invoke(Event& e, bool capturePhase, EventDispatcher* const& self) {
    if (!listeners_) return;
    Listeners& ls = *listeners_;
    SmallVector<Listeners::Ref, 8> snapshot;
    for (auto lv = ls.firstLevel(e.type()); lv != ls.levels.end() && lv->first.type == e.type(); ++lv)
        for (auto& entry : lv->second.slots)
            if (entry && entry->useCapture == capturePhase) snapshot.push_back(entry);
    for (auto& entry : snapshot) {
        if (e.stoppedImmediate_) return;
        // Removed before its turn: still called, but only while its owner lives.
        if (entry->dead) continue;
        e.currentTarget_ = this;
        e.beforeListener();
        entry->fn(e);
        if (!self) return;
    }
}

void EventDispatcher::propagationPath(Path&) {}

bool EventDispatcher::dispatchEvent(Event& e) {
    e.target_ = this;
    e.stopped_ = e.stoppedImmediate_ = false;
    // The ancestors, root first, then this dispatcher; watched while the dispatch runs.
    Path path;
    propagationPath(path);
    path.push_back(this);
    Watch watch(path);
    const std::size_t self = path.size() - 1;

    auto finish = [&] {
        e.phase_ = EventPhase::None;
        e.currentTarget_ = nullptr;
        return !e.prevented_;
    };

    // Capture: ancestors, root first.
    for (std::size_t i = 0; i < self; ++i) {
        if (!path[i]) continue;
        e.phase_ = EventPhase::Capturing;
        e.currentTarget_ = path[i];
        path[i]->invoke(e, true, path[i]);
        if (e.stopped_) return finish();
    }
    if (!path[self]) return finish();
    // At target: non-capture listeners only.
    e.phase_ = EventPhase::AtTarget;
    e.currentTarget_ = this;
    invoke(e, false, path[self]);
    if (!path[self] || e.stopped_ || !e.bubbles()) return finish();
    // Bubble: ancestors, parent first.
    for (std::size_t i = self; i-- > 0;) {
        if (!path[i]) continue;
        e.phase_ = EventPhase::Bubbling;
        e.currentTarget_ = path[i];
        path[i]->invoke(e, false, path[i]);
        if (e.stopped_) break;
    }
    return finish();
}

}  // namespace rt
