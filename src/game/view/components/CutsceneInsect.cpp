/*
 * Loads a clip and then its motion document, and moves the clip through the document's motions in
 * a loop. init starts the first load, clipLoaded the second, and documentLoaded ends in Ready;
 * movement begins only when start is called. From there prepareNextMotion, play, motionEnded and
 * the restart timer lead back into start. _state decides which calls take effect, so a load result
 * or a press that comes in the wrong state is dropped. stop swaps the container for a bitmap,
 * which restore removes again and hide shrinks.
 */
#include "game/view/components/CutsceneInsect.h"

#include <cmath>

#include "game/com/zubri/utils/SnapShot.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameSoundEvent.h"
#include "game/model/GameModel.h"
#include "game/params/FPSParams.h"
#include "game/params/InteractiveParams.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/movie/loading.h"
#include "runtime/movie/movie_format.h"
#include "runtime/tween/motion_player.h"
#include "runtime/tween/tweens.h"

namespace tovina {

namespace {
// Gives null when the model has no loader context, so the loader is then built without a class
// space.
rt::ClassSpace* loaderSpace() {
    auto& model = GameModel::getInstance();
    return model.loaderContext ? model.loaderContext->classSpace : nullptr;
}
}  // namespace

CutsceneInsect::CutsceneInsect() : _bus(&GameDispatcher::getInstance()) {}

// Defined here because the header only forward-declares the loaders and the player, and their
// unique_ptr members need the full types to delete them.
CutsceneInsect::~CutsceneInsect() = default;

void CutsceneInsect::init(int index, const std::string& name,
                          const std::shared_ptr<rt::DisplayObjectContainer>& target,
                          std::optional<rt::Point> offset) {
    if (_state == State::Disposed) return;
    _index = index;
    // With the name "01_mucha" and an integer maximum of 30 this is "insekt_01_mucha_30"; the clip
    // and the ".xml" document share that base name in FOLDER.
    _insectName = "insekt_" + name + "_" + std::to_string(FPSParams::classState().max);
    _target = target;
    _offset = offset;
    if (!_clipLoader) _clipLoader = std::make_unique<rt::Loader>(loaderSpace());
    _clipLoader->onComplete = [this] { clipLoaded(); };
    _clipLoader->onError = [this](const std::string& error) { loadFailed("clip", error); };
    // Set before the load begins, because clipLoaded drops a result that arrives in any other
    // state.
    _state = State::Loading;
    _clipLoader->loadMovie(FOLDER + _insectName + "." + rt::kMovieExtension);
}

// Only traces. The state stays Loading, so start does nothing, onInitCompleted is not called, and
// hide goes straight to its callback.
void CutsceneInsect::loadFailed(const std::string& what, const std::string& error) {
    rt::trace("CutsceneInsect :: " + _insectName + ": " + what + " not loaded (" + error +
              "); the cutscene goes on without its insect");
}

void CutsceneInsect::clipLoaded() {
    // A hide or dispose during the load has moved the state on, and the late clip is ignored.
    if (_state != State::Loading) return;
    _insectClip = std::dynamic_pointer_cast<rt::MovieClip>(_clipLoader->content());
    if (!_insectClip) {
        loadFailed("clip", "its root is not a clip");
        return;
    }
    // The motion drives this container while the clip inside keeps its own start transform, so the
    // two do not overwrite each other.
    _container = rt::make<rt::Sprite>();
    _container->setName(CONTAINER_NAME);
    _container->addChild(_insectClip);
    _insectClip->gotoAndStop(1);
    if (!_documentLoader) _documentLoader = std::make_unique<rt::TextLoader>();
    _documentLoader->onComplete = [this](std::string text) { documentLoaded(text); };
    _documentLoader->onError = [this](const std::string& error) { loadFailed("motion document", error); };
    _documentLoader->load(FOLDER + _insectName + ".xml");
}

void CutsceneInsect::documentLoaded(const std::string& text) {
    if (_state != State::Loading) return;
    auto parsed = rt::parseMotionDocument(text);
    // An empty list is refused here because prepareNextMotion indexes the list without a check of
    // its own.
    if (!parsed || parsed.document->motions.empty()) {
        loadFailed("motion document", parsed ? "no motions" : parsed.error);
        return;
    }
    _motion = std::move(parsed.document);
    // One before the first motion: prepareNextMotion increments before it reads.
    _currentMotion = -1;
    _motionsCount = static_cast<int>(_motion->motions.size());
    _state = State::Ready;
    // Moved out and cleared before the call, so it runs once and may dispose of the insect without
    // destroying the function being run.
    auto callback = std::move(onInitCompleted);
    onInitCompleted = nullptr;
    if (callback) callback();
}

// Serves both the first run and the restart timer. Called during a motion, it cuts that motion
// short and goes on to the next one.
void CutsceneInsect::start() {
    switch (_state) {
        case State::Ready:
        case State::Moving:
        case State::Held:
        case State::Resting:
            break;
        default:
            return;  // loading, frozen, hiding or disposed
    }
    if (!_container || !_insectClip || !_motion) return;  // released after a run without a parent
    // A direct call during a rest would otherwise be followed by the timer's own start, which
    // would skip a motion.
    _restartTimer.cancel();
    if (_state == State::Held) endHoldListeners();
    prepareNextMotion();
    play(false);
}

void CutsceneInsect::prepareNextMotion() {
    // The end handler is taken off first, so stopping the old player cannot reach motionEnded and
    // arm a restart.
    if (_player) {
        _player->setOnEnd(nullptr);
        if (_player->isPlaying() || _player->isPaused()) _player->stop();
    }
    // Wraps round: with three motions the index runs 0, 1, 2 and then 0 again.
    if (++_currentMotion >= _motionsCount) _currentMotion = 0;
    const rt::Motion& motion = _motion->motions[std::size_t(_currentMotion)];
    const rt::MotionSource& source = motion.source;

    _startTransform = rt::Matrix{};
    if (source.matrix) {
        _startTransform.a = source.matrix->a;
        _startTransform.b = source.matrix->b;
        _startTransform.c = source.matrix->c;
        _startTransform.d = source.matrix->d;
        _startPosition = {source.matrix->tx, source.matrix->ty};
    } else {
        // Without a matrix the clip keeps the identity transform and the position is cut towards
        // zero: 12.9 becomes 12 and -3.7 becomes -3. A matrix position keeps its fraction.
        _startPosition = {std::trunc(source.x), std::trunc(source.y)};
    }

    rt::Point at = _startPosition;
    if (_offset) at = {at.x + _offset->x, at.y + _offset->y};
    // The container takes only the position, the clip only scale, rotation and skew. A source
    // matrix with a = 2, tx = 100, ty = 50 and an offset of (10, 20) puts the container at (110,
    // 70) and doubles the clip's width inside it.
    _container->setMatrix(rt::Matrix::translation(at.x, at.y));
    _insectClip->setMatrix(_startTransform);

    _player = std::make_unique<rt::MotionPlayer>(motion, _container);
    _player->setOnEnd([this] { motionEnded(); });
}

void CutsceneInsect::play(bool resume) {
    if (!_player || !_container) return;
    auto target = _target.lock();
    if (target && _container->parent() != target.get()) target->addChild(_container);
    if (resume)
        _player->resume();
    else
        _player->play();
    _state = State::Moving;
    // The listener stays through the rests between motions; stop drops it, so the first play after
    // a freeze makes it again.
    if (!_onPress)
        _onPress =
            _container->listen(InteractiveParams::classState().DOWN, [this](rt::Event& e) { onPress(e); });
}

// Takes the insect off the picture for the rest and arms the next start. If the target no longer
// exists there is nowhere to show it, so the container and the clip loader are given up and the
// loop ends.
void CutsceneInsect::motionEnded() {
    if (_state != State::Moving) return;
    if (auto target = _target.lock()) {
        if (_container->parent() == target.get()) target->removeChild(_container);
        _state = State::Resting;
        armRestart();
    } else {
        releaseContainer();
        releaseClipLoader();
        _state = State::Ready;
    }
}

void CutsceneInsect::armRestart() {
    _restartTimer.start(RESTART_DELAY, [this] { start(); });
}

void CutsceneInsect::onPress(rt::Event& e) {
    e.stopPropagation();  // no sparkle under the insect
    if (_state != State::Moving) return;
    _state = State::Held;
    _player->pause();
    _insectClip->gotoAndStop(2);
    const auto& names = InteractiveParams::classState();
    // One handler serves all the ways a hold can end, and rolling off the insect counts as a
    // release. Without a stage only the roll-out is left.
    auto release = [this](rt::Event&) { onRelease(); };
    if (auto* stage = _container->stage()) {
        _hold.add(stage->listen(names.UP, release));
        // Seen first, even when the object under the pointer keeps its release to itself.
        _hold.add(stage->listen(names.UP, release, {.useCapture = true}));
    }
    _hold.add(_container->listen(names.ROLL_OUT, release));
    sendSound(GameSoundEvent::PLAY_SOUND);
}

void CutsceneInsect::onRelease() {
    // One release can reach several of the hold's listeners; the first sets Moving, and the rest
    // stop here, so the sound is stopped once.
    if (_state != State::Held) return;
    _state = State::Moving;
    _player->resume();
    _insectClip->gotoAndStop(1);
    endHoldListeners();
    sendSound(GameSoundEvent::STOP_SOUND);
}

void CutsceneInsect::endHoldListeners() { _hold.clear(); }

void CutsceneInsect::sendSound(const char* type) {
    GameSoundEvent event(type, soundName(), SOUND_GROUP);
    _bus->dispatchEvent(event);
}

// False before the first motion, during a rest and while frozen, when the container is off the
// picture.
bool CutsceneInsect::onTarget() const {
    auto target = _target.lock();
    return target && _container && _container->parent() == target.get();
}

void CutsceneInsect::stop() {
    if (_state == State::Resting) {
        // Nothing on the picture: the restart waits for the restore.
        _restartTimer.cancel();
        sendSound(GameSoundEvent::STOP_SOUND);
        _frozenFrom = State::Resting;
        _state = State::Frozen;
        return;
    }
    if (_state != State::Moving && _state != State::Held) return;  // no motion yet, or frozen already
    _restartTimer.cancel();
    sendSound(GameSoundEvent::STOP_SOUND);
    // A hold ends here, so the bitmap shows frame 1 and the restore resumes as Moving, with no
    // release left to wait for.
    if (_state == State::Held) {
        endHoldListeners();
        _insectClip->gotoAndStop(1);
    }
    _player->pause();
    _onPress.reset();
    _insectClip->stop();
    _frozenFrom = State::Moving;
    _state = State::Frozen;

    auto target = _target.lock();
    if (!target || _container->parent() != target.get()) return;
    // The matrix shifts the drawing so that the bounds start at the bitmap's origin. With bounds
    // at (100, 50) and the container at (120, 70), its origin is drawn at (20, 20), and the bitmap
    // placed at (100, 50) shows it where it was.
    const rt::Rect bounds = _container->getBounds(target.get());
    const rt::Matrix m = _container->matrix().then(rt::Matrix::translation(-bounds.x, -bounds.y));
    _snapshot = rt::make<SnapShot>(*_container, bounds.width, bounds.height, "medium", true, m);
    _snapshot->setX(bounds.x);
    _snapshot->setY(bounds.y);
    target->addChild(_snapshot);
    target->removeChild(_container);
}

void CutsceneInsect::restore() {
    if (_state != State::Frozen) return;
    if (_snapshot) {
        if (auto* parent = _snapshot->parent()) parent->removeChild(_snapshot.get());
        _snapshot->dispose();
        _snapshot.reset();
    }
    // A rest starts over with the full RESTART_DELAY, not with what was left of it.
    if (_frozenFrom == State::Resting) {
        _state = State::Resting;
        armRestart();
        return;
    }
    play(true);
}

// A second call is ignored, and the callback passed with it is not called.
void CutsceneInsect::hide(std::function<void()> onFinish) {
    if (_state == State::Hiding || _state == State::Disposed) {
        rt::trace("CutsceneInsect.hide :: ignored, the insect is hiding already");
        return;
    }
    _onFinish = std::move(onFinish);
    _restartTimer.cancel();
    // stop must come before the state changes, as it acts only on a moving, held or resting
    // insect. It leaves the bitmap that is shrunk below; an insect already frozen has one.
    if (onTarget()) stop();
    _state = State::Hiding;
    auto target = _target.lock();
    if (_snapshot && target && _snapshot->parent() == target.get()) {
        const double w = _snapshot->width(), h = _snapshot->height();
        rt::TweenOptions options;
        options.ease = rt::Ease::QuadOut;
        options.onComplete = [this] { hideCompleteHandler(); };
        // Moving by half the size while scaling to 0 keeps the centre still: a bitmap 40 wide at x
        // = 100 is 20 wide at x = 110 halfway, centred on 120 throughout.
        rt::Tweens::instance().to(_subs, _snapshot, HIDE_TIME,
                                  {{rt::Prop::X, _snapshot->x() + w * 0.5},
                                   {rt::Prop::Y, _snapshot->y() + h * 0.5},
                                   {rt::Prop::ScaleX, 0},
                                   {rt::Prop::ScaleY, 0}},
                                  options);
        return;
    }
    hideCompleteHandler();
}

void CutsceneInsect::hideCompleteHandler() {
    if (_snapshot) rt::Tweens::instance().killTweensOf(_snapshot.get());
    auto callback = std::move(_onFinish);
    _onFinish = nullptr;
    // The callback may dispose of the insect and drop it.
    auto self = weak_from_this().lock();
    if (callback) callback();
}

void CutsceneInsect::releaseContainer() {
    if (!_container) return;
    endHoldListeners();
    if (auto* parent = _container->parent()) parent->removeChild(_container.get());
    _onPress.reset();
    _container->removeChildren();
    _container.reset();
}

// The handlers are cleared before the unload, so the loader cannot call back into the insect while
// it is being released.
void CutsceneInsect::releaseClipLoader() {
    if (!_clipLoader) return;
    _clipLoader->onComplete = nullptr;
    _clipLoader->onError = nullptr;
    _clipLoader->unloadAndStop();
    _clipLoader.reset();
}

// May be called repeatedly. The timer and the shrink go first, since both hold callbacks into this
// object.
void CutsceneInsect::dispose() {
    if (_state == State::Disposed) return;
    _restartTimer.cancel();
    _subs.clear();
    if (_snapshot) {
        if (auto* parent = _snapshot->parent()) parent->removeChild(_snapshot.get());
        _snapshot->dispose();
        _snapshot.reset();
    }
    releaseContainer();
    releaseClipLoader();
    _target.reset();
    _insectClip.reset();
    if (_player) {
        _player->stop();
        _player.reset();
    }
    if (_documentLoader) {
        _documentLoader->onComplete = nullptr;
        _documentLoader->onError = nullptr;
        _documentLoader->cancel();
        _documentLoader.reset();
    }
    _motion.reset();
    _motionsCount = 0;
    onInitCompleted = nullptr;
    _state = State::Disposed;
}

}  // namespace tovina
