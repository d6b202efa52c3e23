/*
 * Moves the game between its states: the intro, the menu or a story screen, the cutscene between
 * two screens, the index and external screens. Handlers on the dispatcher read _state to decide
 * what to freeze, and _prevState to know what lies underneath or where the game came from. A step
 * to another screen takes two presses: the first brings a cutscene in front and the old screen is
 * disposed, the second picks the screen, which is built while the cutscene waits and is then
 * uncovered. BLOCK_NAVIGATION and UNBLOCK_NAVIGATION events bracket the transitions, and
 * _navigationBlocked turns steps away in between.
 */
#include "game/view/CoreView.h"

#include "game/control/FrameController.h"
#include "game/control/MovieClipController.h"
#include "game/control/ScreenController.h"
#include "game/control/sound/DelayedNarration.h"
#include "game/control/sound/SoundController.h"
#include "game/events/ExternalScreenEvent.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/events/StarEvent.h"
#include "game/interfaces/IExternalScreenController.h"
#include "game/interfaces/IScreenIndex.h"
#include "game/model/GameModel.h"
#include "game/model/ScreenSize.h"
#include "game/model/StarsParam.h"
#include "game/params/ExternalScreen.h"
#include "game/params/FPSParams.h"
#include "game/view/components/Cutscene.h"
#include "game/view/components/NavigationContainer.h"
#include "game/view/components/Star.h"
#include "game/view/components/ZubriIntro.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/services/platform.h"

