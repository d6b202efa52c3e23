#include "game/view/CoreView.h"

#include "game/control/ExternalScreenController.h"
#include "game/control/FrameController.h"
#include "game/control/FrameTicker.h"
#include "game/control/MovieClipController.h"
#include "game/control/ScreenController.h"
#include "game/control/sound/LectorController.h"
#include "game/control/sound/SoundController.h"
#include "game/events/ExternalScreenEvent.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/interfaces/IExternalScreenController.h"
#include "game/interfaces/IScreenIndex.h"
#include "game/model/EmbeddedConfig.h"
#include "game/model/GameModel.h"
#include "game/model/LanguageModel.h"
#include "game/model/LoaderContext.h"
#include "game/model/ScreenSize.h"
#include "game/model/StarsParam.h"
#include "game/params/ExternalLinks.h"
#include "game/params/FPSParams.h"
#include "game/params/GameParams.h"
#include "game/params/GameStates.h"
#include "game/params/InteractiveParams.h"
#include "game/utils/DeviceDetectUtils.h"
#include "game/view/KitClasses.h"
#include "game/view/components/Cutscene.h"
#include "game/view/components/NavigationContainer.h"
#include "game/view/components/ScreenIndex.h"
#include "game/view/components/ZubriIntro.h"
#include "game/vobjects/ConfigVO.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/services/platform.h"

