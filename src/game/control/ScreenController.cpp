/*
 * Builds a story screen from its record, runs it and can replace it with a still picture. init()
 * loads extra assets if the record names them, then initScreen() makes the screen and
 * addScreenToContainer() begins moving its children into _screenContainer, one per frame, until
 * screenReady() fires the callback. Exclusions and layers are looked up by name among the screen's
 * own children, so both come before that move. The frame-delayed build steps belong to _buildSubs,
 * which lets disposeScreen() cancel them. The record's state decides whether update() moves the
 * layers.
 */
#include "game/control/ScreenController.h"
#include "game/model/AppContext.h"

#include <algorithm>

#include "game/com/zubri/utils/SnapShot.h"
#include "game/control/AccController.h"
#include "game/control/ExternalClipController.h"
#include "game/control/FrameController.h"
#include "game/control/MovieClipController.h"
#include "game/control/sound/LectorController.h"
#include "game/control/sound/SoundController.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/events/GameSoundEvent.h"
#include "game/events/ScreenEvent.h"
#include "game/events/StarEvent.h"
#include "game/model/GameModel.h"
#include "game/model/ScreenSize.h"
#include "game/model/StarsParam.h"
#include "game/params/ScreenState.h"
#include "game/params/UpdateParams.h"
#include "game/utils/TextValues.h"
#include "game/view/ExternalClip.h"
#include "game/view/PerspectiveObject.h"
#include "game/view/ScreenCore.h"
#include "game/view/components/LectorClipCore.h"
#include "game/view/components/NavigationStarsBar.h"
#include "game/view/components/Star.h"
#include "game/view/components/TheStarButton.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/loading.h"
#include "runtime/movie/movie_format.h"

