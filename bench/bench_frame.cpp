// The frame step of a fixed scene that other clip runtimes can run too: a 1152x768 stage with 300
// clips, clip i at ((i % 20) * 56, floor(i / 20) * 50), each a 120-frame looping timeline with
// labels "fps30" (1), "fps30_1" (31), "fps30_2" (61), "fps60" (91) and one child: a 40x40 square
// drawn at (-20, -20) whose x, y and rotation go linearly from (20, 20, 0) at frame 1 to
// (40, 40, 360) at frame 120. Scripts on frames 10, 20, ..., 120 count; the clips with i % 4 == 3
// also go to "fps30_1" from frame 90. After 60 warm-up and 600 measured frames the count is 19875.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "runtime/core/movie_clip.h"
#include "runtime/core/runtime.h"
#include "runtime/core/stage.h"
#include "runtime/render/renderer.h"

namespace {

constexpr int kStageW = 1152, kStageH = 768, kClips = 300;
constexpr int kWarmUp = 60, kMeasured = 600;
constexpr long kExpectedCount = 19875;
constexpr double kBudgetMs = 33.0;

class SquareFactory : public rt::SymbolFactory {
  public:
    std::shared_ptr<rt::DisplayObject> instantiate(const std::string&, const std::string& name) override {
        auto s = rt::makeNamed<rt::Shape>(name);
        s->graphics().beginFill(0x3366CC);
        s->graphics().drawRect(-20, -20, 40, 40);
        s->graphics().endFill();
        return s;
    }
};

struct Scene {
    std::unique_ptr<rt::Runtime> runtime;
    SquareFactory factory;
    long counter = 0;

    Scene() : runtime(std::make_unique<rt::Runtime>(kStageW, kStageH, true)) {
        auto tl = std::make_shared<rt::Timeline>();
        tl->totalFrames = 120;
        tl->labels = {{"fps30", 1}, {"fps30_1", 31}, {"fps30_2", 61}, {"fps60", 91}};
        rt::Placement p;
        p.depth = 1;
        p.firstFrame = 1;
        p.lastFrame = 120;
        p.symbol = "square";
        p.name = "square";
        rt::PlacementKey a, b;
        a.frame = 1, a.x = 20, a.y = 20, a.rotation = 0;
        b.frame = 120, b.x = 40, b.y = 40, b.rotation = 360;
        p.keys = {a, b};
        tl->placements = {p};

        auto& stage = runtime->stage();
        for (int i = 0; i < kClips; ++i) {
            rt::ConstructionContext cc;
            cc.timeline = tl;
            cc.factory = &factory;
            rt::setPendingConstruction(cc);
            auto clip = std::make_shared<rt::MovieClip>();
            rt::MovieClip* c = clip.get();
            for (int f = 10; f <= 120; f += 10) {
                if (f == 90 && i % 4 == 3) {
                    clip->addFrameScript(f, [this, c] {
                        ++counter;
                        c->gotoAndPlay("fps30_1");
                    });
                } else {
                    clip->addFrameScript(f, [this] { ++counter; });
                }
            }
            rt::finishConstruction(clip);
            clip->setX((i % 20) * 56);
            clip->setY((i / 20) * 50);
            stage.addChild(clip);
        }
    }
    ~Scene() {
        runtime->stage().removeChildren();
        runtime.reset();
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// Measures kMeasured frames one by one after the warm-up; `render` adds drawing into the surface.
void runFrames(benchmark::State& state, bool render) {
    Scene scene;
    rt::BitmapData surface(kStageW, kStageH, false, 0xFFFFFFFF);
    rt::Renderer renderer;
    if (render) scene.runtime->setRenderHook([&] { renderer.renderStage(scene.runtime->stage(), surface); });
    for (int i = 0; i < kWarmUp; ++i) scene.runtime->stepFrame();
    std::vector<double> ms;
    ms.reserve(kMeasured);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        scene.runtime->stepFrame();
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    if (scene.counter != kExpectedCount) {
        state.SkipWithError(("counter is " + std::to_string(scene.counter) + ", expected 19875").c_str());
        return;
    }
    double med = median(ms);
    state.counters["median_ms"] = med;
    state.counters["budget_ratio"] = med / kBudgetMs;
}

void BM_AdvanceAndScripts(benchmark::State& state) { runFrames(state, false); }
void BM_AdvanceAndRender(benchmark::State& state) { runFrames(state, true); }

// Drawing alone: each frame is advanced untimed, then only its rendering is measured.
void BM_RasterOnly(benchmark::State& state) {
    Scene scene;
    rt::BitmapData surface(kStageW, kStageH, false, 0xFFFFFFFF);
    rt::Renderer renderer;
    for (int i = 0; i < kWarmUp; ++i) scene.runtime->stepFrame();
    std::vector<double> ms;
    ms.reserve(kMeasured);
    for (auto _ : state) {
        scene.runtime->stepFrame();
        auto t0 = std::chrono::steady_clock::now();
        renderer.renderStage(scene.runtime->stage(), surface);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["median_ms"] = median(ms);
}

// A full-frame picture: a 576x384 opaque bitmap drawn at twice its size with bilinear filtering
// over the whole 1152x768 target (a cutscene picture, a scaled index).
void BM_PictureDraw2xBilinear(benchmark::State& state) {
    auto picture = std::make_shared<rt::BitmapData>(kStageW / 2, kStageH / 2, false, 0xFF000000);
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x)
            picture->setPixel32(x, y,
                                0xFF000000u | std::uint32_t(x * 255 / picture->width()) << 16 |
                                    std::uint32_t(y * 255 / picture->height()) << 8 |
                                    std::uint32_t((x ^ y) & 0xFF));
    rt::Sprite root;
    auto bmp = std::make_shared<rt::Bitmap>(picture, true);
    bmp->setScaleX(2), bmp->setScaleY(2);
    root.addChild(bmp);
    rt::BitmapData surface(kStageW, kStageH, false, 0xFFFFFFFF);
    rt::Renderer renderer;
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        renderer.render(root, surface, {});
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["median_ms"] = median(ms);
}

// Picks at points spread over the stage on the warmed-up tree.
void BM_HitTest(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < kWarmUp; ++i) scene.runtime->stepFrame();
    auto& stage = scene.runtime->stage();
    std::vector<rt::Point> points;
    for (int y = 5; y < kStageH; y += 37)
        for (int x = 3; x < kStageW; x += 41) points.push_back({double(x), double(y)});
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        rt::DisplayObject* t = stage.pick(points[i]);
        if (t != &stage) ++hits;
        benchmark::DoNotOptimize(t);
        i = (i + 1) % points.size();
    }
    state.counters["hit_share"] = double(hits) / double(std::max<std::size_t>(1, state.iterations()));
}

BENCHMARK(BM_AdvanceAndScripts)->Iterations(kMeasured)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdvanceAndRender)->Iterations(kMeasured)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterOnly)->Iterations(kMeasured)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureDraw2xBilinear)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTest)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
