/*
 * Turns the options into a running scene, drives it until something asks it to end, and takes it
 * all down in a fixed order. run() calls setUp(), then one of two loops: the headless one moves a
 * virtual clock by what the script waits for, the window one pumps the runtime and sleeps in the
 * SDL event queue. SDL events and script commands meet in the same methods (key, lifeCycle,
 * screenPointer), where an open sheet gets the input before the stage does. The loops end on quit_
 * or exitRequested_, or when stopCode() reports a stop signal or a broken trace.
 */
#include "app.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "runtime/core/file_read.h"
#include "runtime/core/runtime.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/render/image.h"
#include "runtime/render/renderer.h"
#include "runtime/render/window.h"
#include "runtime/services/accelerometer.h"
#include "runtime/services/audio.h"
#include "runtime/services/device.h"
#include "runtime/services/dialogs.h"
#include "runtime/services/storage.h"
#include "stop_signals.h"

#ifndef TOVINA_VERSION
#define TOVINA_VERSION "0.0.0"
#endif
#ifndef TOVINA_DEFAULT_PACK_DIR
// Left empty, resolveAssets() has no built-in folder to try and falls back to the current one.
#define TOVINA_DEFAULT_PACK_DIR ""
#endif

namespace fs = std::filesystem;

namespace app {

namespace {

// SDL key -> runtime key code (0: not passed on).
int keyCodeOf(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return rt::Keys::BACK;
        case SDLK_F1:
        case SDLK_MENU:
            return rt::Keys::MENU;
        case SDLK_F3:
        case SDLK_AC_SEARCH:
            return rt::Keys::SEARCH;
        case SDLK_LEFT:
            return rt::Keys::LEFT;
        case SDLK_RIGHT:
            return rt::Keys::RIGHT;
        case SDLK_UP:
            return rt::Keys::UP;
        case SDLK_DOWN:
            return rt::Keys::DOWN;
        case SDLK_RETURN:
            return rt::Keys::ENTER;
        case SDLK_SPACE:
            return rt::Keys::SPACE;
        default:
            break;
    }
    // SDL's letter keys have lower-case ASCII values, the runtime's codes are upper case: SDLK_c
    // gives 'A' + 2 = 'C'. Digits keep their ASCII value.
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    return 0;
}

}  // namespace

App::App(Options options) : opt_(std::move(options)) {}

// run() has already torn down on both of its paths; this call then finds the pointers empty and
// the SDL flag cleared.
App::~App() { tearDown(); }

// A root given in the options wins even if it does not exist, so that checkAssets() can report it
// instead of another folder being used silently.
std::string App::resolveAssets() const {
    if (!opt_.assets.empty()) return opt_.assets;
    std::error_code ec;
    std::string pack = TOVINA_DEFAULT_PACK_DIR;
    if (!pack.empty() && fs::is_directory(pack, ec)) return pack;
    return ".";  // files are named "assets/...", so this is ./assets
}

// SDL allocates the path, so it goes back through SDL_free. A null result leads to the relative
// folder "data".
std::string App::resolveDataDir() const {
    if (!opt_.dataDir.empty()) return opt_.dataDir;
    std::string dir;
    if (char* p = SDL_GetPrefPath("zubri", "tovina")) {
        dir = p;
        SDL_free(p);
    }
    return dir.empty() ? std::string("data") : dir;
}

