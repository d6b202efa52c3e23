// Pointer input with many holds down at once: N touch points pressed one after another on a
// stage with a few objects, then moved and released. Each event finds its hold by id, so the
// time per event stays flat as N grows (the Complexity line should read about O(N) per run).
#include <benchmark/benchmark.h>

#include <memory>

#include "runtime/core/runtime.h"
#include "runtime/core/stage.h"

namespace {

void BM_HeldPointers(benchmark::State& state) {
    const int holds = static_cast<int>(state.range(0));
    rt::Runtime runtime(1024, 768, true);
    auto& stage = runtime.stage();
    stage.setInputMode(rt::InputMode::Touch);
    for (int i = 0; i < 8; ++i) {
        auto s = std::make_shared<rt::Sprite>();
        s->graphics().beginFill(0x336699);
        s->graphics().drawRect(0, 0, 100, 100);
        s->setX(i * 120);
        stage.addChild(s);
    }
    for (auto _ : state) {
        for (int id = 1; id <= holds; ++id) stage.pointerDown((id * 7) % 1000, 50, id);
        for (int id = 1; id <= holds; ++id) stage.pointerMove((id * 11) % 1000, 60, id);
        for (int id = 1; id <= holds; ++id) stage.pointerUp((id * 13) % 1000, 50, id);
    }
    state.SetComplexityN(holds);
}

BENCHMARK(BM_HeldPointers)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(64000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
