#include "runtime/core/runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

namespace rt {

namespace {

Runtime* g_current = nullptr;
ConstructionContext g_pending;
// Timer ids are unique across runtimes, so a stale id never cancels another runtime's timer.
TimerId g_nextTimerId = 0;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kIdleRate = 30;      // clock step of runFrames at rate 0
constexpr double kIdleWaitMs = 1000;  // pump(): nothing pending

// A list of raw pointers that can be walked while entries are added and removed: removal leaves
// a tombstone, additions go to the end, compaction waits until no walk is running and until the
// tombstones are as many as the entries.
template <class T>
struct SafeList {
    std::vector<T*> items;
    std::unordered_map<const T*, std::size_t> slots;  // entry -> its place in items
    int walking = 0;
    std::size_t dead = 0;

    void add(T* p) {
        if (!p || !slots.emplace(p, items.size()).second) return;
        items.push_back(p);
    }
    void remove(const T* p) {
        auto it = slots.find(p);
        if (it == slots.end()) return;
        items[it->second] = nullptr;
        slots.erase(it);
        ++dead;
        compact();
    }
    void compact() {
        if (walking || !dead || dead < slots.size()) return;
        std::size_t w = 0;
        for (T* p : items) {
            if (!p) continue;
            slots[p] = w;
            items[w++] = p;
        }
        items.resize(w);
        dead = 0;
    }
    // Calls fn for each entry present when the walk began and not removed since.
    template <class F>
    void walk(F&& fn) {
        std::size_t n = items.size();
        ++walking;
        struct Done {
            SafeList& l;
            ~Done() {
                --l.walking;
                l.compact();
            }
        } done{*this};
        for (std::size_t i = 0; i < n; ++i)
            if (T* p = items[i]) fn(p);
    }
};

struct Flag {
    bool& f;
    explicit Flag(bool& v) : f(v) { f = true; }
    ~Flag() { f = false; }
};

}  // namespace

// ---- clocks ----

double WallClock::now() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

// ---- runtime ----

struct Runtime::Timer {
    TimerId id = 0;
    std::function<void()> fn;
    int depth = 0;  // how many timer callbacks deep, at one instant, it was set
};

namespace {
// A chain of calls that keeps re-arming itself with no delay would hold the virtual clock still for
// ever; from this depth on, such calls wait at least one millisecond.
constexpr int kMaxSameInstantDepth = 8;
}  // namespace

struct Runtime::Impl {
    bool virtualClock = true;
    // Timers and posted calls, ordered by (due, creation).
    std::map<std::pair<double, std::uint64_t>, Timer> timers;
    std::unordered_map<TimerId, std::pair<double, std::uint64_t>> timerKeys;
    std::uint64_t timerSeq = 0;
    int runningDepth = -1;  // depth of the timer callback running now; -1 outside them
    double runningDue = 0;
    // Depth of a call set now, and the delay it gets.
    int depthFor(double& ms, double nowMs) const {
        int d = runningDepth >= 0 && ms < 1 && runningDue == nowMs ? runningDepth + 1 : 0;
        if (d >= kMaxSameInstantDepth) {
            ms = 1;
            d = 0;
        }
        return d;
    }

    SafeList<FrameClient> clients;
    SafeList<DisplayObject> enterList, exitList;

    // Clip registry: slot i holds the clip whose registryIndex_ is i + 1; nullptr is a tombstone.
    std::vector<MovieClip*> clips;
    std::size_t deadClips = 0;
    bool walkingClips = false;

    // Phase 3 work gathered in phase 2, in order.
    struct Pending {
        std::weak_ptr<MovieClip> clip;
        bool birth = false;
        std::uint64_t enterCount = 0;
    };
    std::vector<Pending> phase3;

    bool inFrame = false, inDue = false;

    // Frame schedule: frames fall at origin + k * 1000 / originRate.
    double originRate = 0;
    double origin = 0;
    std::uint64_t framesSinceOrigin = 0;
    double lastFrameAt = 0;

    // The time the next frame is due (infinity at rate 0). A new rate counts from the last frame;
    // at rate 0 the schedule restarts from the current time.
    double nextFrameDue(double rate, double now) {
        if (!std::isfinite(rate) || rate <= 0) {
            originRate = 0;
            lastFrameAt = now;
            return kInf;
        }
        if (rate != originRate) {
            originRate = rate;
            origin = lastFrameAt;
            framesSinceOrigin = 0;
        }
        return origin + double(framesSinceOrigin + 1) * 1000.0 / rate;
    }
    // A scheduled frame ran at `now`; one behind by a whole interval or more restarts the schedule.
    void frameRan(double scheduled, double now) {
        if (originRate > 0 && now - scheduled >= 1000.0 / originRate) {
            origin = now;
            framesSinceOrigin = 0;
        } else {
            ++framesSinceOrigin;
        }
        lastFrameAt = now;
    }
    double nextTimerDue() const { return timers.empty() ? kInf : timers.begin()->first.first; }

