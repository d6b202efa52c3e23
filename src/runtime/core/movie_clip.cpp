#include "runtime/core/movie_clip.h"

#include <algorithm>
#include <utility>

#include "runtime/core/frame_builder.h"
#include "runtime/core/runtime.h"

namespace rt {

namespace {

const std::shared_ptr<const Timeline>& emptyTimeline() {
    static const std::shared_ptr<const Timeline> t = std::make_shared<Timeline>();
    return t;
}

bool inSpan(const Placement& p, int frame) { return frame >= p.firstFrame && frame <= p.lastFrame; }

// Set while a timeline builds a child: the clip constructed next is a placed child.
bool g_placingChild = false;

}  // namespace

MovieClip::MovieClip() : MovieClip(nullptr) {}

MovieClip::MovieClip(std::shared_ptr<const Timeline> timeline)
    : placedChild_(std::exchange(g_placingChild, false)) {
    // DisplayObject took the pending name already.
    if (timeline) {
        timeline_ = std::move(timeline);
    } else {
        ConstructionContext ctx = takePendingTimeline();
        timeline_ = ctx.timeline;
        factory_ = ctx.factory;
    }
    if (!timeline_) timeline_ = emptyTimeline();
    std::size_t n = timeline_->placements.size();
    placed_.resize(n);
    // Frame 1's children. Their frame-1 scripts run at once, or, for a placed child, once it has
    // been added itself (runBirthScript).
    constructing_ = true;
    syncChildren(false);
    constructing_ = false;
}

MovieClip::~MovieClip() {
    if (registeredIn_) registeredIn_->unregisterClip(this);
}

int MovieClip::lastFrame() const { return std::max(1, timeline_->totalFrames); }

std::string MovieClip::currentLabel() const {
    const FrameLabel* best = nullptr;
    for (const FrameLabel& l : timeline_->labels)
        if (l.frame <= currentFrame_ && (!best || l.frame > best->frame)) best = &l;
    return best ? best->name : std::string();
}

std::string MovieClip::currentFrameLabel() const {
    for (const FrameLabel& l : timeline_->labels)
        if (l.frame == currentFrame_) return l.name;
    return {};
}

int MovieClip::frameOfLabel(const std::string& label) const {
    for (const FrameLabel& l : timeline_->labels)
        if (l.name == label) return l.frame;
    return 0;
}

void MovieClip::play() { playing_ = true; }
void MovieClip::stop() { playing_ = false; }

void MovieClip::gotoFrame(int frame, bool play) {
    frame = std::clamp(frame, 1, lastFrame());
    if (play)
        this->play();
    else
        this->stop();
    if (frame == currentFrame_) return;  // the frame shown: nothing runs
    enterFrame(frame, true);
}

void MovieClip::gotoAndPlay(int frame) { gotoFrame(frame, true); }
void MovieClip::gotoAndStop(int frame) { gotoFrame(frame, false); }

void MovieClip::gotoAndPlay(const std::string& label) {
    if (int f = frameOfLabel(label)) gotoFrame(f, true);
}

void MovieClip::gotoAndStop(const std::string& label) {
    if (int f = frameOfLabel(label)) gotoFrame(f, false);
}

void MovieClip::nextFrame() {
    if (currentFrame_ < lastFrame())
        gotoFrame(currentFrame_ + 1, false);
    else
        stop();
}

void MovieClip::prevFrame() {
    if (currentFrame_ > 1)
        gotoFrame(currentFrame_ - 1, false);
    else
        stop();
}

namespace {
template <class Scripts>
auto firstScriptFrom(Scripts& scripts, int frame) {
    return std::lower_bound(scripts.begin(), scripts.end(), frame,
                            [](const auto& s, int f) { return s.frame < f; });
}
}  // namespace

void MovieClip::addFrameScript(int frame, std::function<void()> script) {
    if (frame < 1) return;
    auto it = firstScriptFrom(scripts_, frame);
    const bool there = it != scripts_.end() && it->frame == frame;
    if (!script) {
        if (there) scripts_.erase(it);
    } else if (there) {
        it->fn = std::move(script);
    } else {
        scripts_.insert(it, Script{frame, std::move(script)});
    }
}

const MovieClip::Script* MovieClip::scriptAt(int frame) const {
    auto it = firstScriptFrom(scripts_, frame);
    return it != scripts_.end() && it->frame == frame ? it : nullptr;
}

bool MovieClip::hasFrameScript(int frame) const { return scriptAt(frame) != nullptr; }

void MovieClip::runBirthScript() {
    // The children built with it go first, each after its own.
    auto children = std::move(pendingBirths_);
    pendingBirths_.clear();
    for (auto& weak : children)
        if (auto child = weak.lock()) child->runBirthScript();
    if (birthDone_) return;
    birthDone_ = true;  // (a go-to before this point has set it already)
    runEnteredFrame();
}

bool MovieClip::advanceForFrame() {
    if (!playing_ || lastFrame() <= 1) return false;
    const std::uint64_t entryBefore = enterCount_;
    int next = currentFrame_ >= lastFrame() ? 1 : currentFrame_ + 1;
    enterFrame(next, false);
    // A go-to while the frame was built (a constructor, a notice) ran its own frame already.
    return enterCount_ == entryBefore + 1;
}

void MovieClip::enterFrame(int frame, bool runNow) {
    currentFrame_ = frame;
    const std::uint64_t entry = ++enterCount_;
    birthDone_ = true;  // frame 1's birth, if still pending, is overtaken
    // Playing on in phase 2 of the loop: born children's frame-1 scripts wait for phase 3. After a
    // go-to they run at once.
    Runtime* r = Runtime::currentOrNull();
    syncChildren(!runNow && r && r->inAdvancePhase());
    if (runNow && enterCount_ == entry) runEnteredFrame();
}

void MovieClip::runEnteredFrame() {
    auto keep = weak_from_this().lock();
    const int frame = currentFrame_;
    const std::uint64_t entry = enterCount_;
    onFrameEntered(frame);
    if (enterCount_ != entry) return;  // the hook went elsewhere
    applyFrameActions(*this, *timeline_, frame, [&] { return enterCount_ == entry; });
    if (enterCount_ != entry) return;  // an action went elsewhere
    if (frame > lastFrame()) return;
    const Script* found = scriptAt(frame);
    if (!found) return;
    auto script = found->fn;  // the script may replace itself
    script();
}

// ---- timeline children ----

bool MovieClip::isTimelineChild(const DisplayObject& c) const {
    int i = c.placementIndex_;
    if (i < 0 || std::size_t(i) >= placed_.size()) return false;
    auto p = placed_[std::size_t(i)].child.lock();
    return p.get() == &c && c.parent() == this;
}

// Where placement i's child goes: below the first timeline child of a greater depth (or of the same
// depth and a later placement), else right above the last one; code-added children above the
// timeline's stay above.
int MovieClip::timelineSlot(std::size_t i, const DisplayObject& child) {
    const auto& ps = timeline_->placements;
    auto rank = [&](std::size_t k) { return std::make_pair(ps[k].depth, k); };
    auto above = [&](const DisplayObject& c) { return rank(std::size_t(c.placementIndex_)) > rank(i); };
    const ChildList& kids = children();
    const int n = numChildren();
    if (depthOrderAt_ == childOrderVersion() && child.parent() != this) {
        // The timeline children stand in depth order: a search by halves. The last timeline child
        // at or below k, down to `floor` (floor - 1 when none):
        auto timelineAt = [&](int k, int floor) {
            while (k >= floor && !isTimelineChild(*kids[std::size_t(k)])) --k;
            return k;
        };
        const int top = timelineAt(n - 1, 0);
        if (top < 0 || !above(*kids[std::size_t(top)])) return top + 1;
        int lo = 0, hi = top;  // the slot is in [lo, hi]; kids[hi] is above
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            const int t = timelineAt(mid, lo);
            if (t >= lo && above(*kids[std::size_t(t)]))
                hi = t;
            else
                lo = mid + 1;
        }
        return lo;
    }
    // A full scan, which also checks the depth order.
    int index = -1, lastTimeline = -1;
    const DisplayObject* prev = nullptr;
    bool ordered = true;
    for (int k = 0; k < n; ++k) {
        const DisplayObject& c = *kids[std::size_t(k)];
        if (&c == &child || !isTimelineChild(c)) continue;
        if (prev && rank(std::size_t(prev->placementIndex_)) > rank(std::size_t(c.placementIndex_)))
            ordered = false;
        prev = &c;
        if (index < 0 && above(c)) index = k;
        if (index < 0) lastTimeline = k;
    }
    if (ordered && child.parent() != this) depthOrderAt_ = childOrderVersion();
    return index < 0 ? lastTimeline + 1 : index;
}