// Stops at the first failure with the reason in `error` and leaves what it has built in place;
// run() then calls tearDown(), which must cope with members that were never set.
bool App::setUp(std::string& error) {
    renderer_ = std::make_unique<rt::Renderer>();
    if (opt_.headless) {
        // No display and no sound device, whatever the environment says.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // The whole script is read and checked before anything runs.
    Script script;
    if (!opt_.script.empty()) {
        std::string text, why;
        if (!rt::readWholeFile(opt_.script, kMaxScriptBytes, text, &why)) {
            error = "cannot read the script " + opt_.script + ": " + why;
            return false;
        }
        try {
            script = parseScript(std::move(text), opt_.script);
        } catch (const ScriptError& e) {
            error = e.what();
            return false;
        }
    }
    if (!opt_.trace.empty() && !trace_.open(opt_.trace, error)) return false;

    platform_.assetRoot = resolveAssets();
    if (!checkAssets(platform_.assetRoot, error)) return false;

    // Has to be set before SDL_Init: the event subsystem reads the hint when it starts, and its
    // own handlers would turn these signals into SDL_QUIT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM are the app's own
    Uint32 sdlFlags = opt_.headless ? 0 : (SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_Init(sdlFlags) != 0) {
        error = std::string("SDL_Init: ") + SDL_GetError();
        return false;
    }
    // Set before the next check can fail, so that tearDown() calls SDL_Quit on every later way
    // out.
    sdlInited_ = true;
    if (!opt_.headless && !checkDisplay(error)) return false;

    runtime_ = std::make_unique<rt::Runtime>(opt_.width, opt_.height, opt_.headless);
    // A given seed wins. Without one a headless run uses 1, so its random numbers repeat from run
    // to run, while a window run starts from the performance counter and differs.
    random_.seed(opt_.seed ? *opt_.seed
                           : (opt_.headless ? 1 : static_cast<std::uint64_t>(SDL_GetPerformanceCounter())));

    if (!opt_.headless) {
        std::string why;
        presenter_ = rt::WindowPresenter::create("tovina", opt_.width, opt_.height, &why);
        if (!presenter_) {
            error = "cannot open a window: " + why + " (try --headless)";
            return false;
        }
    }

    platform_.storage = rt::makeFileStorage(resolveDataDir());
    platform_.audio =
        opt_.headless ? rt::makeRecordingAudio(platform_.assetRoot) : rt::makeMixerAudio(platform_.assetRoot);
    // The sheets are drawn over the stage in both modes, so a screenshot shows what a window shows.
    sheets_ = rt::makeSheetDialogs(opt_.width, opt_.height);
    // One object with two holders: the scene reaches it as the platform's dialog service, the app
    // through sheets_ to route input and draw the overlay. tearDown() has to drop both.
    platform_.dialogs = sheets_;
    rt::DeviceOptions dev;
    // A device name without known facts gives the default ones. Language, version and screen size
    // come from the options in either case.
    dev.facts = rt::deviceFactsFor(opt_.device).value_or(rt::DeviceFacts{});
    dev.facts.language = opt_.lang;
    dev.facts.version = TOVINA_VERSION;
    dev.facts.screenWidth = opt_.width;
    dev.facts.screenHeight = opt_.height;
    dev.window = !opt_.headless;
    // Only sets a flag, so the code that asked to leave returns normally and the loop ends at its
    // next check. The callback holds `this`, so the device must not outlive the app.
    dev.onExit = [this] { exitRequested_ = true; };
    platform_.device = rt::makeDevice(std::move(dev));
    platform_.accelerometer = rt::makeNoAccelerometer();
    // Installs a pointer to a member, once its services are filled in and before the scene boots.
    // tearDown() withdraws it before platform_ is emptied.
    rt::Platform::install(&platform_);

    auto& stage = runtime_->stage();
    // The option has three states: unset leaves the choice to the device's facts, true or false
    // overrides them.
    bool touch = opt_.touch ? *opt_.touch : platform_.device->facts().touchScreen;
    stage.setInputMode(touch ? rt::InputMode::Touch : rt::InputMode::Mouse);

    if (!opt_.headless) {
        // Headless runs draw only when a screenshot asks: the picture is the same, the run faster.
        frame_ = std::make_shared<rt::BitmapData>(opt_.width, opt_.height, false, 0xFF000000);
        // The hook draws through frame_ and presenter_, so tearDown() clears it before either of
        // them goes.
        runtime_->setRenderHook([this] { renderFrame(); });
    }

    // With no script, or one without commands, runner_ stays null, which both loops take as
    // nothing to play.
    if (!script.commands.empty())
        runner_ = std::make_unique<ScriptRunner>(std::move(script), opt_.script, *this);

    // Must live as long as the scene, which may keep its address, as DemoScene has a pointer for.
    // tearDown() therefore resets scene_ first.
    ctx_ = std::make_unique<AppContext>(AppContext{*runtime_, platform_, opt_, random_});
    scene_ = makeScene();
    scene_->boot(*ctx_);
    // What start-up left for the loop's first turn runs before the script's first line.
    runtime_->runDue();
    // A trace that broke during start-up counts as a failed start: run() returns 1 for it, not the
    // 2 that stopCode() gives later.
    if (trace_.failed()) {
        error = trace_.error();
        return false;
    }
    return true;
}

// A pack is recognised by one marker file, chosen by the scene. For the game it is required; for
// the demo its absence only prints a note, since that scene can be built in code. Whether the root
// is a folder is tested only when the options name it.
bool App::checkAssets(const std::string& root, std::string& error) const {
    std::error_code ec;
    if (!opt_.assets.empty() && !fs::is_directory(root, ec)) {
        error = "the asset root " + root + " is not a folder";
        return false;
    }
    PackMarker marker = packMarker(opt_);
    if (fs::is_regular_file(fs::path(root) / marker.file, ec)) return true;
    std::string what = "the asset root " + root + " holds no pack (no " + marker.file + ")";
    if (marker.required) {
        error = what + "; --assets names the folder that holds assets/";
        return false;
    }
    std::fprintf(stderr, "tovina: %s; the scene is built in code\n", what.c_str());
    return true;
}

bool App::checkDisplay(std::string& error) const {
    // Without a display SDL falls back to a driver that shows nothing; only an explicit
    // SDL_VIDEODRIVER may choose one of those.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    if (name != "offscreen" && name != "dummy") return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // SDL_VIDEODRIVER may hold a list such as "x11,dummy", so the driver's name is searched for in
    // it, not compared with the whole value.
    if (asked && std::string(asked).find(name) != std::string::npos) return true;
    auto env = [](const char* var) {
        const char* v = SDL_getenv(var);
        return std::string(v ? v : "");
    };
    const std::string x = env("DISPLAY"), wayland = env("WAYLAND_DISPLAY");
    // Tells two cases apart for the user: no display is configured at all, or one is named but SDL
    // could not use it.
    if (x.empty() && wayland.empty())
        error = "no display: DISPLAY and WAYLAND_DISPLAY are unset (try --headless)";
    else
        error =
            "cannot open the display (DISPLAY=" + x + ", WAYLAND_DISPLAY=" + wayland + "; try --headless)";
    return false;
}

// SIGINT, number 2, gives 130, as shells report a process ended by a signal. The signal is looked
// at first, so its code wins when the trace has failed too.
int App::stopCode() {
    if (int sig = stopSignal()) {
        std::string why = std::string("stopped by ") + stopSignalName(sig);
        rt::trace(why);
        std::fprintf(stderr, "tovina: %s\n", why.c_str());
        return 128 + sig;
    }
    if (trace_.failed()) {
        std::fprintf(stderr, "tovina: %s\n", trace_.error().c_str());
        return 2;
    }
    return 0;
}

// Goes from the users down to what they use: the scene shuts down while its context, the services
// and the runtime still answer, and SDL goes last.
void App::tearDown() {
    if (scene_) scene_->shutdown();
    scene_.reset();
    runner_.reset();
    ctx_.reset();
    if (runtime_) runtime_->setRenderHook({});
    // Withdraws the platform only if it is still this app's own, so one installed by somebody else
    // stays.
    if (rt::Platform::currentOrNull() == &platform_) rt::Platform::install(nullptr);
    platform_ = rt::Platform{};
    sheets_.reset();
    trace_.close();  // while the runtime still tells the time of the last records
    runtime_.reset();
    presenter_.reset();
    frame_.reset();
    renderer_.reset();
    // presenter_ must be gone by now, because SDL_Quit ends the video subsystem its window belongs
    // to.
    if (sdlInited_) SDL_Quit();
    sdlInited_ = false;
}

// The exit code is 1 when start-up fails, 2 when the trace cannot be written, 128 plus the number
// for a stop signal, the runner's own code for a failed script, and otherwise 0.
int App::run() {
    // Comes before setUp(), so that a signal during a long start-up is noted and ends the run at
    // the loop's first stopCode().
    installStopSignals();
    std::string error;
    if (!setUp(error)) {
        std::fprintf(stderr, "tovina: %s\n", error.c_str());
        tearDown();
        return 1;
    }
    int code = opt_.headless ? runHeadless() : runWindow();
    // Read before tearDown(), because closing the trace can fail by itself. Such a late failure
    // changes the code only if it is still 0.
    const bool traceFailedBefore = trace_.failed();
    tearDown();
    if (code == 0 && trace_.failed() && !traceFailedBefore) {  // the last flush of the trace
        std::fprintf(stderr, "tovina: %s\n", trace_.error().c_str());
        code = 2;
    }
    return code;
}

// A stop comes before the script's own result: if SIGINT arrives while the last command runs, the
// process returns 130 and not the script's code.
int App::afterScript(ScriptRunner::State s) {
    if (int code = stopCode()) return code;
    if (s == ScriptRunner::State::Failed) {
        rt::trace("script failed: " + runner_->error());
        std::fprintf(stderr, "tovina: %s\n", runner_->error().c_str());
        return runner_->exitCode();
    }
    return 0;
}

// Time passes here only through advance() and runFrames(). Each turn polls the runner, asks what
// it waits for and moves the clock a little towards it, without sleeping.
int App::runHeadless() {
    if (!runner_) {
        // Nothing to play: boot and show one frame.
        runtime_->runFrames(1);
        return stopCode();
    }
    while (!exitRequested_) {
        if (int code = stopCode()) return code;
        auto s = runner_->poll();
        if (s != ScriptRunner::State::Running) return afterScript(s);
        auto need = runner_->need();
        switch (need.kind) {
            // With 250 ms left this takes steps of 1 ms, with 0.4 left one step of 0.4. The lower
            // bound of 0.001 keeps the clock moving when the target is already reached, so the
            // loop cannot stand still.
            case ScriptRunner::Need::Kind::Time:
                // Small steps, so that an exit stops the clock where it happened.
                runtime_->advance(std::clamp(need.untilMs - runtime_->now(), 0.001, 1.0));
                break;
            case ScriptRunner::Need::Kind::Frames:
                runtime_->runFrames(1);
                break;
            // There is no target time to aim at here, so the clock goes on by 1 ms and the runner
            // is asked again.
            case ScriptRunner::Need::Kind::Record:
            case ScriptRunner::Need::Kind::Nothing:
                runtime_->advance(1);
                break;
        }
    }
    return 0;
}

// A script that ends well leaves the window open until the user or the scene closes it; any other
// end breaks the loop with its code.
int App::runWindow() {
    bool scriptDone = !runner_;
    int code = 0;
    while (!quit_ && !exitRequested_) {
        if (int stop = stopCode()) return stop;
        double due = runtime_->pump();
        if (!scriptDone) {
            auto s = runner_->poll();
            if (s != ScriptRunner::State::Running) {
                scriptDone = true;
                code = afterScript(s);
                if (s != ScriptRunner::State::Done) break;
            } else {
                // Keeps the runner polled every few milliseconds even when the runtime has nothing
                // due: a due time of 9 becomes 2.
                due = std::min(due, 2.0);
            }
        }
        SDL_Event e;
        // Up to the next due time, rounded up: a wait of 0 would spin until then.
        int waitMs = static_cast<int>(std::ceil(std::clamp(due, 0.0, 10.0)));
        // Waits for the first event only and then drains the queue, so a burst of mouse moves does
        // not cost a turn of the loop for each.
        if (SDL_WaitEventTimeout(&e, waitMs)) {
            handleEvent(e);
            while (SDL_PollEvent(&e)) handleEvent(e);
        }
    }
    return code;
}

void App::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The device's screen keeps its size: the window shows it letterboxed.
                    redrawWindow();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    // Minimising can bring both a minimised and a focus-lost event; active_ lets
                    // only the first one through, and likewise on the way back.
                    if (!active_) lifeCycle(LifeCycle::Activate);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (active_) lifeCycle(LifeCycle::Deactivate);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    redrawWindow();
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            lifeCycle(LifeCycle::Suspend);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so a held key gives one press and one release. Code 0 means
            // the runtime has no use for the key.
            if (!e.key.repeat) {
                if (int code = keyCodeOf(e.key.keysym.sym)) key(code, e.type == SDL_KEYDOWN);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of touches. Those are skipped here because the
            // finger events below carry them; otherwise one tap would press twice, as id 0 and as
            // the finger's id.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                screenPointer(PointerOp::Press, toScreen(e.button.x, e.button.y), 0);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                screenPointer(PointerOp::Release, toScreen(e.button.x, e.button.y), 0);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                screenPointer(PointerOp::Move, toScreen(e.motion.x, e.motion.y), 0);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The reverse case: a touch that SDL made from the mouse has already come in as a
            // mouse event.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // Finger positions run from 0 to 1 across the window, so they are scaled first: 0.5 in
            // a window 800 wide is 400.
            int ww = 0, wh = 0;
            if (presenter_) presenter_->windowSize(ww, wh);
            const rt::Point at = toScreen(e.tfinger.x * ww, e.tfinger.y * wh);
            // A move or release of a finger that is not in the map is dropped.
            auto it = fingers_.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                // With ids 1 and 3 in use the next finger gets 2, so the stage sees small ids
                // however SDL numbers its fingers.
                int id = 1;  // the lowest free one; the mouse is 0
                auto taken = [&](int n) {
                    return std::any_of(fingers_.begin(), fingers_.end(),
                                       [n](auto& f) { return f.second == n; });
                };
                while (taken(id)) ++id;
                fingers_[e.tfinger.fingerId] = id;
                screenPointer(PointerOp::Press, at, id);
            } else if (it != fingers_.end()) {
                // Copied out first, since the erase below invalidates the iterator.
                int id = it->second;
                if (e.type == SDL_FINGERUP) {
                    fingers_.erase(it);
                    screenPointer(PointerOp::Release, at, id);
                } else {
                    screenPointer(PointerOp::Move, at, id);
                }
            }
            break;
        }
        default:
            break;
    }
}

