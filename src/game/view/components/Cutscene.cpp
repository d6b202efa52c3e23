/*
 * Runs a picture interlude that slides in from one side, shows an insect with music and narration,
 * and is finally pulled away by a pair of hands. One state value leads from Opening through
 * SlidingIn, Shown, Leaving, Gripped and SlidingOut to Hidden, and late callbacks test it before
 * acting. A caller goes through init(), then hide() after the ready notice, tweenOut() after the
 * waiting notice, and dispose() to release the parts. Tweens, deferred frames and insect callbacks
 * are tied to _run, so clearing it drops what is pending. freeze() and restore() pause the
 * parallax and the insect along the way.
 */
#include "game/view/components/Cutscene.h"

#include <cmath>

#include "game/control/AccController.h"
#include "game/control/FrameController.h"
#include "game/control/sound/LectorController.h"
#include "game/control/sound/SoundController.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/events/GameSoundEvent.h"
#include "game/model/GameModel.h"
#include "game/model/ScreenSize.h"
#include "game/params/InteractiveParams.h"
#include "game/params/UpdateParams.h"
#include "game/utils/DeviceDetectUtils.h"
#include "game/view/components/CutsceneInsect.h"
#include "game/view/components/LectorClipCore.h"
#include "game/view/components/TheCutsceneBlink.h"
#include "game/vobjects/AccelerometerVO.h"
#include "game/vobjects/ConfigVO.h"
#include "game/vobjects/CutsceneVO.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/loading.h"
#include "runtime/tween/tweens.h"

