/*
 * Drives one display object through a motion by registering as a frame client of the current
 * runtime. play() records the object's transform once and shows frame 0; onFrame() then advances
 * one motion frame at a time, and show() writes each frame relative to that recorded base.
 */
#include "runtime/tween/motion_player.h"

namespace rt {

MotionPlayer::MotionPlayer(Motion motion, const std::shared_ptr<DisplayObject>& target)
    : motion_(std::move(motion)), target_(target), rt_(&Runtime::current()), stage_(rt_->stagePtr()) {
    if (motion_.duration < 1) motion_.duration = 1;
    rt_->addFrameClient(this);
}

MotionPlayer::~MotionPlayer() {
    // Unregisters only if the runtime is still the one joined at construction. The address alone
    // could match a later runtime, so the stage is compared as well.
    if (Runtime::currentOrNull() == rt_ && !stage_.expired() && stage_.lock() == rt_->stagePtr())
        rt_->removeFrameClient(this);
}

void MotionPlayer::play() {
    auto t = target_.lock();
    if (!t) {
        state_ = State::Idle;
        return;
    }
    // Captured on the first run only; reading it again after a run would add the offsets on top of
    // the already moved object.
    if (!hasBase_) {
        base_ = {t->x(), t->y(), t->scaleX(), t->scaleY(), t->rotation()};
        hasBase_ = true;
    }
    state_ = State::Playing;
    show(0);
}

void MotionPlayer::pause() {
    if (state_ == State::Playing) state_ = State::Paused;
}

void MotionPlayer::resume() {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    // A pause and resume within one frame does not cost a frame, nor does it gain one.
}

void MotionPlayer::stop() { state_ = State::Idle; }

void MotionPlayer::show(int frame) {
    frame_ = frame;
    shownAt_ = rt_->frameCount();
    auto t = target_.lock();
    if (!t) return;
    MotionFrame f = motion_.frameAt(frame);
    if (f.x) t->setX(base_.x + *f.x);
    if (f.y) t->setY(base_.y + *f.y);
    if (f.scaleX) t->setScaleX(base_.scaleX * *f.scaleX);
    if (f.scaleY) t->setScaleY(base_.scaleY * *f.scaleY);
    if (f.rotation) t->setRotation(base_.rotation + *f.rotation);
}

void MotionPlayer::onFrame(double) {
    if (state_ != State::Playing) return;
    if (target_.expired()) {
        state_ = State::Idle;
        return;
    }
    // Without this check, a play() made earlier in the same runtime frame would skip straight past
    // motion frame 0.
    if (rt_->frameCount() == shownAt_) return;  // this frame already shows a motion frame
    if (frame_ + 1 < motion_.duration) {
        show(frame_ + 1);
        return;
    }
    state_ = State::Idle;
    shownAt_ = rt_->frameCount();
    // Last: the callback may destroy this player.
    if (onEnd_) {
        // Run from a local copy, because destroying the player inside the callback also destroys
        // onEnd_. State is already Idle, so the callback may also call play().
        auto fn = onEnd_;
        fn();
    }
}

}  // namespace rt