// Does nothing without a window. frame_ has to keep its pixels between calls, because drawFrame()
// repaints only the changed parts over them.
void App::renderFrame() {
    if (!frame_ || !presenter_) return;
    // Only what changed is drawn again, over the last frame; nothing when nothing changed.
    presenter_->drawFrame(*renderer_, runtime_->stage(), sheets_ ? sheets_->overlay() : nullptr, *frame_);
}

// The invalidate() must come first: with an unchanged stage drawFrame() would otherwise have
// nothing to show, and the uncovered window would stay blank.
void App::redrawWindow() {
    if (!presenter_) return;
    presenter_->invalidate();
    renderFrame();
}

rt::Point App::toScreen(double windowX, double windowY) const {
    if (!presenter_ || !frame_) return {windowX, windowY};
    return presenter_->letterbox(frame_->width(), frame_->height()).toFrame({windowX, windowY});
}

// Ignores empty sizes and the present one. The frame is replaced because its size is fixed, and
// the presenter is invalidated because the new frame holds no earlier picture. The stage comes
// last, so whatever its resize sets off finds frame and sheets at the new size.
void App::resizeScreen(int w, int h) {
    auto& stage = runtime_->stage();
    if (w <= 0 || h <= 0 || (w == stage.fullScreenWidth() && h == stage.fullScreenHeight())) return;
    if (frame_) frame_ = std::make_shared<rt::BitmapData>(w, h, false, 0xFF000000);
    if (presenter_) presenter_->invalidate();
    if (sheets_) sheets_->setScreenSize(w, h);
    stage.resizeScreen(w, h);
}