void MovieClip::dropChild(std::size_t i) {
    auto child = placed_[i].child.lock();
    placed_[i] = {};
    if (!child) return;
    if (hitArea() == child.get()) setHitArea(nullptr);
    if (mask() == child) setMask(nullptr);
    if (child->parent() == this) {
        child->placementIndex_ = -1;
        removeChild(child.get());
    }
    // Destroyed here unless something else holds it.
}

void MovieClip::placeChild(std::size_t i, bool deferBirth) {
    const Placement& p = timeline_->placements[i];
    placed_[i].made = true;  // one attempt per stay in the span, made or not
    if (!factory_ || p.symbol.empty()) return;

    ConstructionContext ctx;
    ctx.name = p.name;
    ctx.hasName = true;
    setPendingConstruction(std::move(ctx));
    g_placingChild = true;
    std::shared_ptr<DisplayObject> child = factory_->instantiate(p.symbol, p.name);
    g_placingChild = false;
    takePendingName();  // whatever the factory left unused
    takePendingTimeline();
    if (!child) return;
    if (!p.name.empty() && child->name() != p.name) child->setName(p.name);
    child->placementIndex_ = int(i);
    placed_[i].child = child;
    applyPlacement(*child, p, currentFrame_);

    const int index = timelineSlot(i, *child);
    const std::uint64_t version = childOrderVersion();
    const bool fresh = child->parent() != this;
    addChildAt(child, index);
    // Put in its place with nothing else moved: the depth order holds.
    if (fresh && depthOrderAt_ == version && childOrderVersion() == version + 1 && getChildAt(index) == child)
        depthOrderAt_ = childOrderVersion();
    attachPlacedChild(*this, p, child);

    auto* clip = dynamic_cast<MovieClip*>(child.get());
    if (clip && constructing_ && placedChild_) {
        // We are a placed child being built: our children's frame-1 scripts wait until we have
        // been added (with our stage notice) and run before ours.
        if (Runtime* r = Runtime::currentOrNull()) r->registerClip(clip);
        pendingBirths_.push_back(std::static_pointer_cast<MovieClip>(child));
    } else {
        // Deferred: its frame-1 script runs in phase 3, before ours.
        finishPlacedChild(child, deferBirth);
    }
}

void MovieClip::syncChildren(bool deferBirths) {
    const auto& ps = timeline_->placements;
    const std::uint64_t entry = enterCount_;
    const int frame = currentFrame_;
    // Leaving spans first, so that a child replacing another at its depth finds the place free.
    for (std::size_t i = 0; i < ps.size(); ++i) {
        if (inSpan(ps[i], frame)) continue;
        if (!placed_[i].made && placed_[i].child.expired()) continue;
        dropChild(i);
        if (enterCount_ != entry) return;  // a removal listener moved the playhead
    }
    for (std::size_t i = 0; i < ps.size(); ++i) {
        if (!inSpan(ps[i], frame) || placed_[i].abandoned) continue;
        if (placed_[i].made) {
            auto child = placed_[i].child.lock();
            if (!child || child->parent() != this) {
                // Code removed or moved it: not put back while the playhead stays in the span.
                placed_[i].abandoned = true;
                placed_[i].child.reset();
                continue;
            }
            if (ps[i].keys.size() > 1) applyPlacement(*child, ps[i], frame);
            continue;
        }
        placeChild(i, deferBirths);
        if (enterCount_ != entry) return;  // the child's script or a listener moved the playhead
    }
}

}  // namespace rt