namespace tovina {

namespace {

// Listener slots of the root (one owner, several listeners).
enum Slot {
    kStepNext = 1,
    kStepPrev,
    kShowIndex,
    kNewIndexSelected,
    kIndexHidden,
    kIndexVisible,
    kResetStars,
    kShowScreen,
    kRateApp,
    kRateAppDirect,
    kLangChanged,
    kBlock,
    kUnblock,
    kExVisible,
    kExHidden,
    kIntroStop,
    kIntroFinished,
    kCsReady,
    kCsWaitingGC,
    kCsHidden,
    kActivate,
    kDeactivate,
    kAddedToStage,
};

}  // namespace

CoreView::CoreView() = default;

CoreView::~CoreView() {
    if (auto* p = rt::Platform::currentOrNull(); p && p->device) p->device->removeListenersOf(this);
    if (_dispatcher && AppContext::currentOrNull()) {
        if (auto* bus = AppContext::current().find<GameDispatcher>(); bus == _dispatcher)
            bus->removeListenersOf(this);
    }
}

rt::Stage& CoreView::stageRef() const { return rt::Runtime::current().stage(); }

void CoreView::construct() {
    if (_constructed) return;
    _constructed = true;
    constructSteps();
}

void CoreView::nextFrame(void (CoreView::*fn)()) {
    auto self = std::weak_ptr<DisplayObject>(weak_from_this());
    FrameController::getInstance().addNextFrameFunction([self, fn] {
        if (auto s = self.lock()) (static_cast<CoreView*>(s.get())->*fn)();
    });
}

void CoreView::constructSteps() {
    // 1. Nothing at all on a device this edition does not support.
    if (!DeviceDetectUtils::detect()) {
        _supported = false;
        return;
    }
    auto* platform = rt::Platform::currentOrNull();
    const rt::DeviceFacts* facts = platform && platform->device ? &platform->device->facts() : nullptr;

    // 2. Language from the system's.
    auto& lang = LanguageModel::getInstance();
    lang.language =
        facts && facts->language == "pl" ? LanguageModel::LANGUAGE_PL : LanguageModel::LANGUAGE_EN;

    // 3. Storage root and the demo flag.
    ExternalLinks::classState().SO_URI = "com.zubri.tovina.demo";
    StarsParam::classState().isDemo = true;

    // 4. The clip kit's classes that the screen class movie names.
    KitClasses::registerAll();

    // 5.
    MovieClipController::classState().stopAtAdd = true;

    // 6. Input: the platform layer has set the stage's input mode to what the device supports.
    auto& stage = stageRef();
    const bool touch = stage.inputMode() == rt::InputMode::Touch;
    stage.setInputMode(touch ? rt::InputMode::Touch : rt::InputMode::Mouse);
    InteractiveParams::setTouchEnabled(touch);

    // 7.
    setInitConditions();

    // 8. Layers and the navigation bar.
    _screenContainer = rt::make<rt::Sprite>();
    _starsBarContainer = rt::make<rt::Sprite>();
    _cutsceneContainer = rt::make<rt::Sprite>();
    _navigationContainer = rt::make<NavigationContainer>();

    // 9. Version, model and the loading context (movies join the running class space, images are
    // decoded as they load).
    _version = facts ? facts->version : "";
    _model = &GameModel::getInstance();
    auto context = std::make_shared<LoaderContext>();
    context->classSpace = nullptr;
    context->decodeImagesOnLoad = true;
    _model->loaderContext = context;
    GameParams::classState().model = _model;
    GameParams::classState().context = context;

    // 10.
    rt::trace("VERSION: " + _version);
}

void CoreView::setInitConditions() {
    setState(GameStates::PREINIT);
    // preinit once the root is on the stage (a later turn when it already is, so that the
    // construction steps end first).
    auto self = std::weak_ptr<DisplayObject>(weak_from_this());
    auto run = [self] {
        if (auto s = self.lock()) {
            auto* v = static_cast<CoreView*>(s.get());
            if (!v->_preinitDone) v->preinit();
        }
    };
    if (stage()) {
        rt::Runtime::current().post(run);
    } else {
        addEventListener(rt::Event::ADDED_TO_STAGE, [run](rt::Event&) { run(); }, {this, kAddedToStage});
    }
}

void CoreView::preinit() {
    if (_preinitDone) return;
    _preinitDone = true;
    removeEventListener(rt::Event::ADDED_TO_STAGE, this, kAddedToStage);
    auto& stage = stageRef();
    FrameTicker::getInstance().setStage(stage);
    configSize();
    _dispatcher = &GameDispatcher::getInstance();
    _screenController = std::make_shared<ScreenController>(*_dispatcher);
    _model->soundController = std::make_shared<SoundController>(*_dispatcher, *_model);
    _model->lectorController = std::make_shared<LectorController>(*_dispatcher, *_model);

    std::string error;
    auto doc = ConfigVO::parseDocument(EmbeddedConfig::text(), &error);
    if (!doc) {
        rt::trace("CONFIG: the embedded document does not parse: " + error);
        doc = ConfigVO::parseDocument("<data/>");
    }
    _model->init(*doc, stage, true);

    _model->containers = rt::make<rt::Sprite>();
    addChild(_model->containers);
    _navigationContainer->init(*_model, *_dispatcher);
    _model->containers->addChild(_cutsceneContainer);
    _model->containers->addChild(_navigationContainer);
    init();
}

void CoreView::configSize() {
    auto& stage = stageRef();
    const int w = stage.fullScreenWidth(), h = stage.fullScreenHeight();
    ScreenSize::classState().width = std::max(w, h);
    ScreenSize::classState().height = std::min(w, h);
    ScreenSize::update();
}

void CoreView::init() {
    auto* platform = rt::Platform::currentOrNull();
    if (platform && platform->storage) {
        auto so = platform->storage->getLocal(ExternalLinks::classState().SO_URI + "/params", "/");
        if (so && so->has("neverRateAgain")) _model->neverRateAgain = so->getString("neverRateAgain") == "1";
    }
    setRateBox();
    showIntro();
}

void CoreView::showIntro() {
    setState(GameStates::INTRO);
    updateNavigation();
    _intro = rt::make<ZubriIntro>(*_model);
    _intro->addEventListener(GameEvent::INTRO_FINISHED, [this](rt::Event&) { onIntroComplete(); },
                             {this, kIntroFinished});
    _intro->addEventListener(GameEvent::INTRO_STOPPED, [this](rt::Event&) { onIntroStopped(); },
                             {this, kIntroStop});
    _intro->setX(ScreenSize::center().x - 681);
    _intro->setY(0);
    _screenController->onScreenReady = [this] { playIntro(); };
    _model->containers->addChildAt(_screenContainer, 0);
    _model->containers->addChildAt(_starsBarContainer, 1);
    _starsBarContainer->setX(ScreenSize::marginX());
    nextFrame(&CoreView::initCurrentClip);
    addChild(_intro);
}

void CoreView::initCurrentClip() {
    auto& config = *_model->config;
    _screenController->init(config.currentScreen, _screenContainer, _starsBarContainer, 0);
    if (config.currentScreen) StarsParam::classState().currentID = config.currentScreen->id();
}

void CoreView::playIntro() {
    _screenController->freeze();
    _screenContainer->setVisible(false);
    _starsBarContainer->setVisible(false);
    if (_intro) _intro->show();
}

void CoreView::onIntroStopped() {
    if (_introStopped) return;
    _introStopped = true;
    if (_intro) _intro->removeEventListener(GameEvent::INTRO_STOPPED, this, kIntroStop);
    stageRef().setFrameRate(FPSParams::classState().max);
    _screenController->start();
    _screenController->startAccelerometer();
    _screenController->playMusic();
    _screenContainer->setVisible(true);
    _screenContainer->setX(ScreenSize::position().x);
    _screenContainer->setY(ScreenSize::position().y);
    _starsBarContainer->setVisible(true);
    auto intro = std::weak_ptr<ZubriIntro>(_intro);
    FrameController::getInstance().addNextFrameFunction([intro] {
        if (auto i = intro.lock()) i->play();
    });
}

void CoreView::onIntroComplete() {
    // An intro that ends without its hold frame still starts the screen.
    if (!_introStopped) onIntroStopped();
    if (_intro) {
        _intro->removeListenersOf(this);
        if (_intro->parent()) _intro->parent()->removeChild(_intro.get());
        _intro->destroy();
        _intro.reset();
    }

    auto& bus = *_dispatcher;
    bus.addEventListener(GameEvent::STEP_NEXT, [this](rt::Event&) { loadNext(); }, {this, kStepNext});
    bus.addEventListener(GameEvent::STEP_PREV, [this](rt::Event&) { loadPrev(); }, {this, kStepPrev});
    bus.addEventListener(GameEvent::SHOW_INDEX, [this](rt::Event&) { showIndexButtonHandler(); },
                         {this, kShowIndex});
    bus.addEventListener(GameEvent::NEW_INDEX_SELECTED, [this](rt::Event&) { newIndexSelectedHandler(); },
                         {this, kNewIndexSelected});
    bus.addEventListener(GameEvent::INDEX_HIDDEN, [this](rt::Event&) { indexHiddenHandler(); },
                         {this, kIndexHidden});
    bus.addEventListener(GameEvent::INDEX_VISIBLE, [this](rt::Event&) { indexVisible(); },
                         {this, kIndexVisible});
    bus.addEventListener("resetStars", [this](rt::Event&) { resetStars(); }, {this, kResetStars});
    bus.addEventListener(ExternalScreenEvent::SHOW_SCREEN,
                         [this](rt::Event& e) {
                             auto* ex = dynamic_cast<ExternalScreenEvent*>(&e);
                             showExternal(ex ? ex->screenID : -1);
                         },
                         {this, kShowScreen});
    bus.addEventListener(GameEvent::RATE_APP, [this](rt::Event&) { rateAppHandler(); }, {this, kRateApp});
    bus.addEventListener(GameEvent::RATE_APP_DIRECT, [this](rt::Event&) { rateAppDirectHandler(); },
                         {this, kRateAppDirect});
    bus.addEventListener(GameEvent::LANGUAGE_CHANGED, [this](rt::Event&) { setRateBox(); },
                         {this, kLangChanged});
    // The hardware keys honour the navigation block; the shell follows it.
    bus.addEventListener(GameEvent::BLOCK_NAVIGATION, [this](rt::Event&) { _navigationBlocked = true; },
                         {this, kBlock});
    bus.addEventListener(GameEvent::UNBLOCK_NAVIGATION, [this](rt::Event&) { _navigationBlocked = false; },
                         {this, kUnblock});

    if (auto* p = rt::Platform::currentOrNull(); p && p->device) {
        // Only a deactivation is undone by an activation, and a second deactivation keeps what the
        // first remembered.
        p->device->addEventListener(rt::Event::ACTIVATE,
                                    [this](rt::Event&) {
                                        if (!_deactivated) {
                                            activatedWhileActive();
                                            return;
                                        }
                                        _deactivated = false;
                                        activateHandler();
                                    },
                                    {this, kActivate});
        p->device->addEventListener(rt::Event::DEACTIVATE,
                                    [this](rt::Event&) {
                                        if (_deactivated) return;
                                        _deactivated = true;
                                        // Taken before any step stops them.
                                        _clipsPlayedAtDeactivation = MovieClipController::playing();
                                        deactivateHandler();
                                    },
                                    {this, kDeactivate});
    }

    setState(_model->config->screenIndex() == 0 ? GameStates::MENU : GameStates::SCREEN);
    updateNavigation();
    if (_screenController->vo() && _screenController->vo()->lectorAutoPlay)
        _screenController->playLector(nullptr, true);
}

void CoreView::deactivateHandler() {
    MovieClipController::stop();
    auto& stage = stageRef();
    stage.setFocus(this);
    _currentFrameRate = static_cast<int>(stage.frameRate());
    stage.setFrameRate(1);
}

void CoreView::activateHandler() {
    auto& stage = stageRef();
    stage.setFrameRate(_currentFrameRate);
    // Clips that an open index or external screen holds stopped stay stopped.
    if (_clipsPlayedAtDeactivation) MovieClipController::play();
    stage.setFocus(this);
}

int CoreView::stepTarget(int from, int direction) const {
    if (direction == NEXT) {
        const int last = GameModel::IS_DEMO ? GameModel::MAX_SCREEN_INDEX : GameModel::SCREEN_SLOTS - 1;
        for (int i = from + 1; i <= last; ++i)
            if (hasScreenClass(i)) return i;
    } else {
        for (int i = from - 1; i >= 0; --i)
            if (hasScreenClass(i)) return i;
    }
    return -1;
}

bool CoreView::hasScreenClass(int index) const {
    if (!_model) return false;
    const auto& list = _model->screensList();
    return index >= 0 && index < static_cast<int>(list.size()) && static_cast<bool>(list[index]);
}

void CoreView::loadNext() { step(NEXT); }

void CoreView::loadPrev() { step(PREV); }

void CoreView::step(int direction) {
    if (_navigationBlocked) return;  // a transition is under way
    // Over the index (and before the title) a step leads nowhere; it does not block the bar.
    if (_state != GameStates::MENU && _state != GameStates::SCREEN && _state != GameStates::CUTSCENE &&
        _state != GameStates::EXTERNAL_SCREEN)
        return;
    auto& config = *_model->config;
    const bool onScreen = _state == GameStates::MENU || _state == GameStates::SCREEN;
    // Never towards a screen this edition has no class for.
    if (onScreen && stepTarget(config.screenIndex(), direction) < 0) return;
    GameEvent block(GameEvent::BLOCK_NAVIGATION);
    _dispatcher->dispatchEvent(block);
    switch (_state) {
        case GameStates::MENU:
        case GameStates::SCREEN: {
            _screenController->freeze();
            _screenController->setSnapshot();
            auto self = std::weak_ptr<DisplayObject>(weak_from_this());
            FrameController::getInstance().addNextFrameFunction([self, direction] {
                if (auto s = self.lock()) static_cast<CoreView*>(s.get())->setNextCutscene(direction);
            });
            break;
        }
        case GameStates::CUTSCENE:
            // The direction the cutscene came by leads on; the other returns.
            if (_cutscene) {
                if (_cutscene->direction == direction) {
                    const int target = stepTarget(config.screenIndex(), direction);
                    if (target >= 0) config.setScreenIndex(target);
                }
                _cutscene->direction = direction;
            }
            nextFrame(&CoreView::removeCutscene);
            break;
        case GameStates::EXTERNAL_SCREEN:
            if (_externalScreenController) _externalScreenController->hide();
            _model->containers->addChildAt(_screenContainer, 0);
            break;
        case GameStates::PREINIT:
        case GameStates::INTRO:
        case GameStates::OPTIONS:
        case GameStates::CREDITS:
        case GameStates::INDEX:
            break;  // left above
    }
}

void CoreView::setNextCutscene(int direction) {
    if (!_cutscene) _cutscene = rt::make<Cutscene>(*_dispatcher);
    if (auto& sc = _model->soundController)
        sc->stopGroup(std::vector<std::string>{"lector", "tovina", "mis", "zolw", "kot", "skowyt"});
    _cutsceneContainer->addChild(_cutscene);
    _cutscene->addEventListener(GameEvent::CUTSCENE_READY, [this](rt::Event&) { cutsceneReady(); },
                                {this, kCsReady});
    _cutscene->init(direction);
    setState(GameStates::CUTSCENE);
}

void CoreView::cutsceneReady() {
    if (_cutscene) _cutscene->removeEventListener(GameEvent::CUTSCENE_READY, this, kCsReady);
    cleanGC();
    GameEvent unblock(GameEvent::UNBLOCK_NAVIGATION);
    _dispatcher->dispatchEvent(unblock);
    updateNavigation();
}

void CoreView::cleanGC() {
    _screenController->dispose();
    // Nothing to collect: what nothing holds is already gone.
}

void CoreView::removeCutscene() {
    if (!_cutscene) return;
    if (auto& sc = _model->soundController) sc->stopGroup("lector");
    _cutscene->hide();
    _cutscene->addEventListener(GameEvent::CUTSCENE_WAITING_FOR_GC,
                                [this](rt::Event&) { cutsceneWaitingForGCHandler(); }, {this, kCsWaitingGC});
    _cutscene->addEventListener(GameEvent::CUTSCENE_HIDDEN, [this](rt::Event&) { cutsceneOutHandler(); },
                                {this, kCsHidden});
    GameEvent block(GameEvent::BLOCK_NAVIGATION);
    _dispatcher->dispatchEvent(block);
}

void CoreView::cutsceneWaitingForGCHandler() {
    if (_cutscene) _cutscene->removeEventListener(GameEvent::CUTSCENE_WAITING_FOR_GC, this, kCsWaitingGC);
    changeToNewScreen();
}

void CoreView::changeToNewScreen() {
    _screenController->onScreenReady = [this] { screenReadyHandler(); };
    stageRef().setFrameRate(FPSParams::classState().min);
    initCurrentClip();
    auto& current = _model->config->currentScreen;
    setState(current && current->id() != 0 ? GameStates::SCREEN : GameStates::MENU);
}

void CoreView::screenReadyHandler() {
    stageRef().setFrameRate(FPSParams::classState().max);
    _screenController->start();
    _screenController->playMusic();
    _screenController->startAccelerometer();
    if (_prevState == GameStates::CUTSCENE) {
        auto cs = std::weak_ptr<Cutscene>(_cutscene);
        FrameController::getInstance().addNextFrameFunction([cs] {
            if (auto c = cs.lock()) c->tweenOut();
        });
    } else if (_prevState == GameStates::INDEX) {
        _screenContainer->setVisible(true);
        auto index = std::weak_ptr<DisplayObject>(_screenIndex);
        FrameController::getInstance().addNextFrameFunction([index] {
            if (auto i = index.lock())
                if (auto* ix = dynamic_cast<IScreenIndex*>(i.get())) ix->hide();
        });
        if (_screenController->vo() && _screenController->vo()->lectorAutoPlay)
            _screenController->playLector(nullptr, true);
    }
}

void CoreView::cutsceneOutHandler() {
    if (!_cutscene) return;
    _cutscene->removeEventListener(GameEvent::CUTSCENE_HIDDEN, this, kCsHidden);
    if (_cutscene->parent() == _cutsceneContainer.get()) _cutsceneContainer->removeChild(_cutscene.get());
    _cutscene->dispose();
    GameEvent unblock(GameEvent::UNBLOCK_NAVIGATION);
    _dispatcher->dispatchEvent(unblock);
    setState(_model->config->screenIndex() > 0 ? GameStates::SCREEN : GameStates::MENU);
    updateNavigation();
    if (_screenController->vo() && _screenController->vo()->lectorAutoPlay)
        _screenController->playLector(nullptr, true);
    MovieClipController::play();
}

std::shared_ptr<rt::DisplayObject> CoreView::makeScreenIndex() { return rt::make<ScreenIndex>(); }

std::shared_ptr<IExternalScreenController> CoreView::makeExternalScreenController() {
    return std::make_shared<ExternalScreenController>(*_dispatcher);
}

IScreenIndex* CoreView::openIndex() const { return dynamic_cast<IScreenIndex*>(_screenIndex.get()); }

void CoreView::showIndexButtonHandler() {
    if (_state == GameStates::INDEX) {
        _screenContainer->setVisible(true);
        if (auto* index = openIndex()) index->hide();
        switch (_prevState) {
            case GameStates::MENU:
            case GameStates::SCREEN:
                _screenController->start();
                _screenController->startAccelerometer();
                MovieClipController::play();
                break;
            case GameStates::CUTSCENE:
                if (_cutscene) _cutscene->restore();
                break;
            case GameStates::EXTERNAL_SCREEN:
                if (_externalScreenController) _externalScreenController->restore();
                break;
            default:
                break;
        }
        setState(_prevState);
        return;
    }
    // Without an index there is nothing to open.
    if (!_screenIndex) {
        _screenIndex = makeScreenIndex();
        if (!openIndex()) {
            _screenIndex.reset();
            return;
        }
    }
    showIndex();
    setState(GameStates::INDEX);
}

void CoreView::showIndex() {
    if (_state == GameStates::CUTSCENE) {
        if (_cutscene) _cutscene->freeze();
    } else if (_state == GameStates::EXTERNAL_SCREEN) {
        if (_externalScreenController) _externalScreenController->freeze();
    } else {
        _screenController->freeze();
    }
    if (!_screenIndex) _screenIndex = makeScreenIndex();
    auto* index = openIndex();
    if (!index) return;
    if (_screenIndex->parent() != _model->containers.get()) {
        const int at = _model->containers->getChildIndex(_navigationContainer.get());
        _model->containers->addChildAt(_screenIndex, at < 0 ? _model->containers->numChildren() : at);
    }
    if (auto& sc = _model->soundController) sc->stopGroup("lector");
    index->init(*_model, *_dispatcher);
    index->show();
}

void CoreView::indexVisible() { _screenContainer->setVisible(false); }

void CoreView::newIndexSelectedHandler() {
    auto* index = openIndex();
    if (!index || _state != GameStates::INDEX) return;  // no index open any more
    const int chosen = index->newIndexID();
    if (!hasScreenClass(chosen)) return;  // nothing to build in this edition
    switch (_prevState) {
        case GameStates::MENU:
        case GameStates::SCREEN:
            break;
        case GameStates::CUTSCENE:
            // Dropped without sliding out; it stays in its layer, empty, for the next change.
            if (_cutscene) {
                _cutscene->removeListenersOf(this);
                _cutscene->dispose();
            }
            break;
        case GameStates::EXTERNAL_SCREEN:
            if (_externalScreenController) {
                _externalScreenController->hide();
                _externalScreenController->dispose();
                _externalScreenController.reset();
            }
            _dispatcher->removeEventListener(ExternalScreenEvent::VISIBLE, this, kExVisible);
            _dispatcher->removeEventListener(ExternalScreenEvent::HIDDEN, this, kExHidden);
            break;
        default:
            return;
    }
    _model->config->setScreenIndex(chosen);
    cleanGC();
    changeToNewScreen();
    if (_screenContainer->parent() != _model->containers.get())
        _model->containers->addChildAt(_screenContainer, 0);
}

bool CoreView::chooseScreen(int index) {
    if (!_model || !_dispatcher || _navigationBlocked || !hasScreenClass(index)) return false;
    if (_state != GameStates::MENU && _state != GameStates::SCREEN) return false;
    GameEvent block(GameEvent::BLOCK_NAVIGATION);
    _dispatcher->dispatchEvent(block);
    _screenController->freeze();
    _model->config->setScreenIndex(index);
    cleanGC();
    changeToNewScreen();
    _screenController->onScreenReady = [this] {
        screenReadyHandler();
        GameEvent unblock(GameEvent::UNBLOCK_NAVIGATION);
        _dispatcher->dispatchEvent(unblock);
        updateNavigation();
    };
    return true;
}

void CoreView::indexHiddenHandler() {
    MovieClipController::play();
    if (_screenIndex) {
        if (_screenIndex->parent()) _screenIndex->parent()->removeChild(_screenIndex.get());
        if (auto* index = openIndex()) index->dispose();
        _screenIndex.reset();
    }
    if (_navigationContainer) _navigationContainer->updateState();
}

void CoreView::resetStars() {
    StarsParam::reset();
    _screenController->reset();
}

void CoreView::showExternal(int screenID) {
    if (_state != GameStates::MENU && _state != GameStates::SCREEN) return;
    if (!_externalScreenController) _externalScreenController = makeExternalScreenController();
    if (!_externalScreenController) return;
    _screenController->freeze();
    setState(GameStates::EXTERNAL_SCREEN);
    if (!_externalScreenContainter) _externalScreenContainter = rt::make<rt::Sprite>();
    auto& c = *_model->containers;
    if (_externalScreenContainter->parent() == &c) c.removeChild(_externalScreenContainter.get());
    const rt::DisplayObject* below = screenID == 3 || screenID == 4
                                         ? static_cast<rt::DisplayObject*>(_starsBarContainer.get())
                                         : _screenContainer.get();
    const int at = c.getChildIndex(below);
    c.addChildAt(_externalScreenContainter, at < 0 ? 0 : at + 1);
    _externalScreenController->setScreenContainer(_externalScreenContainter);
    _externalScreenController->show(screenID);
    _dispatcher->addEventListener(ExternalScreenEvent::HIDDEN, [this](rt::Event&) { externalScreenHidden(); },
                                  {this, kExHidden});
    _dispatcher->addEventListener(ExternalScreenEvent::VISIBLE,
                                  [this](rt::Event&) { externalScreenVisible(); }, {this, kExVisible});
}

void CoreView::externalScreenVisible() {
    _dispatcher->removeEventListener(ExternalScreenEvent::VISIBLE, this, kExVisible);
    if (_screenContainer->parent()) _screenContainer->parent()->removeChild(_screenContainer.get());
    updateNavigation();
}

void CoreView::externalScreenHidden() {
    _dispatcher->removeEventListener(ExternalScreenEvent::HIDDEN, this, kExHidden);
    if (_externalScreenController) {
        _externalScreenController->dispose();
        _externalScreenController.reset();
    }
    auto& current = _model->config->currentScreen;
    setState(current && current->id() != 0 ? GameStates::SCREEN : GameStates::MENU);
    updateNavigation();
    _screenController->restore();
    MovieClipController::play();
}

void CoreView::updateNavigation() {
    if (_navigationContainer) _navigationContainer->updateState();
}

void CoreView::setState(GameState value) {
    const GameState from = _state;
    _prevState = _state;
    _state = value;
    GameStates::classState().currentState = value;
    rt::Trace::record("state", {{"from", static_cast<int>(from)}, {"to", static_cast<int>(value)}});
}

}  // namespace tovina