namespace tovina {

// The record index picks the entry by position, so record 0 gets "01_mucha" and record 20 gets
// "21_salamandra". Keep the order in step with the cutscene records, and the length equal to
// INSECTS_COUNT, because a short list would end in null pointers.
const char* const Cutscene::INSECTS_NAMES[Cutscene::INSECTS_COUNT] = {
    "01_mucha",    "02_mucha2",    "03_patyczak", "04_cma",    "05_zuk",   "06_slimak",     "07_motyl",
    "08_mrowka",   "09_gasienica", "10_zaba",     "11_mucha3", "12_pajak", "13_modliszka",  "14_wij",
    "15_skorpion", "16_ryjek",     "17_wazka",    "18_komar",  "19_osa",   "20_chrabaszcz", "21_salamandra"};

namespace {

rt::ClassSpace* loaderSpace(const GameModel& model) {
    return model.loaderContext ? model.loaderContext->classSpace : nullptr;
}

int halfOf(double size) { return static_cast<int>(size) >> 1; }
}  // namespace

Cutscene::Cutscene(GameDispatcher& bus) : _bus(&bus), _model(&GameModel::getInstance()) {
    accelerometerVO = std::make_shared<AccelerometerVO>();
    accelerometerVO->shiftMax = {45, 0};
    accelerometerVO->point = {0, 0};
}

Cutscene::~Cutscene() = default;

// ---- opening -----------------------------------------------------------------------------------

void Cutscene::init(int dir) {
    // A cutscene can be used again after dispose(). One that is still in progress is emptied here
    // first, so its old children and loaders don't mix with the new ones.
    if (_state != State::New && _state != State::Disposed) {
        rt::trace("Cutscene.init :: the cutscene was still open; emptied first");
        dispose();
    }
    _run.clear();
    const auto& config = _model->config;
    _recordIndex = config ? config->screenIndex() : 0;
    // Going back shows the cutscene before the current screen: at screen index 5, NEXT takes
    // record 5 and PREV takes record 4. At index 0, PREV gives -1, which the range check below
    // turns into an empty cutscene.
    if (dir == PREV) --_recordIndex;
    _vo.reset();
    if (config && _recordIndex >= 0 && _recordIndex < int(config->screens.size()) &&
        config->screens[std::size_t(_recordIndex)])
        _vo = config->screens[std::size_t(_recordIndex)]->cutscene;
    if (!_vo) {
        rt::trace("Cutscene.init :: no cutscene record at " + std::to_string(_recordIndex) +
                  "; an empty cutscene is shown");
        // An empty record stands in, so the later steps can read _vo without a null check and the
        // sequence still runs to its end.
        _vo = std::make_shared<CutsceneVO>();
    }

    _run.add(_bus->listen(GameEvent::LANGUAGE_CHANGED, [this](rt::Event&) { langChanged(); }));
    direction = dir;
    _state = State::Opening;

    // Starts one full width off the stage, to the right for NEXT and to the left otherwise;
    // tweenIn() then brings x to 0.
    setX(direction == NEXT ? ScreenSize::scaledWidth() : -ScreenSize::scaledWidth());

    if (auto* space = rt::ClassSpace::current()) _curtain = space->instantiate(CURTAIN_CLASS);
    if (_curtain) {
        _curtain->setY(0);
        _curtain->setX(ScreenSize::center().x - halfOf(_curtain->width()));
        addChild(_curtain);
    } else {
        rt::trace("Cutscene.init :: no curtain (" + std::string(CURTAIN_CLASS) + ")");
    }

    if (_pictureLoader) {
        _pictureLoader->unloadAndStop();
        _pictureLoader.reset();
    }
    const std::string url = _vo->imageURL();
    // A missing picture doesn't block the opening: pictureFailed() still queues the slide, so the
    // ready notice isn't lost for lack of an image.
    if (url.empty()) {
        pictureFailed("the record names no picture");
    } else {
        _pictureLoader = std::make_unique<rt::Loader>(loaderSpace(*_model));
        _pictureLoader->onComplete = [this] { pictureLoaded(); };
        _pictureLoader->onError = [this](const std::string& error) { pictureFailed(error); };
        _pictureLoader->loadImage(url);
    }

    if (!_vo->lectorName.empty()) {
        // A narrator clip still held is reused; otherwise the lector controller supplies one.
        // Either way it is set up again for this record's narrator name.
        if (!_lectorClip && _model->lectorController)
            _lectorClip = _model->lectorController->getLectorClip(LectorController::CUTSCENE);
        if (_lectorClip) {
            _lectorClip->setX(ScreenSize::position().x);
            addChild(_lectorClip);
            _model->lectorController->initLectorClip(_lectorClip, _vo->lectorName);
        }
    } else {
        removeLectorClip();
    }
}

void Cutscene::pictureLoaded() {
    // A load may end after the cutscene was disposed or moved on; the result is then ignored.
    if (_state != State::Opening || !_pictureLoader) return;
    _picture = _pictureLoader->content();
    if (!_picture) {
        pictureFailed("no content");
        return;
    }
    const rt::Point c = ScreenSize::center();
    // Centres the picture, then lifts it by PICTURE_RAISE. With a centre x of 512 and a width of
    // 1101, x becomes 512 - 550 = -38, so a picture wider than the stage overhangs both sides.
    _picture->setX(c.x - halfOf(_picture->width()));
    _picture->setY(c.y - halfOf(_picture->height()) - PICTURE_RAISE);
    _picture->setName(PICTURE_NAME);
    // Index 0 puts the picture beneath the curtain and the narrator clip, which init() added
    // before the load finished.
    addChildAt(_picture, 0);
    _perspective = std::make_unique<PerspectiveObject>();
    _perspective->init(_picture, 1);
    // The slide is put off to the next frame through _run, so a dispose() in between cancels it.
    FrameController::getInstance().nextFrame(_run, [this] { tweenIn(); });
}

void Cutscene::pictureFailed(const std::string& error) {
    if (_state != State::Opening) return;
    rt::trace("Cutscene :: picture of cutscene " + std::to_string(_recordIndex) + " not loaded (" + error +
              "); it slides in without it");
    FrameController::getInstance().nextFrame(_run, [this] { tweenIn(); });
}

void Cutscene::tweenIn() {
    if (_state != State::Opening) return;
    _state = State::SlidingIn;
    if (!_frozen) registerParallax(true);
    rt::TweenOptions options;
    options.ease = rt::Ease::QuadOut;
    options.onComplete = [this] { tweenInComplete(); };
    rt::Tweens::instance().to(_run, shared_from_this(), SLIDE_TIME, {{rt::Prop::X, 0}}, options);
}

void Cutscene::tweenInComplete() {
    if (_state != State::SlidingIn) return;
    _state = State::Shown;
    auto self = std::static_pointer_cast<Cutscene>(shared_from_this());
    if (!_insect) {
        // Records beyond the name table get no insect; hide() handles that case by going straight
        // to the hands.
        if (_recordIndex >= 0 && _recordIndex < INSECTS_COUNT) {
            _insect = std::make_shared<CutsceneInsect>();
            // The insect reports when its setup is done, which may happen during a freeze. The
            // start is then only noted, and restore() carries it out.
            _insect->onInitCompleted = _run.bind([this] {
                if (!_insect) return;
                if (_frozen)
                    _insectStartPending = true;  // started by the restore
                else
                    _insect->start();
            });
            // Passes the curtain's position when there is a curtain; without one the offset stays
            // empty.
            std::optional<rt::Point> offset;
            if (_curtain) offset = rt::Point{_curtain->x(), _curtain->y()};
            _insect->init(_recordIndex, INSECTS_NAMES[_recordIndex], self, offset);
        } else {
            rt::trace("Cutscene :: no insect for cutscene " + std::to_string(_recordIndex));
        }
    }
    rt::Tweens::instance().killTweensOf(this);

    // Listeners run inside the notice and may call hide(), dispose() or even init() again. The
    // guard shows whether this run was cleared, and the state shows whether it moved on; in both
    // cases music, narration and press handling must not start.
    const auto run = _run.guard();
    dispatchNotice(GameEvent::CUTSCENE_READY);
    if (run.expired() || _state != State::Shown) return;  // emptied or left by a listener

    // An empty name stops the music of the screen left behind.
    if (_model->soundController)
        _model->soundController->playSound(_vo->musicName, false, SoundController::MUSIC);
    if (!_vo->lectorName.empty())
        _lectorDelay.start(DelayedNarration::DELAY,
                           [this] { sendSound(_vo->lectorName, SoundController::LECTOR); });
    // Presses are taken from here on, so touching the cutscene while it slides in makes no
    // sparkle.
    _onPress = listen(InteractiveParams::classState().DOWN, [this](rt::Event& e) { onPress(e); });
}

void Cutscene::onPress(rt::Event& e) {
    auto* press = dynamic_cast<rt::MouseEvent*>(&e);
    if (!press) return;
    rt::Point at{std::trunc(press->stageX), std::trunc(press->stageY)};
    if (DeviceDetectUtils::classState().device == DeviceDetectUtils::DESKTOP) at = globalToLocal(at);
    if (auto blink = TheCutsceneBlink::fromLibrary()) {
        blink->setX(at.x);
        blink->setY(at.y);
        addChild(blink);
        // The sparkle lives only as long as one of our children: its callback needs no check.
        blink->start([this](const std::shared_ptr<CutsceneBlink>& sparkle) {
            if (sparkle->parent() == this) removeChild(sparkle);
        });
    }
    sendSound("przycisk_cutscenka", SoundController::DEFAULT);
}

// ---- leaving -----------------------------------------------------------------------------------

void Cutscene::hide() {
    if (_state != State::Shown) {
        rt::trace("Cutscene.hide :: ignored before the cutscene is shown or while it leaves");
        return;
    }
    _state = State::Leaving;
    // Leaving ends a freeze for good: with the flag cleared, a later restore() returns at once and
    // can't wake an insect that is on its way out.
    _frozen = false;
    _insectStartPending = false;
    registerParallax(false);
    _lectorDelay.cancel();
    _onPress.reset();
    if (!_insect) {
        handsStep();
        return;
    }
    // The local copy keeps the insect alive during its own hide(), since the callback may lead to
    // handsStep(), which empties _insect and disposes it.
    auto insect = _insect;
    insect->hide(_run.bind([this] {
        if (_state == State::Leaving) handsStep();
    }));
}

void Cutscene::handsStep() {
    // The member is emptied before dispose() runs, so code reached from there finds no insect to
    // act on again.
    if (auto insect = std::move(_insect)) insect->dispose();
    _insect.reset();

    // The reference extends the life of the temporary that the conditional yields. Without a
    // configuration that is an empty list, so the range check below fails for whatever id the
    // record holds.
    const auto& urls = _model->config ? _model->config->handClipURLs : std::vector<std::string>{};
    const int id = _vo->handsImageID;
    if (id < 0 || id >= int(urls.size()) || urls[std::size_t(id)].empty()) {
        rt::trace("Cutscene :: no hands clip " + std::to_string(id) + " for cutscene " +
                  std::to_string(_recordIndex) + "; the cutscene goes on without hands");
        // Counts as gripped even without hands, because tweenOut() refuses to run in an earlier
        // state and the cutscene would otherwise stay on the stage.
        _state = State::Gripped;
        nextFrameNotice(GameEvent::CUTSCENE_WAITING_FOR_GC);
        return;
    }
    _handsLoader = std::make_unique<rt::Loader>(loaderSpace(*_model));
    _handsLoader->onComplete = [this] { handsLoaded(); };
    _handsLoader->onError = [this](const std::string& error) {
        if (_state != State::Leaving) return;
        rt::trace("Cutscene :: hands clip not loaded (" + error + "); the cutscene goes on without hands");
        _state = State::Gripped;
        nextFrameNotice(GameEvent::CUTSCENE_WAITING_FOR_GC);
    };
    _handsLoader->loadMovie(HANDS_FOLDER + urls[std::size_t(id)]);
}

void Cutscene::handsLoaded() {
    if (_state != State::Leaving || !_handsLoader) return;
    if (_model->lectorController) _model->lectorController->destroyLector(_vo->lectorName);
    _hands = _handsLoader->content();
    if (!_hands) {
        rt::trace("Cutscene :: the hands movie has no root clip; the cutscene goes on without hands");
        _state = State::Gripped;
        nextFrameNotice(GameEvent::CUTSCENE_WAITING_FOR_GC);
        return;
    }
    if (auto* clip = dynamic_cast<rt::MovieClip*>(_hands.get())) clip->gotoAndStop(1);
    addChild(_hands);

    const double sw = ScreenSize::scaledWidth();
    double to = 0;
    // The hands come in from the side towards which the cutscene will leave: the left for NEXT,
    // the right for PREV.
    if (direction == NEXT) {
        _hands->setScaleX(1);
        _hands->setX(-sw);
        to = ScreenSize::marginX();
    } else {
        _hands->setScaleX(-1);
        // At scale -1 the clip is mirrored and reaches leftwards from its x, so the start adds its
        // width to stay off the stage. With a stage width of 1024, a hands width of 300 and a
        // margin of 20, x runs from 1324 to 1004.
        _hands->setX(sw + _hands->width());
        to = sw - ScreenSize::marginX();
    }
    rt::TweenOptions options;
    options.ease = rt::Ease::QuadOut;
    options.onComplete = [this] { handsIn(); };
    sendSound("rece_pokaz", SoundController::DEFAULT);
    rt::Tweens::instance().to(_run, _hands, SLIDE_TIME, {{rt::Prop::X, to}}, options);
}

void Cutscene::handsIn() {
    if (_state != State::Leaving || !_hands) return;
    rt::Tweens::instance().killTweensOf(_hands.get());
    // Frame 1 was held during the approach; frame 2 is shown for the grip.
    if (auto* clip = dynamic_cast<rt::MovieClip*>(_hands.get())) clip->gotoAndStop(2);
    sendSound("rece_zacisk", SoundController::DEFAULT);
    _state = State::Gripped;
    // The sequence pauses here. Nothing in this class calls tweenOut(), so whoever hears the
    // notice has to do it.
    nextFrameNotice(GameEvent::CUTSCENE_WAITING_FOR_GC);
}

void Cutscene::tweenOut() {
    if (_state != State::Gripped) {
        rt::trace("Cutscene.tweenOut :: ignored before the hands have gripped");
        return;
    }
    _state = State::SlidingOut;
    const double sw = ScreenSize::scaledWidth();
    rt::TweenOptions options;
    options.ease = rt::Ease::QuadIn;
    options.onComplete = [this] { tweenOutComplete(); };
    // Moves on in the direction of travel, so a NEXT cutscene that came from the right leaves to
    // the left. The hands are children and travel with it.
    rt::Tweens::instance().to(_run, shared_from_this(), SLIDE_TIME,
                              {{rt::Prop::X, direction == NEXT ? -sw : sw}}, options);
    sendSound("rece_chowaj", SoundController::DEFAULT);
}

void Cutscene::tweenOutComplete() {
    if (_state != State::SlidingOut) return;
    rt::Tweens::instance().killTweensOf(this);
    // Hidden releases nothing: picture, hands and loaders stay until dispose() or the next init().
    _state = State::Hidden;
    nextFrameNotice(GameEvent::CUTSCENE_HIDDEN);
}

// ---- freeze, parallax, language ----------------------------------------------------------------

void Cutscene::freeze() {
    if (_frozen || _state == State::New || _state == State::Disposed) return;
    _frozen = true;
    // Remembers whether parallax was on, because registerParallax(false) on the next line clears
    // the flag that restore() would need.
    _parallaxAtFreeze = _parallaxOn;
    registerParallax(false);
    if (_insect) _insect->freeze();
}

void Cutscene::restore() {
    if (!_frozen) return;
    _frozen = false;
    if (_parallaxAtFreeze) registerParallax(true);
    _parallaxAtFreeze = false;
    if (!_insect) return;
    // An insect that became ready during the freeze was never started, so it gets start() in place
    // of restore().
    if (_insectStartPending) {
        _insectStartPending = false;
        _insect->start();
    } else {
        _insect->restore();
    }
}

void Cutscene::registerParallax(bool on) {
    // Repeated calls have no effect, so the controller gets one registration and one matching
    // removal.
    if (on == _parallaxOn) return;
    if (on) {
        auto acc = _model->accController;
        // Without a controller the flag stays false, so a later call can try again.
        if (!acc) return;
        acc->addUpdater(this);
        _acc = acc;
        _parallaxOn = true;
    } else {
        // Unregisters from the controller that was used for registering, even if the model holds
        // another by now; if it no longer exists, there is nothing to undo.
        if (auto acc = _acc.lock()) acc->removeUpdater(this);
        _acc.reset();
        _parallaxOn = false;
    }
}

void Cutscene::update(const std::string& type, const std::shared_ptr<IVO>& vo) {
    if (type != UpdateParams::ACCELEROMETER || !_perspective) return;
    auto record = std::dynamic_pointer_cast<AccelerometerVO>(vo);
    // A missing record, or one of another type, falls back on the cutscene's own accelerometer
    // record, the same one that getUpdateVO() hands out.
    if (!record) record = accelerometerVO;
    _perspective->update(record->point);
}

std::shared_ptr<IVO> Cutscene::getUpdateVO(const std::string& type) {
    if (type == UpdateParams::ACCELEROMETER) return accelerometerVO;
    return nullptr;
}

void Cutscene::langChanged() {
    if (_lectorClip && _vo && !_vo->lectorName.empty() && _model->lectorController)
        _model->lectorController->initLectorClip(_lectorClip, _vo->lectorName);
}

void Cutscene::removeLectorClip() {
    if (_lectorClip) {
        _lectorClip->stop();
        if (_lectorClip->parent() == this) removeChild(_lectorClip);
        _lectorClip->dispose();
        _lectorClip.reset();
    }
    // Runs even when no clip was held here, so the controller's cutscene slot is cleared in both
    // cases.
    if (_model->lectorController) _model->lectorController->clearLectorClip(LectorController::CUTSCENE);
}

// ---- disposal ----------------------------------------------------------------------------------

void Cutscene::dispose() {
    // Cleared first, so no deferred step or tween callback can run against a half-emptied
    // cutscene. Each part below is tested before release, which makes a second dispose() harmless.
    _run.clear();
    _lectorDelay.cancel();
    if (_picture) {
        if (_picture->parent() == this) removeChild(_picture);
        _picture.reset();
    }
    if (_perspective) {
        _perspective->dispose();
        _perspective.reset();
    }
    if (auto insect = std::move(_insect)) insect->dispose();
    _insect.reset();
    auto& tweens = rt::Tweens::instance();
    // The target may still be sliding, so its tweens are stopped before the hands are removed and
    // released.
    tweens.killTweensOf(this);
    if (_hands) tweens.killTweensOf(_hands.get());
    if (_hands) {
        if (_hands->parent() == this) removeChild(_hands);
        _hands.reset();
    }
    if (_handsLoader) {
        // The hands clip is this loader's content, so it leaves the display before its movie is
        // unloaded.
        _handsLoader->unloadAndStop();
        _handsLoader.reset();
    }
    if (_curtain) {
        if (_curtain->parent() == this) removeChild(_curtain);
        _curtain.reset();
    }
    if (_pictureLoader) {
        _pictureLoader->unloadAndStop();
        _pictureLoader.reset();
    }
    removeLectorClip();
    // A reused cutscene takes presses again only once it has slid in.
    _onPress.reset();
    registerParallax(false);
    _frozen = false;
    _parallaxAtFreeze = false;
    _insectStartPending = false;
    // init() accepts this state as a fresh start.
    _state = State::Disposed;
}

// ---- helpers -----------------------------------------------------------------------------------

void Cutscene::dispatchNotice(const char* type) {
    GameEvent event(type);
    dispatchEvent(event);
}

void Cutscene::sendSound(const std::string& name, const std::string& group) {
    GameSoundEvent event(GameSoundEvent::PLAY_SOUND, name, group);
    _bus->dispatchEvent(event);
}

void Cutscene::nextFrameNotice(const char* type) {
    // Waiting a frame lets the current tween or loader callback return before listeners react, for
    // instance by disposing the cutscene. The type pointer is stored until then, so pass a
    // constant that outlives the call.
    FrameController::getInstance().nextFrame(_run, [this, type] {
        auto keep = shared_from_this();  // a listener may drop the cutscene
        dispatchNotice(type);
    });
}

}  // namespace tovina
