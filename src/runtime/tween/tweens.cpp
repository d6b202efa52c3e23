/*
 * Advances display and value tweens on the runtime clock and settles the groups that wait for
 * them. to() and value() check their input and store an entry through add(); onFrame() hands
 * entries to step(), which begins one after its delay, writes the eased value and, at the end,
 * runs the completion and reports to the groups through memberEnded(). Ending or killing an entry
 * only flags it dead; purge() takes it out once updating_ is zero, so callbacks may add or kill
 * tweens during an update. Ids count up from 1, so the ordered maps iterate in creation order.
 */
#include "runtime/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rt {

namespace {

struct InstanceSlot {
    std::unique_ptr<Tweens> tweens;
    Runtime* runtime = nullptr;
    // A later runtime can be built at the address of a destroyed one, so the pointer alone does
    // not identify it; the stage settles that.
    std::weak_ptr<Stage> stage;
};

InstanceSlot& slot() {
    static InstanceSlot s;
    return s;
}

// NaN, infinities and negative times become 0, and step() ends a tween of zero duration at its
// first update after the delay.
double sanitizeSeconds(double s) { return std::isfinite(s) && s > 0 ? s : 0; }

double get(const DisplayObject& o, Prop p) {
    switch (p) {
        case Prop::X:
            return o.x();
        case Prop::Y:
            return o.y();
        case Prop::Alpha:
            return o.alpha();
        case Prop::ScaleX:
            return o.scaleX();
        case Prop::ScaleY:
            return o.scaleY();
        case Prop::Rotation:
            return o.rotation();
    }
    return 0;
}

void set(DisplayObject& o, Prop p, double v) {
    switch (p) {
        case Prop::X:
            o.setX(v);
            break;
        case Prop::Y:
            o.setY(v);
            break;
        case Prop::Alpha:
            o.setAlpha(v);
            break;
        case Prop::ScaleX:
            o.setScaleX(v);
            break;
        case Prop::ScaleY:
            o.setScaleY(v);
            break;
        case Prop::Rotation:
            o.setRotation(v);
            break;
    }
}

}  // namespace

Tweens& Tweens::instance() {
    Runtime& rt = Runtime::current();
    InstanceSlot& s = slot();
    if (!s.tweens || s.runtime != &rt || s.stage.lock() != rt.stagePtr()) {
        // The runtime of an earlier instance is gone; its tweens go with it.
        std::unique_ptr<Tweens> old = std::move(s.tweens);
        s.runtime = &rt;
        s.stage = rt.stagePtr();
        s.tweens = std::make_unique<Tweens>(rt);
        // Destroyed last: the callbacks it holds may call instance() from their destructors, and
        // the slot already holds the new one.
        old.reset();
    }
    return *s.tweens;
}

Tweens::Tweens(Runtime& rt) : rt_(&rt), stage_(rt.stagePtr()) { rt_->addFrameClient(this); }

Tweens::~Tweens() {
    // rt_ is dereferenced only after it has proved equal to the current runtime, since it may
    // dangle once its runtime is gone. The expired() test keeps two null stages from passing as
    // the same one.
    if (Runtime::currentOrNull() == rt_ && !stage_.expired() && stage_.lock() == rt_->stagePtr())
        rt_->removeFrameClient(this);
    ++updating_;  // callbacks destroyed below must not reach back into half-destroyed maps
    // The locals die at the end of this body, while the members still exist, so a callback
    // destructor that calls kill() finds valid, empty maps.
    auto tweens = std::move(tweens_);
    auto groups = std::move(groups_);
    tweens_.clear();
    groups_.clear();
}

TweenId Tweens::add(Tween t) {
    t.createdAt = rt_->now();
    TweenId id{nextTween_++};
    tweens_.emplace(id, std::move(t));
    return id;
}