// The sheet is asked first, and what it takes never reaches the stage. It is not given the id, so
// it cannot tell one finger from another; the stage can, with 0 for the mouse.
void App::screenPointer(PointerOp op, rt::Point d, int id) {
    auto& stage = runtime_->stage();
    // An open sheet takes every pointer, as a system sheet would.
    if (sheets_) {
        bool taken = false;
        switch (op) {
            case PointerOp::Press:
                taken = sheets_->pointerDown(d);
                break;
            case PointerOp::Move:
                taken = sheets_->pointerMove(d);
                break;
            case PointerOp::Release:
                taken = sheets_->pointerUp(d);
                break;
        }
        if (taken) return;
    }
    switch (op) {
        case PointerOp::Press:
            stage.pointerDown(d.x, d.y, id);
            break;
        case PointerOp::Move:
            stage.pointerMove(d.x, d.y, id);
            break;
        case PointerOp::Release:
            stage.pointerUp(d.x, d.y, id);
            break;
    }
}

// Script points are in stage coordinates. Converting them to screen pixels lets them share the
// path of window input, sheets included: under a transform that only scales by 2, (10, 20) becomes
// (20, 40).
void App::pointer(PointerOp op, rt::Point p, int id) {
    screenPointer(op, runtime_->stage().deviceTransform().apply(p), id);
}

