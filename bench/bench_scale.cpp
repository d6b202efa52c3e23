// How the runtime's costs grow with the number of objects: each operation at N = 1000 ... 16000.
// A linear cost takes 16 times as long at 16000 as at 1000, a quadratic one 256 times.
//
// - TimelinePlace: a clip whose one-frame timeline places N shapes at rising depths is built.
// - Listeners: N listeners of one type (priorities 0, 1, 2 in turn) are added to one dispatcher,
//   then their tokens end, first to last.
// - FrameListeners: N objects each listen for the start-of-frame notice, then their tokens end.
// - RemoveChild: N children of a container on the stage are removed one by one, first to last.
// - RemoveChildren: the same N children are removed by one removeChildren().
// - PickBesideMask: a pick that misses N shapes standing beside one masked sibling.
// - Teardown: a runtime whose stage holds N clips is destroyed, after a few frames; each clip has
//   a timeline child and holds a token of a stage listener, the way views follow the stage size.
//   A clip takes about 1.2 KB in three blocks (the clip, its shape, its listener entry), about
//   19 MB at 16000. Freeing them (glibc's free, merging each block with its free neighbours) is
//   about half of the time; the entries, small blocks, are merged once more at the end
//   (malloc_consolidate, about a sixth).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/movie_clip.h"
#include "runtime/core/runtime.h"
#include "runtime/core/stage.h"

namespace {

constexpr int kStageW = 1024, kStageH = 768;

std::shared_ptr<rt::Shape> square(double x, double y) {
    auto s = rt::make<rt::Shape>();
    s->graphics().beginFill(0x3366CC);
    s->graphics().drawRect(0, 0, 4, 4);
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

class SquareFactory : public rt::SymbolFactory {
  public:
    std::shared_ptr<rt::DisplayObject> instantiate(const std::string&, const std::string& name) override {
        auto s = rt::makeNamed<rt::Shape>(name);
        s->graphics().beginFill(0x3366CC);
        s->graphics().drawRect(-2, -2, 4, 4);
        s->graphics().endFill();
        return s;
    }
};

std::shared_ptr<rt::MovieClip> makeClip(const std::shared_ptr<const rt::Timeline>& tl, rt::SymbolFactory& f) {
    rt::ConstructionContext cc;
    cc.timeline = tl;
    cc.factory = &f;
    rt::setPendingConstruction(std::move(cc));
    return rt::make<rt::MovieClip>();
}

void BM_Scale_TimelinePlace(benchmark::State& state) {
    const int n = int(state.range(0));
    rt::Runtime runtime(kStageW, kStageH, true);
    SquareFactory factory;
    auto tl = std::make_shared<rt::Timeline>();
    for (int i = 0; i < n; ++i) {
        rt::Placement p;
        p.depth = i + 1;
        p.symbol = "square";
        p.name = "s" + std::to_string(i);
        rt::PlacementKey k;
        k.x = i % 200;
        k.y = i / 200;
        p.keys = {k};
        tl->placements.push_back(std::move(p));
    }
    for (auto _ : state) {
        auto clip = makeClip(tl, factory);
        state.PauseTiming();
        if (clip->numChildren() != n) state.SkipWithError("children missing");
        clip.reset();
        state.ResumeTiming();
    }
}

void BM_Scale_Listeners(benchmark::State& state) {
    const int n = int(state.range(0));
    rt::EventDispatcher d;
    std::vector<rt::Subscription> tokens;
    tokens.reserve(std::size_t(n));
    long calls = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            rt::ListenerOptions o;
            o.priority = i % 3;
            tokens.push_back(d.listen(
                "tick", [&calls](rt::Event&) { ++calls; }, o));
        }
        for (auto& t : tokens) t.reset();
        tokens.clear();
    }
    if (d.hasEventListener("tick")) state.SkipWithError("listeners left");
    benchmark::DoNotOptimize(calls);
}

void BM_Scale_FrameListeners(benchmark::State& state) {
    const int n = int(state.range(0));
    rt::Runtime runtime(kStageW, kStageH, true);
    std::vector<std::shared_ptr<rt::Shape>> objects;
    for (int i = 0; i < n; ++i) objects.push_back(rt::make<rt::Shape>());
    std::vector<rt::Subscription> tokens;
    tokens.reserve(std::size_t(n));
    for (auto _ : state) {
        for (auto& o : objects) tokens.push_back(o->listen(rt::Event::ENTER_FRAME, [](rt::Event&) {}));
        for (auto& t : tokens) t.reset();
        tokens.clear();
    }
}