namespace tovina {

ScreenController::ClassState& ScreenController::classState() {
    return AppContext::current().get<ClassState>();
}

namespace {

constexpr const char* kDemoLector = "demo";
constexpr const char* kExternalFolder = "assets/external/";

}  // namespace

// The dispatcher is held by plain pointer, so its life token is kept beside it and tested before
// each dispatch; if the dispatcher goes first, the controller stays silent.
ScreenController::ScreenController(GameDispatcher& dispatcher)
    : _dispatcher(&dispatcher),
      _dispatcherLife(dispatcher.lifeToken()),
      _model(GameModel::getInstance()),
      _screenContainer(rt::make<rt::Sprite>()) {
    Star::classState().starClass = TheStarButton::fromLibrary;
    ExternalClipController::getInstance().setScreenController(this);

    // These listeners capture this, so they are kept in _subs and end with the controller.
    _subs.add(dispatcher.listen(GameEvent::INIT_LECTOR, [this](rt::Event& e) { initLectorClip(&e); }));
    _subs.add(dispatcher.listen(GameEvent::PLAY_LECTOR, [this](rt::Event& e) { playLector(&e, false); }));
    _subs.add(dispatcher.listen(StarEvent::STAR_SELECTED,
                                [this](rt::Event& e) { onStarSelected(static_cast<StarEvent&>(e)); }));
    _subs.add(
        dispatcher.listen(GameEvent::ACC_STOP_CURRENT_SCREEN, [this](rt::Event&) { stopAccelerometer(); }));
    _subs.add(dispatcher.listen(GameEvent::LANGUAGE_CHANGED, [this](rt::Event&) { onLanguageChanged(); }));
}

ScreenController::~ScreenController() = default;

// Null when no screen is held or when its class is not a ScreenCore. Such a screen is still shown,
// but gets no start, freeze, restore or dispose call.
ScreenCore* ScreenController::screenCore() const { return dynamic_cast<ScreenCore*>(_screen.get()); }

rt::DisplayObjectContainer* ScreenController::screenBox() const {
    return dynamic_cast<rt::DisplayObjectContainer*>(_screen.get());
}

// ---- building --------------------------------------------------------------------------------

void ScreenController::init(std::shared_ptr<IVO> vo, std::shared_ptr<rt::DisplayObjectContainer> container,
                            std::shared_ptr<rt::DisplayObjectContainer> starsBarContainer, int displayIndex) {
    // A build still under way or a screen still held goes first, with its queue.
    if (_screen || _building || _assetsQueue) dispose();

    // A null argument, or one that is not a ScreenVO, falls back to the config's current screen.
    auto record = std::dynamic_pointer_cast<ScreenVO>(vo);
    if (!record && _model.config) record = _model.config->currentScreen;
    if (!record) {
        rt::trace("ScreenController.init :: no screen record");
        return;
    }
    _vo = record;
    // Written into the record itself, so the demo narration also holds for later uses of the same
    // record.
    if (GameModel::IS_DEMO && _vo->id() == GameModel::DEMO_SCREEN_ID) _vo->lectorName = kDemoLector;

    if (!container) {
        rt::trace(NO_CONTAINER);
        return;
    }
    _screenParent = std::move(container);
    _starsBarContainer = std::move(starsBarContainer);
    _screenDisplayIndex = displayIndex;
    // Marks the build while _screen may still be empty, so a new init() or a dispose() in the
    // meantime knows there is something to cancel. screenReady() or disposeScreen() clears it.
    _building = true;

    // With assets to load, the two steps below run from the queue's onComplete instead of here.
    if (!_vo->toload.empty()) {
        loadAssets();
        return;
    }
    initScreen();
    addScreenToContainer();
}

void ScreenController::loadAssets() {
    _assetsQueue =
        std::make_unique<rt::LoadQueue>(_model.loaderContext ? _model.loaderContext->classSpace : nullptr);
    // Dropped by the queue's dispose, so it never runs for a released build.
    _assetsQueue->onComplete = [this] {
        initScreen();
        addScreenToContainer();
    };
    _assetsQueue->onError = [](const std::string&, const std::string&) {};  // the loader traces it
    for (std::size_t i = 0; i < _vo->toload.size(); ++i) {
        const std::string& name = _vo->toload[i];
        ScreenVO::LoadParams params;
        // The parameter list may be shorter than the name list; missing entries and empty fields
        // get defaults. For id 7, the name "fog" and no parameters, the path is assetsURL, then
        // "assets/external/7/fog." and the movie extension. The defaults go into a copy, so the
        // record is unchanged.
        if (i < _vo->toloadParams.size()) params = _vo->toloadParams[i];
        if (params.url.empty()) params.url = std::to_string(_vo->id()) + "/";
        if (params.type.empty()) params.type = rt::kMovieExtension;
        const std::string path =
            classState().assetsURL + kExternalFolder + params.url + name + "." + params.type;
        if (params.type == rt::kMovieExtension)
            _assetsQueue->addMovie(name, path);
        else
            _assetsQueue->addImage(name, path);
    }
    // Started only when both callbacks are set and every name is queued.
    _assetsQueue->start();
}

void ScreenController::initScreen() {
    const auto& list = _model.screensList();
    // With a config the slot comes from screenIndex(), even if init() was given another record;
    // the record's id serves only without one. A slot outside the list gives no class, and the
    // build goes on with an empty container.
    const int index = _model.config ? _model.config->screenIndex() : _vo->id();
    ClassRef screenClass;
    if (index >= 0 && index < int(list.size())) screenClass = list[std::size_t(index)];
    if (screenClass) _screen = screenClass();
    if (!_screen)
        rt::trace("ScreenController.initScreen :: no screen class in slot " + std::to_string(index) +
                  "; the screen stays empty");

    // Halts the timeline before the children are taken out of the clip over the coming frames.
    if (auto* clip = dynamic_cast<rt::MovieClip*>(_screen.get())) clip->stop();
    if (auto* interactive = dynamic_cast<rt::InteractiveObject*>(_screen.get()))
        interactive->setMouseEnabled(false);

    if (_vo->lectorAutoPlay && !_vo->lectorName.empty())
        initLectorClip();
    else
        removeLectorClip();

    // Needs the children still inside the screen, since layers are found there by name.
    if (!_vo->layers.empty()) initLayers();
}

void ScreenController::addScreenToContainer() {
    if (auto* core = screenCore()) core->setScreenParent(_screenParent.get());
    // Done before the children are counted below, so _childs covers only those that remain.
    if (auto* box = screenBox()) removeElements(*box, _vo->exclude);

    // With three children in the parent, 0 to 3 are valid places and 3 is the top; -1 or 4 also
    // ends on top, through addChild.
    if (_screenDisplayIndex < 0 || _screenDisplayIndex > _screenParent->numChildren())
        _screenParent->addChild(_screenContainer);
    else
        _screenParent->addChildAt(_screenContainer, _screenDisplayIndex);

    auto* box = screenBox();
    _childs = box ? unsigned(box->numChildren()) : 0;
    _currentChild = 0;
    FrameController::getInstance().nextFrame(_buildSubs, [this] { moveChild(); });
}

// Moves one child per call. Adding child 0 to the container takes it out of the screen, so the
// next child becomes child 0 and the stacking order is kept. With three children, calls one to
// three move them and the fourth finishes the build; with none, the first call finishes it.
void ScreenController::moveChild() {
    auto* box = screenBox();
    if (_currentChild < _childs && box && box->numChildren() > 0) {
        _screenContainer->addChild(box->getChildAt(0));
        ++_currentChild;
        // The first call comes from FrameController; from then on this listener drives the moves,
        // and it is registered once per build.
        if (!_moveStep)
            _moveStep = _screenContainer->listen(rt::Event::ENTER_FRAME, [this](rt::Event&) { moveChild(); });
        return;
    }
    stopMoving();
    // The narrator clip may have been added before the children; adding it again puts it on top of
    // them.
    if (_lector) _screenContainer->addChild(_lector);
    FrameController::getInstance().nextFrame(_buildSubs, [this] { screenReady(); });
}

void ScreenController::stopMoving() { _moveStep.reset(); }

void ScreenController::screenReady() {
    _building = false;
    configStarsBar();
    // Moved out and cleared before the call, so it fires once, and the callback is free to set a
    // new one or start another build.
    auto callback = std::move(onScreenReady);
    onScreenReady = nullptr;
    if (callback) callback();
}

void ScreenController::configStarsBar() {
    if (_vo->stars > 0 && _vo->showStarsBar) {
        // A bar can survive from an earlier screen, for example after setSnapshot() released that
        // screen; it is then reused and initialised again.
        if (!_starsBar) {
            if (auto* space = rt::ClassSpace::current())
                _starsBar = space->instantiateAs<NavigationStarsBar>(StarsBar::CLASS_NAME);
            // Falls back to a plain StarsBar when there is no class space or it yields no such
            // object.
            if (!_starsBar) _starsBar = rt::make<StarsBar>();
        }
        _starsBar->setY(STARS_BAR_Y);
        _starsBar->init();
        if (_starsBarContainer) _starsBarContainer->addChild(_starsBar);
        _starsBar->setVisible(true);
    } else if (_starsBar) {
        if (_starsBarContainer && _starsBar->parent() == _starsBarContainer.get())
            _starsBarContainer->removeChild(_starsBar);
        _starsBar.reset();
    }
}

// An entry with children only leads the way down: "hill" with the child "flag" removes the flag
// and leaves the hill. A leaf entry removes the named child itself, as does an entry with children
// whose match is not a container. Names that are not found are skipped.
void ScreenController::removeElements(rt::DisplayObjectContainer& parent,
                                      const std::vector<ScreenVO::ExcludeElement>& entries) {
    for (const auto& entry : entries) {
        auto child = parent.getChildByName(entry.name);
        if (!child) continue;
        auto* box = dynamic_cast<rt::DisplayObjectContainer*>(child.get());
        if (!entry.isLeaf() && box) {
            removeElements(*box, entry.children);
            continue;
        }
        parent.removeChild(child);
        child->setVisible(false);
        if (auto* clip = dynamic_cast<rt::MovieClip*>(child.get())) clip->stop();
    }
}

void ScreenController::initLayers() {
    for (auto& layer : _layers) layer->dispose();
    _layers.clear();
    auto* box = screenBox();
    const auto& entries = _vo->layers;
    const std::size_t n = entries.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& entry = entries[i];
        if (!entry || !box) continue;
        auto child = box->getChildByName(entry->clipName);
        if (!child || !child->isContainer()) continue;
        // The default factor grows with the position in the list: four entries give 0.25, 0.5,
        // 0.75 and 1. Skipped entries still count, so the others keep their values.
        double factor = double(i + 1) / double(n);
        // A factor set in the record replaces the default; text that is not a number leaves the
        // default in place.
        if (entry->factor != AccelerometerLayerVO::FACTOR_DEFAULT)
            factor = TextValues::toNumber(entry->factor).value_or(factor);
        // A factor of zero or less means the clip gets no layer.
        if (factor <= 0) continue;
        auto layer = std::make_shared<PerspectiveObject>();
        layer->init(child, factor);
        _layers.push_back(std::move(layer));
    }
    if (_model.config && _model.config->currentScreen)
        _model.config->currentScreen->layersCount = int(_layers.size());
}

