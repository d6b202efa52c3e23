/*
 * Plays the intro movie in two parts, with a library still on display while the movie loads.
 * `show` may come before or after the load ends; an early call is remembered in `_show` and
 * honoured later. The movie runs to the hold frame and sends INTRO_STOPPED, then waits for `play`,
 * which carries it to its last frame and INTRO_FINISHED. A failed load goes through the same two
 * events without a picture, so the owner can drive both cases alike.
 */
#include "game/view/components/ZubriIntro.h"

#include "game/control/FrameController.h"
#include "game/control/sound/SoundController.h"
#include "game/events/GameEvent.h"
#include "game/model/GameModel.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/loading.h"
#include "runtime/movie/movie_format.h"

namespace tovina {

ZubriIntro::ZubriIntro(GameModel& model) : _model(&model) {
    rt::MovieClip::stop();
    if (auto* space = rt::ClassSpace::current()) _introClip = space->instantiate(SPLASH_CLASS);
    if (_introClip)
        addChild(_introClip);
    else
        rt::trace("ZubriIntro :: no still (" + std::string(SPLASH_CLASS) + ")");

    _swfLoader =
        std::make_unique<rt::Loader>(model.loaderContext ? model.loaderContext->classSpace : nullptr);
    _swfLoader->onComplete = [this] { introLoadComplete(); };
    _swfLoader->onError = [this](const std::string& error) { introLoadFailed(error); };
    _swfLoader->loadMovie(std::string(MOVIE_PATH) + "." + rt::kMovieExtension);
}

ZubriIntro::~ZubriIntro() = default;

void ZubriIntro::introLoadComplete() {
    if (!_swfLoader) return;  // destroyed
    _intro = std::dynamic_pointer_cast<rt::MovieClip>(_swfLoader->content());
    if (!_intro) {
        introLoadFailed("its root is not a clip");
        return;
    }
    _intro->gotoAndStop(1);
    addChild(_intro);
    // The still goes one frame after the movie is added above it, so the display isn't left empty
    // in between. Held in `_subs`, the call is dropped by `destroy`.
    FrameController::getInstance().nextFrame(_subs, [this] { removeBG(); });
}

void ZubriIntro::introLoadFailed(const std::string& error) {
    if (_failed) return;
    _failed = true;
    rt::trace("ZubriIntro :: the intro movie was not loaded (" + error + "); the start goes on without it");
    // If `show` has not been called yet, nothing is sent here; `show` sees `_failed` and queues
    // the same step itself.
    if (_show) FrameController::getInstance().nextFrame(_subs, [this] { skipStop(); });
}

void ZubriIntro::removeBG() {
    if (_introClip) {
        if (_introClip->parent() == this) removeChild(_introClip);
        if (auto* clip = dynamic_cast<rt::MovieClip*>(_introClip.get())) clip->stop();
        _introClip.reset();
    }
    if (_show) showIntro();
}

void ZubriIntro::show() {
    if (destroyed()) return;
    if (auto& sounds = _model->soundController) {
        if (auto element = sounds->loadSound(SOUND, false, SoundController::DEFAULT)) {
            element->onLoadComplete =
                _subs.bind([this](const std::shared_ptr<SoundVO>& vo) { soundLoadCompleted(vo); });
        }
    }
    if (_intro)
        showIntro();
    else if (_failed)
        FrameController::getInstance().nextFrame(_subs, [this] { skipStop(); });
    else
        _show = true;
}

void ZubriIntro::showIntro() {
    // Both `show` and `removeBG` can lead here for one movie; `_started` lets only the first start
    // it.
    if (_started || !_intro) return;
    _started = true;
    _intro->play();
    watch(true);
}

void ZubriIntro::play() {
    if (destroyed() || _finished) return;
    auto self = shared_from_this();  // a listener may drop the intro
    if (_intro) {
        watch(true);
        // After a failed load there is no second part to play, so the call goes straight to the
        // finish, but only once INTRO_STOPPED has been sent.
        _intro->play();
    } else if (_failed && _stopped) {
        finish();
    }
}

void ZubriIntro::watch(bool on) {
    if (!on)
        _frameWatch.reset();
    else if (!_frameWatch)
        _frameWatch = listen(rt::Event::ENTER_FRAME, [this](rt::Event&) { onFrame(); });
}

void ZubriIntro::onFrame() {
    if (!_frameWatch || !_intro) return;
    auto self = shared_from_this();  // a listener may drop the intro
    const int frame = _intro->currentFrame();
    if (frame == SOUND_FRAME && !_soundPlayed) {
        _soundPlayed = true;
        if (auto& sounds = _model->soundController) sounds->playSound(SOUND, true, SoundController::DEFAULT);
    }
    // `_stopped` makes the hold happen once. If the hold frame is also the last frame, the first
    // visit stops there and a later one, after `play`, falls to the branch below and finishes.
    if (frame == STOP_FRAME && !_stopped) {
        stopStep();
    } else if (frame == _intro->totalFrames()) {
        if (_stopped)
            finish();
        else
            stopStep();  // a movie shorter than the hold frame still holds once
    }
}

void ZubriIntro::stopStep() {
    if (_intro) _intro->stop();
    // The watch goes off and `_stopped` is set before the event, because a listener may call
    // `play` at once; switching the watch off afterwards would undo that call and the end would go
    // unnoticed.
    watch(false);
    _stopped = true;
    GameEvent event(GameEvent::INTRO_STOPPED);
    dispatchEvent(event);
}

void ZubriIntro::skipStop() {
    if (_stopped) return;
    auto self = shared_from_this();
    _stopped = true;
    GameEvent event(GameEvent::INTRO_STOPPED);
    dispatchEvent(event);
}

void ZubriIntro::finish() {
    watch(false);
    // Set before the event, so a `play` from a listener returns without restarting the movie.
    _finished = true;
    if (_intro) _intro->stop();
    GameEvent event(GameEvent::INTRO_FINISHED);
    dispatchEvent(event);
}

void ZubriIntro::soundLoadCompleted(const std::shared_ptr<SoundVO>&) {
    auto& sounds = _model->soundController;
    if (!sounds) return;
    // Started and stopped at once; the playing that lasts begins in `onFrame` at the sound frame.
    sounds->playSound(SOUND, false, SoundController::DEFAULT);
    sounds->stopSound(SOUND, SoundController::DEFAULT);
}

void ZubriIntro::destroy() {
    if (destroyed()) return;
    watch(false);
    _subs.clear();
    if (_intro) {
        if (_intro->parent() == this) removeChild(_intro);
        _intro->stop();
        _intro.reset();
    }
    // Also drops a load still under way, so that it never lands on a destroyed intro.
    _swfLoader->unloadAndStop();
    _swfLoader.reset();
}

}  // namespace tovina
