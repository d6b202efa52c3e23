#pragma once
// Timeline clips. The children and data-level actions of each frame they enter come from the one
// frame builder (frame_builder.h).
//
// Rules (each has a test):
// 1. A frame script runs each time the playhead enters its frame: by playing on, by a go-to, or by
//    wrapping from the last frame to frame 1. A go-to to the frame already shown runs nothing
//    (it only changes playing/stopped). A go-to inside a frame script runs the target frame's
//    script nested, before it returns. A script on a frame beyond totalFrames never runs. A go-to
//    to an unknown label is a no-op. Frame numbers outside [1, totalFrames] are clamped.
// 2. A new clip stands on frame 1 and frame 1's script runs exactly once for it: for a
//    timeline-placed child after it has been constructed, named, transformed and added (with its
//    stage notice), also for the children of a placed child, whose scripts wait until that child
//    has been added and run before its own; for a clip made by code at the end of rt::make, before
//    the caller adds or plays it. (Scripts are added by the derived constructor, so frame 1's
//    script runs after it.)
// 3. The instance name is known inside the constructor; frame-1 children exist before the derived
//    constructor body runs. After a go-to from code the new frame's children exist when the call
//    returns; a frame's children exist before that frame's scripts run.
// 4. A child placed on some frames only is destroyed when the playhead leaves them and made afresh,
//    with fresh state, when it comes back. A child that code removed or moved elsewhere is not put
//    back while the playhead stays inside its span.
// 5. Every live playing clip advances once per frame, on the display or not (runtime.h).
// 6. A playing clip with a single frame does not re-enter it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/display.h"
#include "runtime/core/timeline.h"

namespace rt {

class Runtime;

class MovieClip : public Sprite {
  public:
    // Takes the pending timeline of the construction context (runtime.h), or `timeline` when given
    // (code-made clips and tests). Without either the clip has one empty frame.
    MovieClip();
    explicit MovieClip(std::shared_ptr<const Timeline> timeline);
    ~MovieClip() override;

    DisplayKind kind() const override { return DisplayKind::MovieClip; }

    int currentFrame() const { return currentFrame_; }
    int totalFrames() const { return timeline_->totalFrames; }
    const std::vector<FrameLabel>& currentLabels() const { return timeline_->labels; }
    std::string currentLabel() const;       // last label at or before the playhead ("" if none)
    std::string currentFrameLabel() const;  // first label exactly at the playhead ("" if none)
    bool isPlaying() const { return playing_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }
    const std::shared_ptr<const Timeline>& timeline() const { return timeline_; }
    int frameOfLabel(const std::string& label) const;  // first in timeline order; 0 if none

    virtual void play();
    virtual void stop();
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    void nextFrame();
    void prevFrame();

    // One script per frame; adding again replaces it; nullptr removes it.
    void addFrameScript(int frame, std::function<void()> script);
    bool hasFrameScript(int frame) const;

    // Runs frame 1's script once (rt::make and the factory call it), after those of the frame-1
    // children that were built with it as a placed child. Further calls do nothing.
    void runBirthScript();

    // Runtime internals: phase 2 and 3 of the frame loop.
    bool advanceForFrame();  // moves the playhead if playing; true when a frame was entered
    void runEnteredFrame();  // runs the current frame's actions and script

  protected:
    // Called when the playhead entered `frame` before its script runs; overridable hook.
    virtual void onFrameEntered(int /*frame*/) {}

  private:
    void enterFrame(int frame, bool runNow);
    void gotoFrame(int frame, bool play);
    void syncChildren(bool deferBirths);
    void placeChild(std::size_t index, bool deferBirth);
    void dropChild(std::size_t index);
    bool isTimelineChild(const DisplayObject& c) const;
    int timelineSlot(std::size_t placement, const DisplayObject& child);
    int lastFrame() const;  // totalFrames, at least 1
    std::shared_ptr<const Timeline> timeline_;
    SymbolFactory* factory_ = nullptr;  // builds timeline children (from the construction context)
    int currentFrame_ = 1;
    bool playing_ = true;
    bool enabled_ = true;
    bool birthDone_ = false;
    const bool placedChild_;     // made by a timeline for one of its placements
    bool constructing_ = false;  // in the constructor's build of frame 1
    std::vector<std::weak_ptr<MovieClip>> pendingBirths_;
    std::uint64_t enterCount_ = 0;  // bumped on every frame entry (stale phase-3 work is skipped)
    struct Script {
        int frame;
        std::function<void()> fn;
    };
    SmallVector<Script, 1> scripts_;  // by frame
    const Script* scriptAt(int frame) const;
    struct Placed {
        std::weak_ptr<DisplayObject> child;
        bool made = false;       // made during the current stay in its span
        bool abandoned = false;  // removed by code while in span
    };
    SmallVector<Placed, 1> placed_;  // per placement
    // The child order version at which the timeline children were last seen in depth order.
    std::uint64_t depthOrderAt_ = ~std::uint64_t(0);
    std::uint64_t registryIndex_ = 0;
    Runtime* registeredIn_ = nullptr;
    friend class Runtime;
};

}  // namespace rt
