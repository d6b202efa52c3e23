// The screens of the generated pack under the screen controller: building each one (the frames
// that move its children onto the display, one per frame, until it is ready), the frame step of a
// running screen (advance, scripts and rendering into a 1366x768 surface), and the render alone of
// an animating screen as the window draws it at 1024x768 (only what changed, frame by frame).
//
// The pack is taken from $TOVINA_PACK_DIR, else from ../pack next to this program's folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/control/AccController.h"
#include "game/control/FrameTicker.h"
#include "game/control/ScreenController.h"
#include "game/control/sound/LectorController.h"
#include "game/control/sound/SoundController.h"
#include "game/events/GameDispatcher.h"
#include "game/model/AppContext.h"
#include "game/model/EmbeddedConfig.h"
#include "game/model/GameModel.h"
#include "game/model/ScreenSize.h"
#include "game/model/StarsParam.h"
#include "game/params/GameStates.h"
#include "game/utils/DeviceDetectUtils.h"
#include "game/view/ProgramClasses.h"
#include "game/vobjects/ConfigVO.h"
#include "runtime/core/runtime.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/movie_format.h"
#include "runtime/render/renderer.h"
#include "runtime/render/window.h"
#include "runtime/services/accelerometer.h"
#include "runtime/services/audio.h"
#include "runtime/services/device.h"
#include "runtime/services/platform.h"
#include "runtime/services/storage.h"

namespace {

namespace fs = std::filesystem;
using namespace tovina;

constexpr int kWidth = 1366, kHeight = 768;
constexpr int kWindowWidth = 1024, kWindowHeight = 768;
constexpr int kBuilds = 10;
constexpr int kWarmUp = 30, kMeasured = 300;
constexpr int kAnimatedWarmUp = 240;
// Bounds the build loops, so a screen that never reports ready ends in an error and not in an
// endless run.
constexpr int kMaxBuildFrames = 500;
// Divisor of budget_ratio: a median of 16.5 ms gives 0.5, and anything above 1 is over budget.
constexpr double kBudgetMs = 33.0;

// Pairs a slot with the class that fills it. The slot is used unchecked as an index into a list of
// SCREEN_SLOTS entries, so it must stay below that; slots not named here, such as 8 to 19, stay
// empty.
const std::vector<std::pair<int, const char*>> kScreens = {
    {0, "GameScreen_00_i2"}, {1, "GameScreen_01_i2"},   {2, "GameScreen_02_i2"},
    {3, "GameScreen_03_i2"}, {4, "GameScreen_04_i2"},   {5, "GameScreen_05_i2"},
    {6, "GameScreen_06_i2"}, {7, "GameScreen_07_i2_d"}, {20, "GameScreen_20_i2_demo"}};

// The variable wins whenever it is set, even to an empty string. Otherwise the link to the running
// program is resolved: /a/build/bench gives /a/pack. If the link cannot be read, the relative path
// "pack" is used.
std::string packRoot() {
    if (const char* dir = std::getenv("TOVINA_PACK_DIR")) return dir;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "pack" : (exe.parent_path().parent_path() / "pack").string();
}

// Takes a copy, so the caller's samples keep their order. An even count averages the two middle
// values: 1, 2, 4, 9 gives 3.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The world a screen is built in, as the shell sets it up after start-up.
struct World {
    std::string root = packRoot();
    int width, height;
    rt::Runtime runtime{width, height, true};
    rt::Platform platform;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<rt::ClassSpace> space;
    std::shared_ptr<rt::Sprite> layer, barLayer;
    std::shared_ptr<ScreenController> controller;
    std::string error;

