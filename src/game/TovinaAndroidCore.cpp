/*
 * Runs start-up as a chain in which each step starts the next from a callback or a timer: wait for
 * the activation, fade in the splash, load the class files, look up one screen class per tick,
 * fade out the splash, then preinit. A failed load is traced and the chain goes on, so later steps
 * must cope with a missing splash or an empty class slot. A black cover on the stage bridges the
 * gap between the splash and the intro. After the intro the code handles the keys, and on
 * deactivation it mutes the sound groups and freezes a running screen until the return.
 */
#include "game/TovinaAndroidCore.h"

#include "game/control/DeviceController_Android.h"
#include "game/control/ScreenController.h"
#include "game/control/sound/SoundElement.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameSoundEvent.h"
#include "game/model/ScreenSize.h"
#include "game/params/GameParams.h"
#include "game/params/GameStates.h"
#include "game/params/ScreenState.h"
#include "game/view/components/NavigationContainer.h"
#include "game/vobjects/ConfigVO.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/loading.h"
#include "runtime/movie/movie_format.h"
#include "runtime/services/platform.h"
#include "runtime/tween/tweens.h"

namespace tovina {

namespace {

constexpr const char* kSplashMovie = "preloader_android";

rt::Platform* platform() { return rt::Platform::currentOrNull(); }

// The index is the screen's slot. Slots without a name stay empty strings, which
// retriveNextClass() skips. CLASSES_AMOUNT has to be above 20 for the last assignment to stay
// inside the vector.
const std::vector<std::string> kScreenClassNames = [] {
    std::vector<std::string> names(TovinaAndroidCore::CLASSES_AMOUNT);
    names[0] = "GameScreen_00_i2";
    names[1] = "GameScreen_01_i2";
    names[2] = "GameScreen_02_i2";
    names[3] = "GameScreen_03_i2";
    names[4] = "GameScreen_04_i2";
    names[5] = "GameScreen_05_i2";
    names[6] = "GameScreen_06_i2";
    names[7] = "GameScreen_07_i2_d";
    names[20] = "GameScreen_20_i2_demo";
    return names;
}();

}  // namespace

TovinaAndroidCore::TovinaAndroidCore() = default;

TovinaAndroidCore::~TovinaAndroidCore() {
    // The cover sits on the stage itself, outside this root.
    if (_introCover && _introCover->parent()) _introCover->parent()->removeChild(_introCover.get());
}

const std::vector<std::string>& TovinaAndroidCore::screenClassNames() { return kScreenClassNames; }

void TovinaAndroidCore::constructSteps() {
    Tovina::constructSteps();
    // No native extension layer here; the shell has registered the screens' classes with the
    // rest of the program's classes.
    auto& stage = stageRef();
    stage.setAlign("TL");
    // Unscaled only for the wait and the splash; configSize() changes to ShowAll once the sizes
    // are known.
    stage.setScaleMode(rt::ScaleMode::NoScale);
    stage.setColor(0x000000);
}

// ---- The activation wait --------------------------------------------------------------------

void TovinaAndroidCore::setInitConditions() {
    // Entered both before and after the first activation. Before it, this branch loads the splash,
    // listens and arms the timer; the tests keep a repeated call from doubling the loader or the
    // listeners. Afterwards initResize() calls again and the start-up below begins.
    if (!_wasFirstActivated) {
        SoundElement::classState().defaultStartTime = 0;
        if (!_splashLoader) loadSplash();
        if (auto* p = platform(); p && p->device && !_onInitActivate)
            _onInitActivate =
                p->device->listen(rt::Event::ACTIVATE, [this](rt::Event&) { onInitActivate(); });
        if (!_onInitResize)
            _onInitResize = stageRef().listen(rt::Event::RESIZE, [this](rt::Event&) { initResize(); });
        // The upper limit of the wait, turned from seconds into milliseconds. If the activation or
        // the resize after it never comes, stopWaiting() goes on without them.
        _waiting.start(MAX_WAIT_TIME * 1000.0, [this] { stopWaiting(); });
        return;
    }
    if (_startUpRunning) return;  // exactly once
    _startUpRunning = true;
    setState(GameStates::PREINIT);
    showSplash();
}

// Only records the activation and asks for keep-awake. The start-up itself waits for the next
// resize, or for the timer.
void TovinaAndroidCore::onInitActivate() {
    if (auto* p = platform(); p && p->device) {
        p->device->setKeepAwake(true);
        _onInitActivate.reset();
    }
    if (_wasFirstActivated) return;
    _wasFirstActivated = true;
}

// The timer and the listener are dropped before start-up begins, so neither can enter it again.
void TovinaAndroidCore::initResize() {
    if (!_wasFirstActivated) return;  // the next resize after the activation counts
    _waiting.cancel();
    _onInitResize.reset();
    setInitConditions();
}

// The flag is set before the calls, since initResize() returns at once without it.
// onInitActivate() then only asks for keep-awake and drops its listener.
void TovinaAndroidCore::stopWaiting() {
    _waiting.cancel();
    _wasFirstActivated = true;
    onInitActivate();
    initResize();
}

// ---- The splash and the class movie -----------------------------------------------------------

void TovinaAndroidCore::loadSplash() {
    // The splash movie of the pack loads while the root waits for the activation.
    rt::ClassSpace* space = rt::ClassSpace::current();
    // The loader gets a plain pointer, so a space made here is kept in _ownSpace.
    if (!space) {
        _ownSpace = std::make_unique<rt::ClassSpace>();
        space = _ownSpace.get();
    }
    // The callbacks are set before loadMovie(), so that an answer given within the call is heard
    // too.
    _splashLoader = std::make_unique<rt::Loader>(space);
    _splashLoader->onComplete = [this] { splashSettled(true); };
    _splashLoader->onError = [this](const std::string& error) {
        rt::trace("SPLASH: " + error + "; start-up goes on without it");
        splashSettled(false);
    };
    _splashLoader->loadMovie(std::string("assets/") + kSplashMovie + "." + rt::kMovieExtension);
}

// Loading and showing may finish in either order. If showSplash() came first it left _splashWanted
// set and is run again here; otherwise the recorded state waits for it.
void TovinaAndroidCore::splashSettled(bool loaded) {
    _splashState = loaded ? SplashState::Loaded : SplashState::Failed;
    if (_splashWanted) showSplash();
}

// Three ways on: still loading, remember the wish and return; failed or no usable clip, go
// straight to the class files; loaded, fade the clip in and go on when the tween ends.
void TovinaAndroidCore::showSplash() {
    if (_splashState == SplashState::Loading) {
        _splashWanted = true;  // shown once it has loaded
        return;
    }
    _splashWanted = false;
    auto& stage = stageRef();
    if (_splashState == SplashState::Loaded)
        _preloaderSWF = std::dynamic_pointer_cast<rt::MovieClip>(_splashLoader->content());
    // Also null when the loaded content is not a movie clip, which is then treated like a failed
    // load.
    if (!_preloaderSWF) {
        splashTweenInComplete();
        return;
    }
    _preloaderSWF->gotoAndStop(1);
    _preloaderSWF->setAlpha(0);
    // Centred on the full screen. On a screen narrower than the splash the result is negative and
    // the clip overhangs equally on both sides.
    _preloaderSWF->setX((stage.fullScreenWidth() - SPLASH_WIDTH) * 0.5);
    _preloaderSWF->setY((stage.fullScreenHeight() - SPLASH_HEIGHT) * 0.5);
    addChild(_preloaderSWF);
    rt::TweenOptions o;
    o.ease = rt::Ease::QuadOut;
    o.onComplete = [this] { splashTweenInComplete(); };
    rt::Tweens::instance().to(_subs, _preloaderSWF, 1.5, {{rt::Prop::Alpha, 1}}, o);
}

// The model is taken here because the class steps that follow write the screen list and game_1
// into it.
void TovinaAndroidCore::splashTweenInComplete() {
    _model = &GameModel::getInstance();
    loadClasses();
}

// One file has no number in its name; several are numbered from 1. With three files, n = 2 gives
// the base name followed by "_2" and the extension.
std::string TovinaAndroidCore::classFileURL(int n) const {
    std::string url = _classURL;
    if (_classFilesAmount > 1) url += "_" + std::to_string(n);
    return url + "." + rt::kMovieExtension;
}

void TovinaAndroidCore::loadClasses() {
    _classURL = std::string("assets/") + CLASS_FILE;
    _loaders.clear();
    _currentLoaderIndex = 0;
    loadNextClassFile();
}

// Raising the index before use makes the first file number 1. Ownership passes to _loaders before
// the load starts, so the loader outlives this call; raw is needed because the local pointer is
// empty after the move, and it stays valid when the vector grows.
void TovinaAndroidCore::loadNextClassFile() {
    const int n = ++_currentLoaderIndex;
    auto space = GameParams::classState().context ? GameParams::classState().context->classSpace : nullptr;
    auto loader = std::make_unique<rt::Loader>(space);
    loader->onComplete = _subs.bind([this] { classFileLoaded(); });
    loader->onError = _subs.bind([this](const std::string& error) { classesLoadError(error); });
    rt::Loader* raw = loader.get();
    _loaders.push_back(std::move(loader));
    raw->loadMovie(classFileURL(n));
}

// The files load strictly one after another. With three of them, indices 1 and 2 start the next
// load and index 3 moves on to the class lookup. A failed file comes through here as well and
// counts as done.
void TovinaAndroidCore::classFileLoaded() {
    if (_currentLoaderIndex < _classFilesAmount)
        loadNextClassFile();
    else
        classesLoadedHandler();
}

void TovinaAndroidCore::classesLoadError(const std::string& error) {
    // Start-up goes on without the file: the screens it should have held stay empty.
    rt::trace("CLASSES: cannot load " + classFileURL(_currentLoaderIndex) + ": " + error);
    classFileLoaded();
}

// The model first gets a full-length list of empty references, so each slot exists before it is
// filled. The lookup is then spread over timer ticks, one slot each.
void TovinaAndroidCore::classesLoadedHandler() {
    _classDomain = rt::ClassSpace::current();
    _screensListNames = kScreenClassNames;
    _model->setScreensList(std::vector<ClassRef>(CLASSES_AMOUNT));
    _currentClassIndex = 0;
    _step.start(FRAME, [this] { retriveNextClass(); });
}

// An empty reference means that the loaded movie lacks the class; classByName() is asked only for
// names the class space knows.
ClassRef TovinaAndroidCore::getClass(const std::string& name) const {
    if (!_classDomain || !_classDomain->hasClass(name)) return {};
    return GameModel::classByName(name);
}

// Handles one slot and arms the timer for the next. For slot 7, i is 7 and the index already 8, so
// the test further down asks whether another slot is left. The last slot arms no timer: the same
// call goes on to the game class, the loaders and the splash.
void TovinaAndroidCore::retriveNextClass() {
    const int i = _currentClassIndex++;
    if (i < CLASSES_AMOUNT) {
        const std::string& name = _screensListNames[i];
        if (!name.empty()) {
            ClassRef ref = getClass(name);
            // A class the movie lacks leaves its slot empty (never constructed).
            rt::trace("class slot " + std::to_string(i) + ": " + name + (ref ? "" : " (missing)"));
            // This is a copy of the model's list, so the change counts only once it is set back.
            auto list = _model->screensList();
            list[i] = std::move(ref);
            _model->setScreensList(std::move(list));
        } else {
            rt::trace("class slot " + std::to_string(i) + ": none");
        }
    }
    if (_currentClassIndex < CLASSES_AMOUNT) {
        _step.start(FRAME, [this] { retriveNextClass(); });
        return;
    }
    _screensListNames.clear();
    _model->game_1 = getClass(FROGS_CLASS);
    if (!_model->game_1) rt::trace(std::string("class ") + FROGS_CLASS + " (missing)");
    _model->game_2 = {};
    removeLoaders();
    hideSplash();
}

// The callbacks are cleared first so that unloading cannot call back into the start-up chain. The
// splash has its own loader, which stays while its clip is still on the display.
void TovinaAndroidCore::removeLoaders() {
    for (auto& loader : _loaders) {
        if (!loader) continue;
        loader->onComplete = nullptr;
        loader->onError = nullptr;
        loader->unloadAndStop();
    }
    _loaders.clear();
}

// Without a splash the completion is called directly, so the chain goes on the same way.
void TovinaAndroidCore::hideSplash() {
    if (!_preloaderSWF) {
        splashTweenOutComplete();
        return;
    }
    rt::TweenOptions o;
    o.ease = rt::Ease::QuadOut;
    o.onComplete = [this] { splashTweenOutComplete(); };
    rt::Tweens::instance().to(_subs, _preloaderSWF, 1.0, {{rt::Prop::Alpha, 0}}, o);
}

// The clip leaves the display and is released before the loader it came from. The cover goes up
// before preinit() is scheduled, so the stage is already black when that step runs.
void TovinaAndroidCore::splashTweenOutComplete() {
    if (_preloaderSWF && _preloaderSWF->parent()) _preloaderSWF->parent()->removeChild(_preloaderSWF.get());
    _preloaderSWF.reset();
    _splashLoader.reset();
    showIntroCover();
    _step.start(FRAME, [this] { preinit(); });
}

// Measured in full-screen units, because the design size is not set yet; showIntro() draws it
// again in scaled units.
void TovinaAndroidCore::showIntroCover() {
    auto& stage = stageRef();
    _introCover = rt::make<rt::Shape>();
    auto& g = _introCover->graphics();
    g.beginFill(0x000000, 1);
    g.drawRect(0, 0, stage.fullScreenWidth(), stage.fullScreenHeight());
    g.endFill();
    stage.addChild(_introCover);
}

// ---- The shell's steps ------------------------------------------------------------------------

void TovinaAndroidCore::configSize() {
    // Width is always the longer way round. A screen reported upright, with a stage of 768 by
    // 1366, gives width 1366 and height 768.
    auto& stage = stageRef();
    if (stage.fullScreenWidth() >= stage.fullScreenHeight()) {
        ScreenSize::classState().width = stage.stageWidth();
        ScreenSize::classState().height = stage.stageHeight();
    } else {
        ScreenSize::classState().width = stage.stageHeight();
        ScreenSize::classState().height = stage.stageWidth();
    }
    // Has to come before the scaled sizes are read, as it works them out from the width and height
    // just set. Adding 0.5 before the cast rounds to the nearest pixel: 1365.6 becomes 1366.
    ScreenSize::update();
    // Show-all: the design (scaled to the screen height) fills the screen, proportions kept.
    stage.setDesignSize(static_cast<int>(ScreenSize::scaledWidth() + 0.5),
                        static_cast<int>(ScreenSize::scaledHeight() + 0.5));
    stage.setScaleMode(rt::ScaleMode::ShowAll);
    // Centres the root: a full width of 1366 and a screen width of 1024 give 171.
    setX((stage.fullScreenWidth() - ScreenSize::classState().width) * 0.5);
    drawBlackFrame2();
}

// The second rectangle is the visible area widened by 107 on both sides (117 - 10, and 214 is
// twice 107): with x 100 and width 800 it runs from -7 to 1007. Both rectangles belong to one
// fill. The shape goes to the bottom of the navigation container, and without a container it is
// not displayed.
void TovinaAndroidCore::drawBlackFrame2() {
    _frame = rt::make<rt::Shape>();
    auto& g = _frame->graphics();
    const rt::Rect& v = ScreenSize::visible();
    g.beginFill(0x000000, 1);
    g.drawRect(0, 0, ScreenSize::scaledWidth(), ScreenSize::scaledHeight());
    g.drawRect(v.x - 117 + 10, 0, v.width + 214, v.height);
    g.endFill();
    if (_navigationContainer) _navigationContainer->addChildAt(_frame, 0);
}

// The order matters: Tovina::init() installs the iOS controller, and the Android one has to
// replace it afterwards.
void TovinaAndroidCore::init() {
    Tovina::init();
    _model->setDeviceTypeController(std::make_shared<DeviceController_Android>());
}

// The cover is redrawn to the scaled design size and put on the stage before the intro is built,
// then fades away from it. With no cover the completion is called directly, because it also
// creates the frame-pacing clip.
void TovinaAndroidCore::showIntro() {
    auto& stage = stageRef();
    if (_introCover) {
        auto& g = _introCover->graphics();
        g.clear();
        g.beginFill(0x000000, 1);
        g.drawRect(0, 0, ScreenSize::scaledWidth(), ScreenSize::scaledHeight());
        g.endFill();
        stage.addChild(_introCover);
    }
    Tovina::showIntro();
    if (!_introCover) {
        introCoverTweenOutComplete();
        return;
    }
    rt::TweenOptions o;
    o.ease = rt::Ease::QuadOut;
    o.onComplete = [this] { introCoverTweenOutComplete(); };
    rt::Tweens::instance().to(_subs, _introCover, 1.5, {{rt::Prop::Alpha, 0}}, o);
}

void TovinaAndroidCore::introCoverTweenOutComplete() {
    if (_introCover && _introCover->parent()) _introCover->parent()->removeChild(_introCover.get());
    _introCover.reset();
    // The frame-pacing clip: played while the application is active, never on the display.
    auto timeline = std::make_shared<rt::Timeline>();
    timeline->totalFrames = 2;
    _fpsEqualizer = rt::makeNamed<rt::MovieClip>("FPSEqualizer", timeline);
    _fpsEqualizer->play();
}

// Keys are heard only from the end of the intro, and a repeated call adds no second listener.
void TovinaAndroidCore::onIntroComplete() {
    Tovina::onIntroComplete();
    if (!_onKeyDown)
        _onKeyDown = stageRef().listen(rt::KeyboardEvent::KEY_DOWN, [this](rt::Event& e) {
            if (auto* k = dynamic_cast<rt::KeyboardEvent*>(&e)) keyDownHandler(*k);
        });
}

// The default action is prevented for every key, even a blocked or unknown one, so Back never
// falls through to the platform's own handling. Back leaves the application only from the title
// screen and otherwise goes to the previous screen.
void TovinaAndroidCore::keyDownHandler(rt::KeyboardEvent& e) {
    e.preventDefault();
    // Keys honour the navigation block: nothing happens during a transition.
    if (_navigationBlocked) return;
    switch (e.keyCode) {
        case rt::Keys::MENU:
        case rt::Keys::SEARCH:
            showIndexButtonHandler();
            break;
        case rt::Keys::BACK:
            if (_state == GameStates::MENU) {
                if (auto* p = platform(); p && p->device) p->device->exit();
            } else if (_state != GameStates::INDEX) {
                // With the index open Back does nothing: the index closes by its own buttons.
                loadPrev();
            }
            break;
        default:
            break;
    }
}

// ---- Deactivation and activation ------------------------------------------------------------

void TovinaAndroidCore::sendSoundRequest(const char* type, const char* group) {
    // Without a dispatcher the request is dropped.
    if (!_dispatcher) return;
    GameSoundEvent e(type, "", group);
    _dispatcher->dispatchEvent(e);
}

// The settings decide which groups are muted, apart from "characters", which is muted in any case.
// The base class comes last, with the global volume and the stop timer.
void TovinaAndroidCore::deactivateHandler() {
    auto& config = *_model->config;
    if (config.useMusic) sendSoundRequest(GameSoundEvent::MUTE_GROUP, "music");
    if (config.useLector) sendSoundRequest(GameSoundEvent::MUTE_GROUP, "lector");
    if (config.useSounds) sendSoundRequest(GameSoundEvent::MUTE_GROUP, "default");
    sendSoundRequest(GameSoundEvent::MUTE_GROUP, "characters");
    // A narration would go on silently: it is stopped.
    if (config.useLector) sendSoundRequest(GameSoundEvent::STOP_GROUP, "lector");
    // Only a running screen is frozen, so that activation does not wake one that an open index,
    // cutscene or external screen holds.
    auto& vo = _screenController->vo();
    // Without a current screen the flag is false, and the return then restores nothing.
    _screenFrozenAtDeactivation = vo && vo->state() == ScreenState::ACTIVE;
    if (_screenFrozenAtDeactivation) _screenController->freeze();
    Tovina::deactivateHandler();
}

// Reached only when the stop delay runs out. The clip may not exist yet, since it is made at the
// end of the intro.
void TovinaAndroidCore::stopAppOnDeactivate() {
    Tovina::stopAppOnDeactivate();
    if (_fpsEqualizer) _fpsEqualizer->stop();
}

// play() is called even after a short absence in which the clip was never stopped. Clearing the
// flag after the restore keeps a second activation from restoring the screen again.
void TovinaAndroidCore::activateHandler() {
    auto& config = *_model->config;
    if (config.useMusic) sendSoundRequest(GameSoundEvent::UNMUTE_GROUP, "music");
    if (config.useSounds) sendSoundRequest(GameSoundEvent::UNMUTE_GROUP, "default");
    if (config.useLector) sendSoundRequest(GameSoundEvent::UNMUTE_GROUP, "lector");
    if (_fpsEqualizer) _fpsEqualizer->play();
    if (_screenFrozenAtDeactivation) _screenController->restore();
    _screenFrozenAtDeactivation = false;
    Tovina::activateHandler();
}

}  // namespace tovina