    // Never inside a frame: slots must keep their order and place while a frame runs.
    void compactClips() {
        if (walkingClips || inFrame || !deadClips) return;
        std::size_t w = 0;
        for (MovieClip* c : clips) {
            if (!c) continue;
            clips[w++] = c;
            c->registryIndex_ = w;
        }
        clips.resize(w);
        deadClips = 0;
    }
};

Runtime::Runtime(int screenWidth, int screenHeight, bool virtualClock) : impl_(std::make_unique<Impl>()) {
    impl_->virtualClock = virtualClock;
    if (virtualClock)
        clock_ = std::make_unique<VirtualClock>();
    else
        clock_ = std::make_unique<WallClock>();
    g_current = this;
    stage_ = std::make_shared<Stage>(screenWidth, screenHeight);
    impl_->lastFrameAt = clock_->now();
}

Runtime::~Runtime() {
    // The display tree and pending callbacks go first, while this runtime can still take their
    // deregistrations.
    Runtime* prev = g_current;
    g_current = this;
    render_ = nullptr;
    stage_.reset();
    impl_->phase3.clear();
    while (!impl_->timers.empty()) {
        auto timers = std::move(impl_->timers);
        impl_->timers.clear();
        impl_->timerKeys.clear();
        timers.clear();  // closures may cancel other timers while they go
    }
    for (MovieClip* c : impl_->clips) {
        if (!c) continue;
        c->registeredIn_ = nullptr;
        c->registryIndex_ = 0;
    }
    impl_->clips.clear();
    g_current = prev == this ? nullptr : prev;
}

Runtime& Runtime::current() {
    if (!g_current) {
        std::fprintf(stderr, "tovina: no runtime exists (create an rt::Runtime first)\n");
        std::abort();
    }
    return *g_current;
}

Runtime* Runtime::currentOrNull() { return g_current; }

// ---- timers and posted calls ----

TimerId Runtime::setTimeout(double ms, std::function<void()> fn) {
    if (!std::isfinite(ms) || ms < 0) ms = 0;
    TimerId id = ++g_nextTimerId;
    int depth = impl_->depthFor(ms, now());
    auto key = std::make_pair(now() + ms, ++impl_->timerSeq);
    impl_->timers.emplace(key, Timer{id, std::move(fn), depth});
    impl_->timerKeys.emplace(id, key);
    return id;
}

void Runtime::clearTimeout(TimerId id) {
    auto it = impl_->timerKeys.find(id);
    if (it == impl_->timerKeys.end()) return;
    impl_->timers.erase(it->second);
    impl_->timerKeys.erase(it);
}

void Runtime::post(std::function<void()> fn) {
    // A call due now, behind everything already due: it runs on the loop's next turn.
    double ms = 0;
    int depth = impl_->depthFor(ms, now());
    impl_->timers.emplace(std::make_pair(now() + ms, ++impl_->timerSeq), Timer{0, std::move(fn), depth});
}

void Runtime::runDue() {
    if (impl_->inDue) return;
    Flag busy(impl_->inDue);
    for (;;) {
        auto it = impl_->timers.begin();
        if (it == impl_->timers.end() || it->first.first > now()) break;
        std::function<void()> fn = std::move(it->second.fn);
        const int depth = it->second.depth;
        if (it->second.id) impl_->timerKeys.erase(it->second.id);
        impl_->timers.erase(it);
        impl_->runningDepth = depth;
        impl_->runningDue = now();
        if (fn) fn();
    }
    impl_->runningDepth = -1;
}

void Timeout::start(double ms, std::function<void()> fn) {
    cancel();
    id_ = Runtime::current().setTimeout(ms, [this, fn = std::move(fn)] {
        id_ = 0;  // before the call: it may destroy this Timeout's owner
        if (fn) fn();
    });
}

void Timeout::cancel() {
    if (!id_) return;
    if (Runtime* r = Runtime::currentOrNull()) r->clearTimeout(id_);
    id_ = 0;
}

// ---- registries ----

void Runtime::addFrameClient(FrameClient* c) { impl_->clients.add(c); }
void Runtime::removeFrameClient(FrameClient* c) { impl_->clients.remove(c); }

void Runtime::addBroadcast(const std::string& type, DisplayObject* o) {
    if (type == Event::ENTER_FRAME)
        impl_->enterList.add(o);
    else if (type == Event::EXIT_FRAME)
        impl_->exitList.add(o);
}

void Runtime::removeBroadcast(const std::string& type, DisplayObject* o) {
    if (type == Event::ENTER_FRAME)
        impl_->enterList.remove(o);
    else if (type == Event::EXIT_FRAME)
        impl_->exitList.remove(o);
}

void Runtime::registerClip(MovieClip* c) {
    if (!c || c->registeredIn_ == this) return;
    if (c->registeredIn_) c->registeredIn_->unregisterClip(c);
    if (impl_->deadClips > impl_->clips.size() / 2) impl_->compactClips();
    impl_->clips.push_back(c);
    c->registryIndex_ = impl_->clips.size();
    c->registeredIn_ = this;
}

void Runtime::unregisterClip(MovieClip* c) {
    if (!c || c->registeredIn_ != this) return;
    std::size_t i = c->registryIndex_ - 1;
    if (i < impl_->clips.size() && impl_->clips[i] == c) {
        impl_->clips[i] = nullptr;
        ++impl_->deadClips;
    }
    c->registeredIn_ = nullptr;
    c->registryIndex_ = 0;
}

void Runtime::deferBirth(const std::shared_ptr<MovieClip>& c) {
    if (!c) return;
    if (inAdvance_) {
        impl_->phase3.push_back({c, true, 0});
        return;
    }
    c->runBirthScript();
}

// ---- the frame ----

namespace {
void broadcast(SafeList<DisplayObject>& list, const char* type) {
    list.walk([type](DisplayObject* o) {
        auto keep = o->weak_from_this().lock();  // alive through its listeners
        Event e(type);
        o->dispatchEvent(e);
    });
}
}  // namespace

void Runtime::stepFrame() {
    Impl& m = *impl_;
    if (m.inFrame) return;
    m.compactClips();
    Flag busy(m.inFrame);
    ++frameCount_;
    // Clips born from here on wait for the next frame.
    const std::size_t clipCount = m.clips.size();

    // (1) start-of-frame notice, then the runtime's own clients.
    broadcast(m.enterList, Event::ENTER_FRAME);
    m.clients.walk([this](FrameClient* c) { c->onFrame(now()); });

    // (2) playing clips advance; timeline children are removed and made.
    m.phase3.clear();
    {
        inAdvance_ = true;
        m.walkingClips = true;
        struct Done {
            Runtime& r;
            ~Done() {
                r.inAdvance_ = false;
                r.impl_->walkingClips = false;
            }
        } done{*this};
        for (std::size_t i = 0; i < clipCount && i < m.clips.size(); ++i) {
            MovieClip* c = m.clips[i];
            if (!c) continue;
            auto keep = std::static_pointer_cast<MovieClip>(c->weak_from_this().lock());
            if (!keep) continue;  // not owned by a shared_ptr: nothing can keep it alive here
            if (keep->advanceForFrame()) m.phase3.push_back({keep, false, keep->enterCount_});
        }
    }

    // (3) the scripts of the frames entered; born children before their parents.
    auto work = std::move(m.phase3);
    m.phase3.clear();
    for (auto& p : work) {
        auto c = p.clip.lock();
        if (!c) continue;
        if (p.birth)
            c->runBirthScript();
        else if (c->enterCount_ == p.enterCount)  // no go-to moved it since
            c->runEnteredFrame();
    }
    work.clear();

    // (4) the frame's display tree is built.
    broadcast(m.exitList, Event::EXIT_FRAME);

    // (5) render.
    if (render_) {
        auto r = render_;
        r();
    }
}

// ---- the loop ----

void Runtime::advance(double ms) {
    Impl& m = *impl_;
    if (!m.virtualClock) {
        pump();
        return;
    }
    if (m.inFrame || m.inDue) return;  // not from inside a callback
    if (!std::isfinite(ms) || ms < 0) ms = 0;
    auto& clock = static_cast<VirtualClock&>(*clock_);
    const double end = now() + ms;
    for (;;) {
        m.nextFrameDue(stage_->frameRate(), now());  // notes the time while frames are off
        runDue();
        double tf = m.nextFrameDue(stage_->frameRate(), now());
        if (tf <= now()) {
            stepFrame();
            m.frameRan(tf, now());
            continue;
        }
        double t = std::min(tf, m.nextTimerDue());
        if (t > end) break;
        clock.set(t);
    }
    clock.set(end);
    m.nextFrameDue(stage_->frameRate(), now());
}

void Runtime::runFrames(int n) {
    for (int i = 0; i < n; ++i) {
        double tf = impl_->nextFrameDue(stage_->frameRate(), now());
        if (std::isfinite(tf))
            advance(std::max(0.0, tf - now()));
        else
            advance(1000.0 / kIdleRate);
    }
}

double Runtime::pump() {
    Impl& m = *impl_;
    if (m.inFrame || m.inDue) return 0;
    m.nextFrameDue(stage_->frameRate(), now());
    runDue();
    double tf = m.nextFrameDue(stage_->frameRate(), now());
    if (tf <= now()) {
        stepFrame();
        m.frameRan(tf, now());
        runDue();
        tf = m.nextFrameDue(stage_->frameRate(), now());
    }
    double next = std::min(tf, m.nextTimerDue());
    if (!std::isfinite(next)) return kIdleWaitMs;
    return std::max(0.0, next - now());
}

// ---- construction context ----

void setPendingConstruction(ConstructionContext ctx) { g_pending = std::move(ctx); }

ConstructionContext takePendingName() {
    ConstructionContext out = g_pending;
    g_pending.name.clear();
    g_pending.hasName = false;
    return out;
}

ConstructionContext takePendingTimeline() {
    ConstructionContext out = g_pending;
    g_pending.timeline.reset();
    g_pending.factory = nullptr;
    return out;
}

void finishConstruction(const std::shared_ptr<DisplayObject>& o) {
    auto* clip = dynamic_cast<MovieClip*>(o.get());
    if (!clip) return;
    if (Runtime* r = Runtime::currentOrNull()) r->registerClip(clip);
    clip->runBirthScript();
}

}  // namespace rt