    explicit World(int w = kWidth, int h = kHeight) : width(w), height(h) {
        platform.storage = rt::makeMemoryStorage();
        rt::DeviceOptions device;
        device.facts = *rt::deviceFactsFor("android");
        platform.device = rt::makeDevice(device);
        platform.audio = rt::makeRecordingAudio(root);
        platform.accelerometer = rt::makeNoAccelerometer();
        platform.assetRoot = root;
        rt::Platform::install(&platform);
        context = std::make_unique<AppContext>();
        space = std::make_unique<rt::ClassSpace>();
        ProgramClasses::registerAll();
        if (!space->loadFile(root, std::string("assets/all_demo.") + rt::kMovieExtension, &error)) return;

        DeviceDetectUtils::detect();
        ScreenSize::classState().width = width;
        ScreenSize::classState().height = height;
        ScreenSize::update();
        auto& model = GameModel::getInstance();
        std::vector<ClassRef> list(GameModel::SCREEN_SLOTS);
        for (auto& [slot, name] : kScreens) list[std::size_t(slot)] = GameModel::classByName(name);
        model.setScreensList(list);

        auto& bus = GameDispatcher::getInstance();
        auto& stage = runtime.stage();
        FrameTicker::getInstance().setStage(stage);
        controller = std::make_shared<ScreenController>(bus);
        model.soundController = std::make_shared<SoundController>(bus, model);
        model.lectorController = std::make_shared<LectorController>(bus, model);
        auto doc = ConfigVO::parseDocument(EmbeddedConfig::text(), &error);
        if (!doc) return;
        model.init(*doc, stage);

        layer = rt::make<rt::Sprite>();
        layer->setX(ScreenSize::position().x);
        barLayer = rt::make<rt::Sprite>();
        barLayer->setX(ScreenSize::marginX());
        stage.addChild(layer);
        stage.addChild(barLayer);
        error.clear();
    }
    ~World() {
        controller.reset();
        runtime.stage().removeChildren();
        space.reset();
        context.reset();
        rt::Platform::install(nullptr);
    }

    // Starts the build of a screen; false when it did not become ready.
    void init(int slot, bool* ready) {
        auto& model = GameModel::getInstance();
        model.config->setScreenIndex(slot);
        StarsParam::classState().currentID = slot;
        *ready = false;
        // The flag is written through a pointer, so the caller keeps it alive while it steps
        // frames. A later call replaces the callback along with its pointer.
        controller->onScreenReady = [ready] { *ready = true; };
        controller->init(model.config->currentScreen, layer, barLayer, 0);
        // Runs before the caller takes its first timestamp, which keeps this work out of the
        // measured frames.
        runtime.runDue();  // the extra assets
    }
};

// One iteration: a whole build, timed frame by frame (the loads of extra assets are not timed).
void BM_BuildScreen(benchmark::State& state) {
    World world;
    if (!world.error.empty()) {
        state.SkipWithError(("the pack: " + world.error).c_str());
        return;
    }
    const int slot = int(state.range(0));
    std::vector<double> frameMs;
    int frames = 0;
    for (auto _ : state) {
        bool ready = false;
        // Starting the build is outside the timestamps; just the stepFrame calls below add to the
        // total.
        world.init(slot, &ready);
        double total = 0;
        int n = 0;
        while (!ready && n < kMaxBuildFrames) {
            auto t0 = std::chrono::steady_clock::now();
            world.runtime.stepFrame();
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            total += s;
            frameMs.push_back(s * 1000);
            ++n;
        }
        // With manual timing the reported time is this sum, so three frames of 2, 3 and 4 ms make
        // an iteration of 9 ms.
        state.SetIterationTime(total);
        if (!ready) {
            state.SkipWithError("the screen never became ready");
            return;
        }
        // Holds the frame count of the latest build, whereas frameMs gathers the frames of all the
        // builds for the median and the maximum.
        frames = n;
        // Ends this screen before the next iteration builds it again on the same layers.
        world.controller->dispose();
    }
    state.counters["frames"] = frames;
    state.counters["children"] = world.controller->childs();
    state.counters["median_frame_ms"] = median(frameMs);
    state.counters["max_frame_ms"] = frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end());
}