// ---- narrator clip ---------------------------------------------------------------------------

void ScreenController::initLectorClip(rt::Event*) {
    // Reached from initScreen() and from the INIT_LECTOR event, which can arrive with no record
    // set, so each need is tested here.
    if (!_vo || _vo->lectorName.empty() || !_model.lectorController) return;
    if (_lector) {  // a second clip replaces the first
        if (_lector->parent() == _screenContainer.get()) _screenContainer->removeChild(_lector);
        _lector->stop();
        _lector->dispose();
    }
    _lector = _model.lectorController->getLectorClip(LectorController::SCREEN);
    if (!_lector) return;
    _lector->setX(ScreenSize::marginX() - ScreenSize::position().x);
    _screenContainer->addChild(_lector);
    _model.lectorController->initLectorClip(_lector, _vo->lectorName);
}

void ScreenController::removeLectorClip() {
    // Comes before the test for a clip, because a delayed narration can be waiting without one.
    _lectorDelay.cancel();
    if (!_lector) return;
    if (_lector->parent() == _screenContainer.get()) _screenContainer->removeChild(_lector);
    _lector->stop();
    _lector->dispose();
    if (_model.lectorController) _model.lectorController->clearLectorClip(LectorController::SCREEN);
    _lector.reset();
}

// Sets up the clip already on show again under the same narration name, instead of making a new
// one.
void ScreenController::onLanguageChanged() {
    if (_lector && _vo && !_vo->lectorName.empty() && _model.lectorController)
        _model.lectorController->initLectorClip(_lector, _vo->lectorName);
}