// A container on the stage with N squares, and the squares (held here, so that removing them
// destroys nothing).
struct Crowd {
    std::shared_ptr<rt::Sprite> box = rt::make<rt::Sprite>();
    std::vector<std::shared_ptr<rt::DisplayObject>> kids;
    Crowd(rt::Stage& stage, int n) {
        stage.addChild(box);
        for (int i = 0; i < n; ++i) kids.push_back(square((i % 200) * 5, (i / 200) * 5));
    }
    void fill() {
        for (auto& k : kids) box->addChild(k);
    }
};

// Times `remove` emptying the crowd's container, filled again untimed before each run.
template <class F>
void removeAll(benchmark::State& state, F remove) {
    rt::Runtime runtime(kStageW, kStageH, true);
    Crowd crowd(runtime.stage(), int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        crowd.fill();
        state.ResumeTiming();
        remove(crowd);
    }
    if (crowd.box->numChildren() != 0) state.SkipWithError("children left");
}

void BM_Scale_RemoveChild(benchmark::State& state) {
    removeAll(state, [](Crowd& c) {
        for (auto& k : c.kids) c.box->removeChild(k);
    });
}

void BM_Scale_RemoveChildren(benchmark::State& state) {
    removeAll(state, [](Crowd& c) { c.box->removeChildren(); });
}

void BM_Scale_PickBesideMask(benchmark::State& state) {
    const int n = int(state.range(0));
    rt::Runtime runtime(kStageW, kStageH, true);
    Crowd crowd(runtime.stage(), n);
    crowd.fill();
    auto masked = square(0, 0);
    auto mask = square(0, 0);
    masked->setMask(mask);
    crowd.box->addChild(masked);
    crowd.box->addChild(mask);
    rt::Stage& stage = runtime.stage();
    const rt::Point miss{kStageW - 1.0, kStageH - 1.0};
    for (auto _ : state) {
        rt::DisplayObject* t = stage.pick(miss);
        benchmark::DoNotOptimize(t);
    }
    if (stage.pick(miss) != &stage) state.SkipWithError("the pick hit something");
}

class StageWatcher : public rt::MovieClip {
  public:
    void watch(rt::Stage& stage) {
        resize_ = stage.listen(rt::Event::RESIZE, [](rt::Event&) {});
    }

  private:
    rt::Subscription resize_;
};

void BM_Scale_Teardown(benchmark::State& state) {
    const int n = int(state.range(0));
    SquareFactory factory;
    auto tl = std::make_shared<rt::Timeline>();
    tl->totalFrames = 10;
    rt::Placement p;
    p.depth = 1;
    p.lastFrame = 10;
    p.symbol = "square";
    p.name = "square";
    p.keys = {rt::PlacementKey{}};
    tl->placements = {p};
    for (auto _ : state) {
        state.PauseTiming();
        auto runtime = std::make_unique<rt::Runtime>(kStageW, kStageH, true);
        for (int i = 0; i < n; ++i) {
            rt::ConstructionContext cc;
            cc.timeline = tl;
            cc.factory = &factory;
            rt::setPendingConstruction(cc);
            auto clip = rt::make<StageWatcher>();
            clip->watch(runtime->stage());
            clip->setX((i % 200) * 5);
            clip->setY((i / 200) * 5);
            runtime->stage().addChild(clip);
        }
        for (int f = 0; f < 3; ++f) runtime->stepFrame();
        state.ResumeTiming();
        runtime.reset();
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 2000, 4000, 8000, 16000}) b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Scale_TimelinePlace)->Apply(sizes);
BENCHMARK(BM_Scale_Listeners)->Apply(sizes);
BENCHMARK(BM_Scale_FrameListeners)->Apply(sizes);
BENCHMARK(BM_Scale_RemoveChild)->Apply(sizes);
BENCHMARK(BM_Scale_RemoveChildren)->Apply(sizes);
BENCHMARK(BM_Scale_PickBesideMask)->Apply(sizes);
BENCHMARK(BM_Scale_Teardown)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