// Builds and starts the screen of `slot`; false (with the benchmark skipped) when it cannot.
bool startScreen(benchmark::State& state, World& world) {
    if (!world.error.empty()) {
        state.SkipWithError(("the pack: " + world.error).c_str());
        return false;
    }
    bool ready = false;
    world.init(int(state.range(0)), &ready);
    for (int n = 0; !ready && n < kMaxBuildFrames; ++n) world.runtime.stepFrame();
    if (!ready) {
        state.SkipWithError("the screen never became ready");
        return false;
    }
    // The shell's state for the screen (screen 2 makes bubbles only on a story screen).
    GameStates::classState().currentState = state.range(0) == 0 ? GameStates::MENU : GameStates::SCREEN;
    world.controller->start();
    world.controller->startAccelerometer();
    world.controller->playMusic();
    return true;
}

// One iteration: one frame of a built, started screen, rendered.
void BM_RunningScreenFrame(benchmark::State& state) {
    World world;
    if (!startScreen(state, world)) return;
    rt::BitmapData surface(kWidth, kHeight, false, 0xFF000000);
    rt::Renderer renderer;
    world.runtime.setRenderHook([&] { renderer.renderStage(world.runtime.stage(), surface); });
    for (int i = 0; i < kWarmUp; ++i) world.runtime.stepFrame();
    std::vector<double> ms;
    ms.reserve(kMeasured);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        world.runtime.stepFrame();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    world.runtime.setRenderHook(nullptr);
    const double med = median(ms);
    state.counters["median_ms"] = med;
    state.counters["budget_ratio"] = med / kBudgetMs;
}

// One iteration: the render of one frame of an animating screen as the window draws it (only the
// parts that changed since the frame before, over it, shown part by part), at 1024x768; the frame's
// advance and scripts are not timed.
void BM_ScreenRender(benchmark::State& state) {
    World world(kWindowWidth, kWindowHeight);
    if (!startScreen(state, world)) return;
    // A window of the screen's size (SDL's dummy video unless SDL_VIDEODRIVER says otherwise), so
    // frames go straight into its surface.
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string why;
    auto window = rt::WindowPresenter::create("bench_screen", kWindowWidth, kWindowHeight, &why);
    if (!window) {
        state.SkipWithError(("no window: " + why).c_str());
        return;
    }
    rt::BitmapData frame(kWindowWidth, kWindowHeight, false, 0xFF000000);
    rt::Renderer renderer;
    double renderSeconds = 0, changedPixels = 0;
    world.runtime.setRenderHook([&] {
        auto t0 = std::chrono::steady_clock::now();
        const auto parts = window->drawFrame(renderer, world.runtime.stage(), nullptr, frame);
        renderSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        changedPixels = 0;
        for (const rt::Rect& r : parts) changedPixels += r.width * r.height;
    });
    // Frames on the clock, so that timers and tweens run (screen 2's bubbles come on a timer).
    for (int i = 0; i < kAnimatedWarmUp; ++i) world.runtime.runFrames(1);
    std::vector<double> ms, share;
    ms.reserve(kMeasured);
    for (auto _ : state) {
        world.runtime.runFrames(1);
        state.SetIterationTime(renderSeconds);
        ms.push_back(renderSeconds * 1000);
        share.push_back(changedPixels / (double(kWindowWidth) * kWindowHeight));
    }
    world.runtime.setRenderHook(nullptr);
    state.counters["median_ms"] = median(ms);
    state.counters["redrawn_share"] = median(share);
}

// Registers one run per screen; the benchmark reads the slot back with state.range(0).
void screenArgs(benchmark::internal::Benchmark* b) {
    for (auto& [slot, name] : kScreens) b->Arg(slot);
}

BENCHMARK(BM_BuildScreen)
    ->Apply(screenArgs)
    ->Iterations(kBuilds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunningScreenFrame)
    ->Apply(screenArgs)
    ->Iterations(kMeasured)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The title and screens 1, 2 and 4.
BENCHMARK(BM_ScreenRender)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(kMeasured)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