// ---- running ---------------------------------------------------------------------------------

void ScreenController::setState(const char* state) {
    if (!_vo) return;
    // Saved before the state is overwritten. From ACTIVE, one freeze leaves ACTIVE as the previous
    // state; a second freeze makes it FROZEN as well.
    _vo->setPrevState(_vo->state());
    _vo->setState(state);
    ScreenEvent e(ScreenEvent::STATE_CHANGED, _vo);
    if (!_dispatcherLife.expired()) _dispatcher->dispatchEvent(e);
}

// Does not register for the accelerometer, unlike restore(); that takes a separate
// startAccelerometer() call.
void ScreenController::start() {
    setState(ScreenState::ACTIVE);
    if (auto* core = screenCore()) core->start();
}

void ScreenController::startAccelerometer() {
    if (_vo && _vo->useAccelerometer && _model.accController) _model.accController->addUpdater(this);
}

void ScreenController::stopAccelerometer() {
    if (_model.accController) _model.accController->removeUpdater(this);
}

void ScreenController::playMusic() {
    if (_vo && _model.soundController)
        _model.soundController->playSound(_vo->musicName, false, SoundController::MUSIC);
}

void ScreenController::playLector(rt::Event*, bool delayed) {
    if (!_vo || _vo->lectorName.empty()) return;
    if (!delayed) {
        startLector();
        return;
    }
    // The delayed form ends in startLector() too, which checks the record and the dispatcher again
    // because either may have changed by then.
    _lectorDelay.start(DelayedNarration::DELAY, [this] { startLector(); });
}

