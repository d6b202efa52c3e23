#pragma once
// Plays a Motion on one display object, one motion frame per runtime frame (a phase-1 frame
// client, see runtime.h).
//
// The values of each frame are applied relative to the object's transform when the player first
// played: x, y and rotation are added to it, the scales multiply it. Properties that no keyframe
// carries are left alone. play() shows frame 0 at once; each later frame shows the next one; the
// frame after the last one stops the player and reports the end (once per run). No looping.
// The target is held weakly: a destroyed target stops the player without an end report.
#include <functional>
#include <memory>

#include "runtime/core/runtime.h"
#include "runtime/tween/motion.h"

namespace rt {

class MotionPlayer final : public FrameClient {
  public:
    MotionPlayer(Motion motion, const std::shared_ptr<DisplayObject>& target);
    ~MotionPlayer() override;
    MotionPlayer(const MotionPlayer&) = delete;
    MotionPlayer& operator=(const MotionPlayer&) = delete;

    // Plays from frame 0 (again, from the same start transform, after an earlier run).
    void play();
    // Holds the current frame; resume() goes on from it. Both do nothing outside a run.
    void pause();
    void resume();
    // Ends the run where it is, without an end report.
    void stop();

    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    int currentFrame() const { return frame_; }
    const Motion& motion() const { return motion_; }

    // Called once when a run passes its last frame. The player may be destroyed inside it.
    void setOnEnd(std::function<void()> fn) { onEnd_ = std::move(fn); }

    void onFrame(double nowMs) override;

  private:
    enum class State { Idle, Playing, Paused };
    struct Base {
        double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0;
    };
    void show(int frame);

    Motion motion_;
    std::weak_ptr<DisplayObject> target_;
    Runtime* rt_;
    std::weak_ptr<Stage> stage_;  // tells whether rt_ is still the same, live runtime
    std::function<void()> onEnd_;
    State state_ = State::Idle;
    Base base_;
    bool hasBase_ = false;
    int frame_ = 0;
    std::uint64_t shownAt_ = 0;  // runtime frame count when the current frame was shown
};

}  // namespace rt