namespace tovina {

CoreView::CoreView() = default;

CoreView::~CoreView() = default;

void CoreView::setInitConditions() {
    setState(GameStates::PREINIT);
    // preinit once the root is on the stage (a later turn when it already is, so that the
    // construction steps end first).
    if (stage()) {
        rt::Runtime::current().post(_subs.bind([this] { preinit(); }));
    } else {
        _onAddedToStage = listen(rt::Event::ADDED_TO_STAGE, [this](rt::Event&) {
            // Dropped before preinit() so that putting the view on the stage again does not run it
            // a second time.
            _onAddedToStage.reset();
            preinit();
        });
    }
}

// Builds the first screen behind the intro. The ready callback is set before the next frame starts
// the build, so the order is: the screen is ready, playIntro() hides it and shows the intro,
// onIntroStopped() starts the screen, onIntroComplete() removes the intro.
void CoreView::showIntro() {
    setState(GameStates::INTRO);
    updateNavigation();
    _intro = rt::make<ZubriIntro>(*_model);
    _onIntroFinished = _intro->listen(GameEvent::INTRO_FINISHED, [this](rt::Event&) { onIntroComplete(); });
    _onIntroStopped = _intro->listen(GameEvent::INTRO_STOPPED, [this](rt::Event&) { onIntroStopped(); });
    _intro->setX(ScreenSize::center().x - INTRO_OFFSET_X);
    _intro->setY(0);
    _screenController->onScreenReady = [this] { playIntro(); };
    _model->containers->addChildAt(_screenContainer, SCREEN_LAYER_INDEX);
    _model->containers->addChildAt(_starsBarContainer, STARS_BAR_LAYER_INDEX);
    _starsBarContainer->setX(ScreenSize::marginX());
    FrameController::getInstance().nextFrame(_subs, [this] { initCurrentClip(); });
    addChild(_intro);
}

void CoreView::initCurrentClip() {
    auto& config = *_model->config;
    _screenController->init(config.currentScreen, _screenContainer, _starsBarContainer, SCREEN_DISPLAY_INDEX);
    // Without a current screen the star parameters keep their earlier ID.
    if (config.currentScreen) StarsParam::classState().currentID = config.currentScreen->id();
}

// Runs when the first screen is ready. That screen is frozen and hidden at once, so that it
// neither moves nor shows until onIntroStopped() starts it.
void CoreView::playIntro() {
    _screenController->freeze();
    _screenContainer->setVisible(false);
    _starsBarContainer->setVisible(false);
    if (_intro) _intro->show();
}

void CoreView::onIntroStopped() {
    // onIntroComplete() calls this too when the stop event did not come; the flag keeps the screen
    // from being started twice.
    if (_introStopped) return;
    _introStopped = true;
    _onIntroStopped.reset();
    stageRef().setFrameRate(FPSParams::classState().max);
    _screenController->start();
    _screenController->startAccelerometer();
    _screenController->playMusic();
    _screenContainer->setVisible(true);
    _screenContainer->setX(ScreenSize::position().x);
    _screenContainer->setY(ScreenSize::position().y);
    _starsBarContainer->setVisible(true);
    FrameController::getInstance().nextFrame(_subs, [this] {
        // The test is needed: when onIntroComplete() made the call, the intro is already gone by
        // the next frame.
        if (_intro) _intro->play();
    });
}

void CoreView::onIntroComplete() {
    // An intro that ends without its hold frame still starts the screen.
    if (!_introStopped) onIntroStopped();
    if (_intro) {
        // Both subscriptions end before the intro is taken apart, so that its removal cannot bring
        // the view back into these handlers.
        _onIntroFinished.reset();
        _onIntroStopped.reset();
        if (_intro->parent()) _intro->parent()->removeChild(_intro.get());
        _intro->destroy();
        _intro.reset();
    }
    // Navigation is first listened to here, so step and index events sent during the intro do
    // nothing.
    listenToNavigation();
    setState(screenOrMenu());
    updateNavigation();
    playNarrationIfAutoplay();
}

void CoreView::listenToNavigation() {
    // A second call would subscribe every handler twice, and one press would then step twice.
    if (!_navigation.empty()) return;
    auto& bus = *_dispatcher;
    auto on = [&](const char* type, void (CoreView::*handler)()) {
        _navigation.add(bus.listen(type, [this, handler](rt::Event&) { (this->*handler)(); }));
    };
    on(GameEvent::STEP_NEXT, &CoreView::loadNext);
    on(GameEvent::STEP_PREV, &CoreView::loadPrev);
    on(GameEvent::SHOW_INDEX, &CoreView::showIndexButtonHandler);
    on(GameEvent::NEW_INDEX_SELECTED, &CoreView::newIndexSelectedHandler);
    on(GameEvent::INDEX_HIDDEN, &CoreView::indexHiddenHandler);
    on(GameEvent::INDEX_VISIBLE, &CoreView::indexVisible);
    on(StarEvent::RESET_STARS, &CoreView::resetStars);
    _navigation.add(bus.listen(ExternalScreenEvent::SHOW_SCREEN, [this](rt::Event& e) {
        auto* ex = dynamic_cast<ExternalScreenEvent*>(&e);
        // An event of another class under this type counts as a request for NO_SCREEN.
        showExternal(ex ? ex->screenID : NO_SCREEN);
    }));
    on(GameEvent::RATE_APP, &CoreView::rateAppHandler);
    on(GameEvent::RATE_APP_DIRECT, &CoreView::rateAppDirectHandler);
    on(GameEvent::LANGUAGE_CHANGED, &CoreView::setRateBox);
    // The hardware keys honour the navigation block; the shell follows it.
    _navigation.add(
        bus.listen(GameEvent::BLOCK_NAVIGATION, [this](rt::Event&) { _navigationBlocked = true; }));
    _navigation.add(
        bus.listen(GameEvent::UNBLOCK_NAVIGATION, [this](rt::Event&) { _navigationBlocked = false; }));

    auto* p = rt::Platform::currentOrNull();
    if (!p || !p->device) return;
    // Only a deactivation is undone by an activation, and a second deactivation keeps what the
    // first remembered.
    _navigation.add(p->device->listen(rt::Event::ACTIVATE, [this](rt::Event&) {
        if (!_deactivated) {
            activatedWhileActive();
            return;
        }
        _deactivated = false;
        activateHandler();
    }));
    _navigation.add(p->device->listen(rt::Event::DEACTIVATE, [this](rt::Event&) {
        if (_deactivated) return;
        _deactivated = true;
        // Taken before any step stops them.
        _clipsPlayedAtDeactivation = MovieClipController::playing();
        deactivateHandler();
    }));
}

// The title screen, or no current screen at all, counts as the menu; every other screen as SCREEN.
GameState CoreView::screenOrMenu() const {
    const auto& current = _model->config->currentScreen;
    return current && current->id() != TITLE_SCREEN_ID ? GameStates::SCREEN : GameStates::MENU;
}

void CoreView::playNarrationIfAutoplay() {
    if (_screenController->vo() && _screenController->vo()->lectorAutoPlay)
        _screenController->playLector(nullptr, true);
}

void CoreView::deactivateHandler() {
    // A cutscene in front is frozen with the rest (one that the index holds frozen already stays so).
    _cutsceneFrozenAtDeactivation = _state == GameStates::CUTSCENE && _cutscene && !_cutscene->frozen();
    if (_cutsceneFrozenAtDeactivation) _cutscene->freeze();
    DelayedNarration::toBackground();
    MovieClipController::stop();
    auto& stage = stageRef();
    stage.setFocus(this);
    // Read before the background rate is set, or activateHandler() would bring back the slow rate.
    // The cast drops a fraction: 29.97 comes back as 29.
    _currentFrameRate = static_cast<int>(stage.frameRate());
    stage.setFrameRate(BACKGROUND_FRAME_RATE);
}

void CoreView::activateHandler() {
    auto& stage = stageRef();
    stage.setFrameRate(_currentFrameRate);
    // Only while it is still in front: an index opened over it meanwhile restores it when closed.
    if (_cutsceneFrozenAtDeactivation && _state == GameStates::CUTSCENE && _cutscene) _cutscene->restore();
    _cutsceneFrozenAtDeactivation = false;
    // Clips that an open index or external screen holds stopped stay stopped.
    if (_clipsPlayedAtDeactivation) MovieClipController::play();
    stage.setFocus(this);
    // Last, once every group sounds again: a narration that came due in the background starts.
    DelayedNarration::toForeground();
}

// Finds the nearest screen with a class in the given direction, passing over empty slots. From 3
// with slot 4 empty and slot 5 filled, NEXT gives 5. PREV from 0 finds nothing and gives
// NO_SCREEN. Any direction other than NEXT searches backwards.
int CoreView::stepTarget(int from, int direction) const {
    if (direction == NEXT) {
        const int last = GameModel::IS_DEMO ? GameModel::MAX_SCREEN_INDEX : GameModel::SCREEN_SLOTS - 1;
        for (int i = from + 1; i <= last; ++i)
            if (hasScreenClass(i)) return i;
    } else {
        for (int i = from - 1; i >= 0; --i)
            if (hasScreenClass(i)) return i;
    }
    return NO_SCREEN;
}

bool CoreView::hasScreenClass(int index) const {
    if (!_model) return false;
    const auto& list = _model->screensList();
    // The list may be shorter than the range stepTarget() searches, and a slot inside it may be
    // empty; both count as no class.
    return index >= 0 && index < static_cast<int>(list.size()) && static_cast<bool>(list[index]);
}

void CoreView::loadNext() { step(NEXT); }

void CoreView::loadPrev() { step(PREV); }

// Handles a press of next or previous according to the state. On a screen it brings in the
// cutscene and leaves the screen index as it is; in a cutscene it settles the index and sends the
// cutscene away; on an external screen either direction closes it.
void CoreView::step(int direction) {
    if (_navigationBlocked) return;  // a transition is under way
    // Over the index (and before the title) a step leads nowhere; it does not block the bar.
    if (_state != GameStates::MENU && _state != GameStates::SCREEN && _state != GameStates::CUTSCENE &&
        _state != GameStates::EXTERNAL_SCREEN)
        return;
    auto& config = *_model->config;
    const bool onScreen = _state == GameStates::MENU || _state == GameStates::SCREEN;
    // Never towards a screen this edition has no class for.
    if (onScreen && stepTarget(config.screenIndex(), direction) == NO_SCREEN) return;
    GameEvent block(GameEvent::BLOCK_NAVIGATION);
    // The view listens to this event itself, which sets _navigationBlocked, so a second press is
    // ignored until an unblock event arrives.
    _dispatcher->dispatchEvent(block);
    switch (_state) {
        case GameStates::MENU:
        case GameStates::SCREEN: {
            _screenController->freeze();
            _screenController->setSnapshot();
            // The cutscene comes a frame later, once the screen has been frozen and its snapshot
            // set.
            FrameController::getInstance().nextFrame(_subs,
                                                     [this, direction] { setNextCutscene(direction); });
            break;
        }
        case GameStates::CUTSCENE:
            // The direction the cutscene came by leads on; the other returns.
            if (_cutscene) {
                // On screen 3 a NEXT step brings a cutscene with the index still at 3. NEXT again
                // moves the index to 4, if that slot has a class; PREV leaves it at 3, so screen 3
                // is built afresh. Without a target the index also stays.
                if (_cutscene->direction == direction) {
                    const int target = stepTarget(config.screenIndex(), direction);
                    if (target != NO_SCREEN) config.setScreenIndex(target);
                }
                _cutscene->direction = direction;
            }
            FrameController::getInstance().nextFrame(_subs, [this] { removeCutscene(); });
            break;
        case GameStates::EXTERNAL_SCREEN:
            if (_externalScreenController) _externalScreenController->hide();
            // externalScreenVisible() took the story screen out of the display list; it goes back
            // into its layer as the external screen leaves.
            _model->containers->addChildAt(_screenContainer, SCREEN_LAYER_INDEX);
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
    // One cutscene object serves all changes: cutsceneOutHandler() disposes it but keeps the
    // pointer, and init() prepares it again.
    if (!_cutscene) _cutscene = rt::make<Cutscene>(*_dispatcher);
    if (auto& sc = _model->soundController) {
        // Narration and character voices belong to the screen being left and would otherwise talk
        // on over the cutscene.
        std::vector<std::string> groups{SoundController::LECTOR};
        groups.insert(groups.end(), SoundController::CHARACTER_GROUPS.begin(),
                      SoundController::CHARACTER_GROUPS.end());
        sc->stopGroup(groups);
    }
    _cutsceneContainer->addChild(_cutscene);
    // Subscribed before init(), so that a ready event sent early is not missed.
    _onCutsceneReady = _cutscene->listen(GameEvent::CUTSCENE_READY, [this](rt::Event&) { cutsceneReady(); });
    _cutscene->init(direction);
    setState(GameStates::CUTSCENE);
}

// The old screen is disposed only now that the cutscene has reported ready. Lifting the block then
// lets the player choose to go on or back, which step() handles in the CUTSCENE state.
void CoreView::cutsceneReady() {
    _onCutsceneReady.reset();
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
    _onCutsceneWaitingForGC = _cutscene->listen(GameEvent::CUTSCENE_WAITING_FOR_GC,
                                                [this](rt::Event&) { cutsceneWaitingForGCHandler(); });
    _onCutsceneHidden =
        _cutscene->listen(GameEvent::CUTSCENE_HIDDEN, [this](rt::Event&) { cutsceneOutHandler(); });
    GameEvent block(GameEvent::BLOCK_NAVIGATION);
    _dispatcher->dispatchEvent(block);
}

// The new screen is built at this signal, while the cutscene is still in front. The subscription
// goes first, so one cutscene starts one build.
void CoreView::cutsceneWaitingForGCHandler() {
    _onCutsceneWaitingForGC.reset();
    changeToNewScreen();
}

// Builds the screen that the configuration names; the index must be set and the old screen
// disposed before. The callback is replaced before the build starts, or the one from the previous
// change would answer. The frame rate stays at the minimum until screenReadyHandler() raises it.
void CoreView::changeToNewScreen() {
    _screenController->onScreenReady = [this] { screenReadyHandler(); };
    stageRef().setFrameRate(FPSParams::classState().min);
    initCurrentClip();
    // Moves the state that was left into _prevState, where screenReadyHandler() looks to see
    // whether a cutscene or the index has to go.
    setState(screenOrMenu());
}

void CoreView::screenReadyHandler() {
    stageRef().setFrameRate(FPSParams::classState().max);
    _screenController->start();
    _screenController->playMusic();
    _screenController->startAccelerometer();
    // After a cutscene the narration waits for cutsceneOutHandler(), when the screen is uncovered;
    // after the index it starts here. A change by chooseScreen() has neither in front and takes no
    // branch.
    if (_prevState == GameStates::CUTSCENE) {
        // A weak pointer, since the cutscene may be gone by the next frame and this call should
        // not keep it alive.
        FrameController::getInstance().nextFrame(_subs, [cutscene = std::weak_ptr<Cutscene>(_cutscene)] {
            if (auto c = cutscene.lock()) c->tweenOut();
        });
    } else if (_prevState == GameStates::INDEX) {
        _screenContainer->setVisible(true);
        FrameController::getInstance().nextFrame(_subs, [index = std::weak_ptr<DisplayObject>(_screenIndex)] {
            if (auto i = index.lock())
                if (auto* ix = dynamic_cast<IScreenIndex*>(i.get())) ix->hide();
        });
        playNarrationIfAutoplay();
    }
}

void CoreView::cutsceneOutHandler() {
    if (!_cutscene) return;
    _onCutsceneHidden.reset();
    // The cutscene leaves the display list but not the view: _cutscene stays set for
    // setNextCutscene() to use again.
    if (_cutscene->parent() == _cutsceneContainer.get()) _cutsceneContainer->removeChild(_cutscene.get());
    _cutscene->dispose();
    GameEvent unblock(GameEvent::UNBLOCK_NAVIGATION);
    _dispatcher->dispatchEvent(unblock);
    // changeToNewScreen() already set this state; setting it again means _prevState no longer says
    // CUTSCENE.
    setState(screenOrMenu());
    updateNavigation();
    playNarrationIfAutoplay();
    MovieClipController::play();
}

// Null when no index exists and also when the object held does not implement IScreenIndex, so
// callers need one test for both.
IScreenIndex* CoreView::openIndex() const { return dynamic_cast<IScreenIndex*>(_screenIndex.get()); }

// Works as a toggle. With the index open it closes it and wakes whatever lies beneath, chosen by
// _prevState; otherwise it opens the index over the present state.
void CoreView::showIndexButtonHandler() {
    if (_state == GameStates::INDEX) {
        // indexVisible() hid the screen while the index covered it.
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
        // The argument is passed by value, so setState() may overwrite _prevState: INDEX over
        // SCREEN becomes SCREEN with INDEX as the previous state.
        setState(_prevState);
        return;
    }
    // Without an index there is nothing to open.
    if (!_screenIndex) {
        // Made and tested before anything is frozen, so that a failure leaves the screen running
        // and the state unchanged.
        _screenIndex = makeScreenIndex();
        if (!openIndex()) {
            _screenIndex.reset();
            return;
        }
    }
    // Must come before setState(): showIndex() reads _state to tell which of cutscene, external
    // screen or story screen to freeze.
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
        // The index goes directly below the navigation bar, which stays in front: with the bar at
        // 4 the index takes 4 and the bar moves to 5. If the bar is not a child here, the index
        // goes on top.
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
    if (!hasScreenClass(chosen)) {
        // Nothing to build in this edition: the index closes over what it was opened on.
        rt::trace("CoreView.newIndexSelectedHandler :: no class for screen " + std::to_string(chosen) +
                  "; the index closes");
        // The state is known to be INDEX at this point, so this call takes the closing branch.
        showIndexButtonHandler();
        return;
    }
    // _prevState tells what the index was opened over. A cutscene or external screen there must be
    // dropped, as the chosen screen replaces it; a story screen is disposed below.
    switch (_prevState) {
        case GameStates::MENU:
        case GameStates::SCREEN:
            break;
        case GameStates::CUTSCENE:
            // Dropped without sliding out; it stays in its layer, empty, for the next change.
            _onCutsceneReady.reset();
            // Without this, a late event from the dropped cutscene could start a second screen
            // change.
            _onCutsceneWaitingForGC.reset();
            _onCutsceneHidden.reset();
            if (_cutscene) _cutscene->dispose();
            break;
        case GameStates::EXTERNAL_SCREEN:
            if (_externalScreenController) {
                _externalScreenController->hide();
                _externalScreenController->dispose();
                _externalScreenController.reset();
            }
            _onExternalVisible.reset();
            _onExternalHidden.reset();
            break;
        default:
            return;
    }
    // The order matters: the index names the new screen, cleanGC() disposes the old one, and only
    // then is the new one built. The index view stays in front until screenReadyHandler() hides
    // it.
    _model->config->setScreenIndex(chosen);
    cleanGC();
    changeToNewScreen();
    // An external screen under the index had removed the container from the display list; without
    // this the new screen would stay out of sight.
    if (_screenContainer->parent() != _model->containers.get())
        _model->containers->addChildAt(_screenContainer, SCREEN_LAYER_INDEX);
}

// Jumps straight to a screen, without cutscene or index. It answers false and changes nothing when
// navigation is blocked, the slot has no class, or the game is not on the menu or a story screen;
// true means the change has begun, not that the screen is ready.
bool CoreView::chooseScreen(int index) {
    if (!_model || !_dispatcher || _navigationBlocked || !hasScreenClass(index)) return false;
    if (_state != GameStates::MENU && _state != GameStates::SCREEN) return false;
    GameEvent block(GameEvent::BLOCK_NAVIGATION);
    _dispatcher->dispatchEvent(block);
    _screenController->freeze();
    _model->config->setScreenIndex(index);
    cleanGC();
    changeToNewScreen();
    // Replaces the callback that changeToNewScreen() has just set, so this must follow that call.
    // It does the same work and then lifts the block, which no cutscene is there to do.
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
        // Dropped altogether, unlike the cutscene, so the next opening makes a new index.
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
    // Left before the freeze, so that without a controller the story screen keeps running.
    if (!_externalScreenController) return;
    _screenController->freeze();
    setState(GameStates::EXTERNAL_SCREEN);
    if (!_externalScreenContainter) _externalScreenContainter = rt::make<rt::Sprite>();
    auto& c = *_model->containers;
    // Taken out before the position is looked up, because removing a child shifts the indices of
    // those above it.
    if (_externalScreenContainter->parent() == &c) c.removeChild(_externalScreenContainter.get());
    const rt::DisplayObject* below =
        screenID == ExternalScreen::CREDITS || screenID == ExternalScreen::SHOWCASE
            ? static_cast<rt::DisplayObject*>(_starsBarContainer.get())
            : _screenContainer.get();
    const int at = c.getChildIndex(below);
    // With the story screen at 0 and the stars bar at 1, credits and showcase go in at 2 and cover
    // the bar; other external screens go in at 1 and the bar stays in front. Without the reference
    // layer the container goes to the bottom.
    c.addChildAt(_externalScreenContainter, at < 0 ? 0 : at + 1);
    _externalScreenController->setScreenContainer(_externalScreenContainter);
    _externalScreenController->show(screenID);
    // The handlers drop these subscriptions when they fire; the tests keep a waiting one from
    // being replaced.
    if (!_onExternalHidden)
        _onExternalHidden =
            _dispatcher->listen(ExternalScreenEvent::HIDDEN, [this](rt::Event&) { externalScreenHidden(); });
    if (!_onExternalVisible)
        _onExternalVisible = _dispatcher->listen(ExternalScreenEvent::VISIBLE,
                                                 [this](rt::Event&) { externalScreenVisible(); });
}

void CoreView::externalScreenVisible() {
    _onExternalVisible.reset();
    if (_screenContainer->parent()) {
        // The story screen only steps aside: its unfound stars wait for its return.
        Star::StepAside aside;
        _screenContainer->parent()->removeChild(_screenContainer.get());
    }
    updateNavigation();
}

void CoreView::externalScreenHidden() {
    _onExternalHidden.reset();
    if (_externalScreenController) {
        _externalScreenController->dispose();
        _externalScreenController.reset();
    }
    setState(screenOrMenu());
    updateNavigation();
    // The story screen was only frozen, not disposed, so it is restored instead of being built
    // again.
    _screenController->restore();
    MovieClipController::play();
}

void CoreView::updateNavigation() {
    if (_navigationContainer) _navigationContainer->updateState();
}

// Every change of state goes through here, so that _prevState, the class-level copy and the trace
// agree. Only one step of history is kept: setting the same state twice makes both fields equal.
void CoreView::setState(GameState value) {
    const GameState from = _state;
    _prevState = _state;
    _state = value;
    GameStates::classState().currentState = value;
    rt::Trace::record("state", {{"from", static_cast<int>(from)}, {"to", static_cast<int>(value)}});
}

}  // namespace tovina