TweenId Tweens::to(const std::shared_ptr<DisplayObject>& target, double seconds,
                   const std::vector<std::pair<Prop, double>>& props, TweenOptions options) {
    // Checked before the target, so a non-finite end value throws even when the target is null.
    for (auto& [p, v] : props)
        if (!std::isfinite(v)) throw std::invalid_argument("tween end value is not finite");
    if (!target) return TweenId::None;
    Tween t;
    t.target = target;
    t.targetKey = target.get();
    // The 0 is a placeholder: begin() reads the real start value once the delay has passed.
    for (auto& [p, v] : props) t.channels.push_back({p, 0, v});
    t.durationMs = sanitizeSeconds(seconds) * 1000;
    t.delayMs = sanitizeSeconds(options.delay) * 1000;
    t.ease = options.ease;
    t.onComplete = std::move(options.onComplete);
    t.onUpdate = std::move(options.onUpdate);
    return add(std::move(t));
}

TweenId Tweens::to(const Subscriptions& owner, const std::shared_ptr<DisplayObject>& target, double seconds,
                   const std::vector<std::pair<Prop, double>>& props, TweenOptions options) {
    TweenId id = to(target, seconds, props, std::move(options));
    // A null target stored nothing, and at() would throw for its id.
    if (id != TweenId::None) tweens_.at(id).holder = owner.guard();
    return id;
}

TweenId Tweens::value(std::function<double()> getter, std::function<void(double)> setter,
                      const Tracked* owner, std::optional<double> from, double to, double seconds,
                      TweenOptions options) {
    if (!setter) throw std::invalid_argument("value tween without a setter");
    if (!getter && !from) throw std::invalid_argument("value tween without a getter or a start value");
    if (!std::isfinite(to) || (from && !std::isfinite(*from)))
        throw std::invalid_argument("tween value is not finite");
    Tween t;
    t.isValue = true;
    t.getter = std::move(getter);
    t.setter = std::move(setter);
    // Without an owner ownerLife stays empty, which alive() takes as no limit on the lifetime.
    if (owner) t.ownerLife = owner->lifeToken();
    t.ownerKey = owner;
    t.valueFrom = from;
    t.valueTo = to;
    t.durationMs = sanitizeSeconds(seconds) * 1000;
    t.delayMs = sanitizeSeconds(options.delay) * 1000;
    t.ease = options.ease;
    t.onComplete = std::move(options.onComplete);
    t.onUpdate = std::move(options.onUpdate);
    return add(std::move(t));
}

GroupId Tweens::group(const std::vector<TweenId>& members, std::function<void()> onComplete) {
    GroupId gid{nextGroup_++};
    Group g;
    g.onComplete = std::move(onComplete);
    for (TweenId m : members) {
        auto it = tweens_.find(m);
        // A tween that ended during the current update is still in the map but reports no further
        // end, so counting it could keep the group waiting for good.
        if (it == tweens_.end() || it->second.dead) continue;
        bool dup = false;
        for (TweenId seen : g.members) dup = dup || seen == m;
        if (dup) continue;
        g.members.push_back(m);
        it->second.groups.push_back(gid);
    }
    // Counts the ends still to come: ids {3, 3, 4}, with both tweens running, give 2.
    g.pending = static_cast<int>(g.members.size());
    if (g.pending == 0) readyGroups_.push_back(gid);
    groups_.emplace(gid, std::move(g));
    return gid;
}

GroupId Tweens::group(const Subscriptions& owner, const std::vector<TweenId>& members,
                      std::function<void()> onComplete) {
    GroupId id = group(members, std::move(onComplete));
    groups_.at(id).holder = owner.guard();
    return id;
}

bool Tweens::alive(const Tween& t) {
    if (t.holder && t.holder->expired()) return false;
    if (t.isValue) return !t.ownerLife || !t.ownerLife->expired();
    return !t.target.expired();
}

void Tweens::begin(Tween& t) {
    t.started = true;
    if (t.isValue) {
        double v = t.valueFrom ? *t.valueFrom : t.getter();
        // A getter that returns NaN or infinity makes the tween stand at its end value: with
        // valueTo 5 it sets 5 at each update.
        t.valueFrom = std::isfinite(v) ? v : t.valueTo;
        return;
    }
    auto target = t.target.lock();
    for (auto& c : t.channels) c.from = target ? get(*target, c.prop) : c.to;
}