void ScreenController::startLector() {
    // An immediate start drops a pending delayed one, so the narration is not requested twice.
    _lectorDelay.cancel();
    if (!_vo || _vo->lectorName.empty() || _dispatcherLife.expired()) return;
    GameSoundEvent e(GameSoundEvent::PLAY_SOUND, _vo->lectorName, SoundController::LECTOR);
    _dispatcher->dispatchEvent(e);
}

void ScreenController::freeze() {
    // The state changes first, so update() already ignores tilt values while the rest is being
    // stopped.
    setState(ScreenState::FROZEN);
    if (auto* core = screenCore()) core->freeze();
    MovieClipController::stop();
    stopAccelerometer();
    // A narration asked for with a delay is kept (only removeLectorClip drops it).
    if (_model.lectorController)
        _model.lectorController->destroyLector(_vo ? _vo->lectorName : std::string());
    if (_model.soundController) _model.soundController->stopGroup(SoundController::CHARACTER_GROUPS);
}

// Brings back the screen, the registered clips and the accelerometer. The narration and the
// character sounds that freeze() ended are not resumed.
void ScreenController::restore() {
    setState(ScreenState::ACTIVE);
    if (auto* core = screenCore()) core->restore();
    MovieClipController::play();
    startAccelerometer();
}

void ScreenController::reset() {
    if (_starsBar) _starsBar->init();
}

void ScreenController::onStarSelected(StarEvent& e) {
    // A star that starFound() turns down gets neither the sound nor a mark on the bar.
    if (!StarsParam::starFound(e.id)) return;
    if (_model.soundController) _model.soundController->playSound(STAR_SOUND, true, SoundController::DEFAULT);
    if (_starsBar && _starsBarContainer && _starsBar->parent() == _starsBarContainer.get())
        _starsBar->found();
}

// ---- parallax --------------------------------------------------------------------------------

std::shared_ptr<IVO> ScreenController::getUpdateVO(const std::string& type) {
    if (type == UpdateParams::ACCELEROMETER && _model.config) return _model.config->accelerometer;
    return nullptr;
}

void ScreenController::update(const std::string& type, const std::shared_ptr<IVO>& vo) {
    // Tilt values arriving before start() or while frozen are dropped, so the layers keep their
    // position.
    if (!_vo || _vo->state() != ScreenState::ACTIVE) return;
    if (type != UpdateParams::ACCELEROMETER) return;
    auto acc = std::dynamic_pointer_cast<AccelerometerVO>(vo);
    if (!acc) return;
    // The smaller of the two counts is used: three layers with a layersCount of 2 move only the
    // first two, and a negative count moves none.
    const std::size_t n = std::min(_layers.size(), std::size_t(std::max(_vo->layersCount, 0)));
    for (std::size_t i = 0; i < n; ++i) _layers[i]->update(acc->point);
}

// ---- snapshot and release --------------------------------------------------------------------

