/*
 * Turns a timeline's placements and frame actions into state on live display objects. For an
 * object without a playhead, buildStillFrame makes each frame-1 child, sets its transform, parents
 * it, links it as hit area or mask and finishes it, then runs the frame's actions on the object
 * itself. The other functions are the single steps of that path, and each takes what it needs as
 * arguments.
 */
#include "runtime/core/frame_builder.h"

#include "runtime/core/movie_clip.h"
#include "runtime/core/runtime.h"

namespace rt {

namespace {

// The transform at `frame`: linear between the keys around it.
PlacementKey keyAt(const std::vector<PlacementKey>& keys, int frame) {
    // Needs at least one key, which applyPlacement checks first. Frames before the first key hold
    // its values.
    if (frame <= keys.front().frame) return keys.front();
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const PlacementKey& a = keys[i];
        const PlacementKey& b = keys[i + 1];
        if (frame >= b.frame) continue;
        // Reached only when keys are out of frame order; it keeps the divisor below positive.
        if (b.frame <= a.frame) return a;
        // With keys at frames 1 and 5 and x going from 0 to 100, frame 3 gives t = 2/4 and x = 50.
        double t = double(frame - a.frame) / double(b.frame - a.frame);
        auto mix = [t](double u, double v) { return u + (v - u) * t; };
        // Fields not mixed below, such as visible, keep the earlier key's value until the next
        // key's frame.
        PlacementKey k = a;
        k.frame = frame;
        k.x = mix(a.x, b.x);
        k.y = mix(a.y, b.y);
        k.scaleX = mix(a.scaleX, b.scaleX);
        k.scaleY = mix(a.scaleY, b.scaleY);
        k.rotation = mix(a.rotation, b.rotation);
        k.alpha = mix(a.alpha, b.alpha);
        return k;
    }
    return keys.back();
}

}  // namespace

void applyPlacement(DisplayObject& o, const Placement& p, int frame) {
    if (p.keys.empty()) return;
    const PlacementKey k = keyAt(p.keys, frame);
    o.setX(k.x);
    o.setY(k.y);
    o.setScaleX(k.scaleX);
    o.setScaleY(k.scaleY);
    o.setRotation(k.rotation);
    o.setAlpha(k.alpha);
    o.setVisible(k.visible);
}

void attachPlacedChild(DisplayObjectContainer& owner, const Placement& p,
                       const std::shared_ptr<DisplayObject>& child) {
    if (p.isHitArea)
        if (auto* sprite = dynamic_cast<Sprite*>(&owner)) sprite->setHitArea(child);
    if (p.isMask) owner.setMask(child);
}

void finishPlacedChild(const std::shared_ptr<DisplayObject>& child, bool defer) {
    auto clip = std::dynamic_pointer_cast<MovieClip>(child);
    Runtime* r = Runtime::currentOrNull();
    // Anything but a clip is finished at once, even with defer set, as is a clip when no runtime
    // exists.
    if (clip && r && defer) {
        r->registerClip(clip.get());
        r->deferBirth(clip);
    } else {
        finishConstruction(child);
    }
}

void applyFrameAction(DisplayObject& o, FrameAction a) {
    switch (a) {
        case FrameAction::Stop:
        case FrameAction::Play:
            if (auto* clip = dynamic_cast<MovieClip*>(&o)) {
                if (a == FrameAction::Stop)
                    clip->stop();
                else
                    clip->play();
            }
            return;
        case FrameAction::InputOff:
            if (auto* io = dynamic_cast<InteractiveObject*>(&o)) io->setMouseEnabled(false);
            return;
        case FrameAction::ChildrenInputOff:
            if (auto* box = dynamic_cast<DisplayObjectContainer*>(&o)) box->setMouseChildren(false);
            return;
    }
}

void buildStillFrame(DisplayObject& o, const Timeline& t, SymbolFactory& factory) {
    if (auto* owner = dynamic_cast<DisplayObjectContainer*>(&o)) {
        for (const Placement& p : t.placements) {
            if (p.firstFrame != 1) continue;
            auto child = factory.instantiate(p.symbol, p.name);
            if (!child) continue;
            applyPlacement(*child, p, 1);
            owner->addChild(child);
            attachPlacedChild(*owner, p, child);
            Runtime* r = Runtime::currentOrNull();
            finishPlacedChild(child, r && r->inAdvancePhase());
        }
    }
    // With no playhead to move, the condition stays true and the whole action list runs, for
    // non-containers too.
    applyFrameActions(o, t, 1, [] { return true; });
}

}  // namespace rt