// Halfway values are linear in the eased progress: from 10 to 20 with e = 0.25 writes 12.5. At the
// end `e` is ignored, so neither rounding nor the curve can miss the end value.
void Tweens::apply(Tween& t, double e, bool end) {
    if (t.isValue) {
        double from = *t.valueFrom;
        t.setter(end ? t.valueTo : from + (t.valueTo - from) * e);
        return;
    }
    auto target = t.target.lock();
    if (!target) return;
    for (auto& c : t.channels) set(*target, c.prop, end ? c.to : c.from + (c.to - c.from) * e);
}

// With createdAt 2000, a delay of 500 and a duration of 1000, a frame at 2400 returns early, one
// at 2750 has run 250 and p 0.25, and one at 3500 ends the tween.
void Tweens::step(Tween& t, double nowMs) {
    if (t.dead) return;
    if (!alive(t)) {
        killTween(t);
        return;
    }
    // A clock built from sums of frame intervals drifts by a few ulps; a microsecond of slack
    // keeps a 1 s tween at 30 fps from ending one frame late.
    constexpr double kSlackMs = 1e-3;
    double elapsed = nowMs - t.createdAt;
    if (!t.started) {
        if (elapsed + kSlackMs < t.delayMs) return;
        begin(t);
    }
    // The slack can let a tween begin just before its delay is over, which would make the run time
    // slightly negative.
    double run = std::max(0.0, elapsed - t.delayMs);
    // A zero duration counts as ended, so the division below never sees it.
    bool end = t.durationMs <= 0 || run + kSlackMs >= t.durationMs;
    double p = end ? 1 : run / t.durationMs;
    apply(t, ease(t.ease, p), end);
    // The setter in apply() may have killed this tween, and onUpdate may do so too, hence the
    // `dead` tests here and below.
    if (t.onUpdate && !t.dead) t.onUpdate();
    if (!end || t.dead) return;
    if (!alive(t)) {  // onUpdate let go of its owner's set or of its target: no completion
        killTween(t);
        return;
    }
    // Natural end. Entries are not erased while updating, so `t` stays valid.
    t.dead = true;
    // The tween is already flagged, so killing it from its own completion does nothing and its
    // groups still get a natural end.
    auto done = std::move(t.onComplete);
    t.onComplete = nullptr;
    if (done) done();
    auto groups = t.groups;
    for (GroupId g : groups) memberEnded(g, false);
}

// Runs no callback and erases nothing; callers either purge() afterwards or run inside onFrame().
void Tweens::killTween(Tween& t) {
    if (t.dead) return;
    t.dead = true;
    for (GroupId g : t.groups) memberEnded(g, true);
}

void Tweens::memberEnded(GroupId gid, bool killed) {
    auto it = groups_.find(gid);
    if (it == groups_.end() || it->second.dead) return;
    Group& g = it->second;
    // Only the last member to end decides. With two pending, killing one leaves 1, and the natural
    // end of the other still fires the completion.
    if (--g.pending > 0) return;
    g.dead = true;
    if (killed || !g.held()) return;
    auto done = std::move(g.onComplete);
    g.onComplete = nullptr;
    if (done) done();
}

void Tweens::onFrame(double nowMs) {
    ++updating_;
    std::vector<GroupId> ready;
    // Swapped out first, so an empty group made by a callback in this update completes on the next
    // one.
    ready.swap(readyGroups_);
    // Comes before the steps so that running members of a released group, even those without an
    // owner of their own, get no further update.
    killReleasedGroups();
    // If nextTween_ is 8, the loop stops after id 7, and a tween made by a callback during this
    // pass waits for the next frame.
    TweenId last{nextTween_ - 1};
    // Nothing is erased while updating_ > 0, so the iterator survives callbacks.
    for (auto it = tweens_.begin(); it != tweens_.end() && it->first <= last; ++it) step(it->second, nowMs);
    for (GroupId gid : ready) {
        auto it = groups_.find(gid);
        // A callback during the steps above may have killed the group or released its owner's set.
        if (it == groups_.end() || it->second.dead || !it->second.held()) continue;
        it->second.dead = true;
        auto done = std::move(it->second.onComplete);
        it->second.onComplete = nullptr;
        if (done) done();
    }
    --updating_;
    purge();
}