void ScreenController::setSnapshot(double width, double height, bool disposeScreen) {
    // Everything is stopped before the picture is taken. This happens even when there is no screen
    // to picture and the method returns early.
    freeze();
    // The matrix shift and the snapshot's own x are opposites: a position of 40 gives tx 40 here
    // and x -40 below. The matrix is kept for later snapshots until disposeSnapshot() drops it.
    if (!_snapshotMatrix) {
        rt::Matrix m;
        m.tx = ScreenSize::position().x;
        _snapshotMatrix = m;
    }
    if (!_screen || !_screenContainer) return;
    // Zero stands for the full scaled size in that direction.
    if (width == 0) width = ScreenSize::scaledWidth();
    if (height == 0) height = ScreenSize::scaledHeight();
    if (_snapshot) {
        if (_snapshot->parent()) _snapshot->parent()->removeChild(_snapshot);
        _snapshot->dispose();
    }
    // Has to be made before the container is emptied by either branch below.
    _snapshot = rt::make<SnapShot>(*_screenContainer, width, height, "low", true, _snapshotMatrix);
    _snapshot->setX(-ScreenSize::position().x);
    // Both branches pass false to keep _screenParent, which the snapshot is added to afterwards.
    // Without disposeScreen the screen object stays held, though its container is emptied and off
    // the display.
    if (disposeScreen)
        this->disposeScreen(false);
    else
        removeScreenFromContainer(false);
    if (_screenParent) _screenParent->addChild(_snapshot);
}

void ScreenController::removeScreenFromContainer(bool forgetParent) {
    if (!_screenParent) return;
    if (_screenContainer->parent() == _screenParent.get()) _screenParent->removeChild(_screenContainer);
    removeLectorClip();
    // The children moved here during the build are let go, not returned to the screen object.
    _screenContainer->removeChildren();
    if (forgetParent) _screenParent.reset();
}

void ScreenController::disposeScreen(bool forgetParent) {
    freeze();
    // Without this a queued moveChild() or screenReady() would still run for the released screen.
    FrameController::cancel(_buildSubs);
    _building = false;
    stopMoving();
    if (_assetsQueue) {
        // Disposing the queue also drops its onComplete, so a load under way cannot continue the
        // build.
        _assetsQueue->dispose();
        _assetsQueue.reset();
    }
    _wrappedContent.clear();
    for (auto& layer : _layers) layer->dispose();
    _layers.clear();
    MovieClipController::clean();
    removeScreenFromContainer(forgetParent);
    if (auto* core = screenCore()) core->dispose();
    _screen.reset();
    // The config's accelerometer record outlives the screen; its x is zeroed so that the next
    // screen does not begin with this one's tilt.
    if (_model.config && _model.config->accelerometer) _model.config->accelerometer->point.x = 0;
}

void ScreenController::disposeSnapshot() {
    if (!_snapshot) return;
    if (_screenParent && _snapshot->parent() == _screenParent.get()) _screenParent->removeChild(_snapshot);
    _snapshot->dispose();
    _snapshot.reset();
    _snapshotMatrix.reset();
}

void ScreenController::dispose() {
    if (_starsBar) {
        if (_starsBarContainer && _starsBar->parent() == _starsBarContainer.get())
            _starsBarContainer->removeChild(_starsBar);
        _starsBar.reset();
    }
    if (_screen || _building || _assetsQueue) disposeScreen();
    if (_snapshot) disposeSnapshot();
    // Comes last because disposeScreen() passes through freeze(), which sets FROZEN. The record
    // itself stays held, so its final state can still be read.
    setState(ScreenState::NULL_);
}

// ---- extra assets ----------------------------------------------------------------------------

std::shared_ptr<rt::DisplayObjectContainer> ScreenController::getExternalContent(const std::string& name) {
    // Content can be had only while the queue is held, which ends with disposeScreen().
    if (!_assetsQueue) return nullptr;
    auto content = _assetsQueue->content(name);
    if (!content) return nullptr;
    if (auto box = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(content)) return box;
    // Content that is not a container, such as an image, is wrapped once per name. Repeated calls
    // return the same wrapper; a fresh one each time would pull the content out of the wrapper
    // handed out before.
    auto& wrapper = _wrappedContent[name];
    if (!wrapper) {
        wrapper = rt::make<rt::Sprite>();
        wrapper->addChild(content);
    }
    return wrapper;
}

}  // namespace tovina