void App::key(int code, bool down) {
    auto& stage = runtime_->stage();
    if (sheets_ && sheets_->key(code, down)) return;
    if (!down) {
        stage.keyUp(code);
        return;
    }
    // The device's own default for Back: leave the application.
    if (stage.keyDown(code) && code == rt::Keys::BACK) platform_.device->exit();
}

// active_ is kept here, for script and window alike, so a focus-lost event after a script's
// Deactivate is not passed on again. Suspend leaves it unchanged.
void App::lifeCycle(LifeCycle what) {
    switch (what) {
        case LifeCycle::Activate:
            active_ = true;
            platform_.device->activate();
            break;
        case LifeCycle::Deactivate:
            active_ = false;
            platform_.device->deactivate();
            break;
        case LifeCycle::Suspend:
            platform_.device->suspend();
            break;
    }
}

// The size event SDL sends for the window only redraws it, so the screen itself is resized here.
// Headless, that is the whole job.
void App::resize(int width, int height) {
    if (presenter_) SDL_SetWindowSize(presenter_->window(), width, height);
    resizeScreen(width, height);
}

bool App::dialog(int index, bool cancel, std::string& error) {
    if (!platform_.dialogs || !platform_.dialogs->isOpen()) {
        error = "no dialog is open";
        return false;
    }
    bool ok = cancel ? platform_.dialogs->cancel() : platform_.dialogs->answer(index);
    if (!ok) error = "the open dialog has no action " + std::to_string(index);
    return ok;
}

// Returns -1 when no dialog is open, which keeps that apart from 0, an open dialog without
// actions.
int App::dialogActions() const {
    auto open = platform_.dialogs ? platform_.dialogs->openDialog() : std::nullopt;
    return open ? static_cast<int>(open->actions.size()) : -1;
}

// Draws into a bitmap of its own at the stage's present size, so it works without a window and
// leaves frame_ alone.
bool App::screenshot(const std::string& file, std::string& error) {
    fs::path path(file);
    // With a shots folder "out", the name "a/b.png" is written to out/a/b.png; an absolute path is
    // used as given.
    if (path.is_relative() && !opt_.shots.empty()) path = fs::path(opt_.shots) / path;
    std::error_code ec;
    // The error code is not looked at: if the folder cannot be made, savePng() fails just below
    // and gives the reason.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    auto& stage = runtime_->stage();
    rt::BitmapData shot(stage.fullScreenWidth(), stage.fullScreenHeight(), false, 0xFF000000);
    renderer_->renderStage(stage, shot, sheets_ ? sheets_->overlay() : nullptr);
    std::string why;
    if (!rt::savePng(shot, path.string(), &why)) {
        error = "cannot write " + path.string() + ": " + why;
        return false;
    }
    return true;
}

}  // namespace app
