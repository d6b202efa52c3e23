#pragma once
// The frame builder: how a timeline's child placements and data-level frame actions reach display
// objects. MovieClip uses it for each frame it enters (movie_clip.h has the rules); the class space
// for the only frame of a container without a playhead (a sprite symbol, or a program class that is
// no MovieClip), whose children are made once, at construction.
#include <memory>

#include "runtime/core/display.h"
#include "runtime/core/timeline.h"

namespace rt {

// Sets `o` where placement `p` has it at `frame` (linear between the keys around it); a placement
// without keys leaves it as it is.
void applyPlacement(DisplayObject& o, const Placement& p, int frame);

// A placed child just added to `owner` becomes the owner's hit area or mask when its placement
// says so.
void attachPlacedChild(DisplayObjectContainer& owner, const Placement& p,
                       const std::shared_ptr<DisplayObject>& child);

// Finishes a placed child (rule 2 of movie_clip.h): a clip's frame-1 script runs now, or with
// `defer` (made while the frame loop advances) in phase 3 of the frame.
void finishPlacedChild(const std::shared_ptr<DisplayObject>& child, bool defer);

// One data-level action: stop and play reach a clip, the input switches an interactive object
// and a container; an action the object cannot take does nothing.
void applyFrameAction(DisplayObject& o, FrameAction a);

// Applies the actions of `frame` to `o` in timeline order; stops early when `goOn()` turns false
// after one (the action moved the playhead).
template <class GoOn>
void applyFrameActions(DisplayObject& o, const Timeline& t, int frame, GoOn goOn) {
    for (const FrameActions& fa : t.frameActions) {
        if (fa.frame != frame) continue;
        for (FrameAction a : fa.actions) {
            applyFrameAction(o, a);
            if (!goOn()) return;
        }
    }
}

// Builds the only frame of `o`, an object without a playhead: for a container, frame 1's children
// (made by `factory`, unfinished, then placed, added in depth order and finished), then frame 1's
// actions.
void buildStillFrame(DisplayObject& o, const Timeline& t, SymbolFactory& factory);

}  // namespace rt
