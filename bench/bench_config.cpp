// Parsing and reading the edition's configuration document.
#include <benchmark/benchmark.h>

#include "game/model/AppContext.h"
#include "game/model/EmbeddedConfig.h"
#include "game/vobjects/ConfigVO.h"
#include "runtime/services/platform.h"
#include "runtime/services/storage.h"

namespace {

// Keeps a platform holding nothing but in-memory storage installed while it lives. The destructor
// uninstalls it first, because the installed pointer refers to a member that is destroyed right
// after the destructor's body.
struct Setup {
    Setup() {
        platform.storage = rt::makeMemoryStorage();
        rt::Platform::install(&platform);
    }
    ~Setup() { rt::Platform::install(nullptr); }
    rt::Platform platform;
};

void BM_ParseEditionDocument(benchmark::State& state) {
    Setup setup;
    const auto text = tovina::EmbeddedConfig::text();
    for (auto _ : state) {
        auto doc = tovina::ConfigVO::parseDocument(text);
        benchmark::DoNotOptimize(doc);
    }
    // Iterations times document size lets the report show throughput beside time.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseEditionDocument);

void BM_ReadEditionConfiguration(benchmark::State& state) {
    Setup setup;
    const auto text = tovina::EmbeddedConfig::text();
    for (auto _ : state) {
        // Context, parsing, reading and release all sit inside the timed loop, so this figure
        // minus the parse-only one is roughly the cost of everything but parsing.
        tovina::AppContext context;
        auto doc = tovina::ConfigVO::parseDocument(text);
        tovina::ConfigVO config;
        config.screenCount = 21;
        config.init(doc->root());
        doc->release();
        benchmark::DoNotOptimize(config.screens.data());
    }
}
BENCHMARK(BM_ReadEditionConfiguration);

}  // namespace

BENCHMARK_MAIN();