void Tweens::kill(TweenId id) {
    auto it = tweens_.find(id);
    if (it == tweens_.end()) return;
    killTween(it->second);
    purge();
}

void Tweens::killTweensOf(const Tracked* target) {
    if (!target) return;
    for (auto& [id, t] : tweens_) {
        const Tracked* key = t.isValue ? t.ownerKey : static_cast<const Tracked*>(t.targetKey);
        if (key == target) killTween(t);
    }
    purge();
}

void Tweens::killTweensOf(const DisplayObject* target, Prop p) {
    if (!target) return;
    for (auto& [id, t] : tweens_) {
        if (t.isValue || t.dead || t.targetKey != target) continue;
        // A tween of X and Y that loses X goes on moving Y and still completes.
        std::erase_if(t.channels, [p](const Channel& c) { return c.prop == p; });
        if (t.channels.empty()) killTween(t);
    }
    purge();
}

void Tweens::killGroup(GroupId id) {
    auto it = groups_.find(id);
    if (it == groups_.end() || it->second.dead) return;
    killGroup(it->second);
    purge();
}

void Tweens::killGroup(Group& g) {
    // Flagged before its members are killed, so their reports stop early in memberEnded(). Other
    // groups that share a member do count it as killed.
    g.dead = true;
    auto members = g.members;
    for (TweenId m : members) {
        auto t = tweens_.find(m);
        if (t != tweens_.end()) killTween(t->second);
    }
}

void Tweens::killReleasedGroups() {
    for (auto& [id, g] : groups_)
        if (!g.dead && !g.held()) killGroup(g);
}

void Tweens::killAll() {
    for (auto& [id, t] : tweens_) killTween(t);
    // Groups without members are reached by no tween above and have to be flagged here.
    for (auto& [id, g] : groups_) g.dead = true;
    purge();
}

bool Tweens::isActive(TweenId id) const {
    auto it = tweens_.find(id);
    // An entry can be flagged but not yet purged, or have lost its target or owner since the last
    // frame, so being in the map is not enough.
    return it != tweens_.end() && !it->second.dead && alive(it->second);
}

bool Tweens::isActive(GroupId id) const {
    auto it = groups_.find(id);
    return it != groups_.end() && !it->second.dead && it->second.held();
}

bool Tweens::hasTweensOf(const Tracked* target) const {
    if (!target) return false;
    for (auto& [id, t] : tweens_) {
        if (t.dead || !alive(t)) continue;
        const Tracked* key = t.isValue ? t.ownerKey : static_cast<const Tracked*>(t.targetKey);
        if (key == target) return true;
    }
    return false;
}

void Tweens::purge() {
    // onFrame() and step() hold an iterator and references into the maps while this is above zero.
    if (updating_ > 0) return;
    // Take dead entries out first: destroying their callbacks may call back in.
    std::vector<decltype(tweens_)::node_type> deadTweens;
    for (auto it = tweens_.begin(); it != tweens_.end();) {
        auto next = std::next(it);
        if (it->second.dead) deadTweens.push_back(tweens_.extract(it));
        it = next;
    }
    // Both vectors free their nodes on return, after the two loops, so a callback destructor that
    // calls kill() disturbs no iterator here.
    std::vector<decltype(groups_)::node_type> deadGroups;
    for (auto it = groups_.begin(); it != groups_.end();) {
        auto next = std::next(it);
        if (it->second.dead) deadGroups.push_back(groups_.extract(it));
        it = next;
    }
}

}  // namespace rt
