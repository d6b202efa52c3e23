#pragma once
// The segment clip: a timeline of segments, each starting at a label built from the language
// prefix, the running frame rate and the sound variant ("fps30", "en_fps60_2", ...). The default
// segment is the resting place; `playFrame` plays the segment of `frameID`; the frame script at a
// segment's end calls `repeat`, which loops the segment or returns the clip to rest.
//
// While on the display the clip follows "fps" and "langChanged" on the bus. Its subscriptions never
// keep it alive and end when it leaves the display or is destroyed. After `destroy` the clip's
// frame scripts and frame-script operations do nothing.
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/movie_clip.h"
#include "runtime/core/subscription.h"
#include "runtime/core/timeline.h"

namespace tovina {

class GameDispatcher;

class MultiFPSMovieClip : public rt::MovieClip {
  public:
    MultiFPSMovieClip();
    ~MultiFPSMovieClip() override;

    // Joining the display plays the default segment (true) or rests there (false); `repeat` loops
    // while it is true.
    bool autoplay = true;
    // The default segment was wanted before the frame rate was configured: joining the display
    // takes the rate from the stage (only while it is still unknown).
    bool takeFpsFromStage = false;
    // With `autoplay` off, `repeat` rewinds to a segment label (true) or stops where it stands.
    bool rewindOnRepeat = true;
    // From `playFrame` (or an autoplay start) until the segment ends in a rest or `stopPlaying`.
    bool playing = false;

    // Plays the segment of `frameID`; false when already playing or `frameID` is -1.
    virtual bool playFrame();
    // Rests at the start of the current segment (the default one when there is none).
    virtual void stopPlaying();
    // Ends every subscription and drops the labels; the clip is neither moved nor stopped.
    virtual void destroy();
    bool destroyed() const { return destroyed_; }

    // Read access for owners and tests.
    const std::optional<rt::FrameLabel>& defaultSegment() const { return defaultFrame; }
    const std::optional<rt::FrameLabel>& currentSegment() const { return frame; }
    int soundVariant() const { return frameID; }

  protected:
    virtual void onAddedToStage(rt::Event& e);
    // Frame-script vocabulary: `s "name"`, a fire-and-forget sound request.
    virtual void s(const std::string& name, const std::string& group = "default");
    // Recomputes the default segment; also the handler of "fps" and "langChanged".
    virtual void setDefaultFrame(rt::Event* e = nullptr);
    // "" for Polish, otherwise the locale and "_".
    virtual std::string getFramePrefix() const;
    virtual void onRemovedFromStage(rt::Event& e);
    // Frame-script vocabulary: the end of a segment.
    virtual void repeat();

    // Frame-script vocabulary: input off, children input off.
    void inputOff() { setMouseEnabled(false); }
    void childrenInputOff() { setMouseChildren(false); }

    std::vector<rt::FrameLabel> labels;
    std::vector<std::string> labelsNames;
    int labelsCount = 0;
    std::optional<rt::FrameLabel> startFrame;
    std::optional<rt::FrameLabel> defaultFrame;
    std::optional<rt::FrameLabel> frame;
    // The sound variant whose segment `playFrame` plays; -1: the sound merely continues.
    int frameID = 0;
    bool backAlwaysToDefault = false;

    int defaultFrameNumber() const { return defaultFrame ? defaultFrame->frame : 1; }
    int currentFrameNumber() const { return frame ? frame->frame : defaultFrameNumber(); }

  private:
    void waitToJoin(bool on);
    void waitToLeave(bool on);
    void subscribe(bool on);
    const rt::FrameLabel* findLabel(const std::string& name) const;

    bool destroyed_ = false;
    rt::Subscription onJoin_, onLeave_;
    rt::Subscriptions bus_;  // frame-rate and language changes, while on the stage
};

}  // namespace tovina
