// Movie files from arbitrary bytes: the parser never crashes and either loads everything or
// nothing; whatever loads can be instantiated and played.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "runtime/core/runtime.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/movie_format.h"

namespace {

// How many objects one instance of each symbol may make over all its frames (cycles cut, as the
// class space does). Keeps hostile nestings from taking the run's time.
std::size_t expansion(const rt::MovieData& m, const std::string& name,
                      std::map<std::string, std::size_t>& memo, int depth) {
    if (auto it = memo.find(name); it != memo.end()) return it->second;
    if (depth > 64) return 1;
    memo[name] = 1;  // cuts cycles
    std::size_t total = 1;
    for (const auto& s : m.symbols) {
        if (s.name != name || !s.timeline) continue;
        for (const auto& p : s.timeline->placements) {
            total += expansion(m, p.symbol, memo, depth + 1);
            if (total > 1000000) break;
        }
        break;
    }
    memo[name] = total;
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto movie = rt::parseMovie(bytes, "fuzz.tvm", &error);
    if (!movie) {
        if (error.rfind("fuzz.tvm:", 0) != 0) {
            std::fprintf(stderr, "error without file and line: %s\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    std::map<std::string, std::size_t> memo;
    std::size_t work = 0;
    for (const auto& s : movie->symbols) work += expansion(*movie, s.name, memo, 0);
    if (work > 20000) return 0;

    rt::Runtime runtime(64, 64, true);
    rt::ClassSpace space;
    std::size_t count = movie->symbols.size();
    rt::MovieData copy = *movie;
    space.add(std::move(copy), "/nonexistent-tovina-fuzz-root");
    if (space.symbolCount() > count) std::abort();
    std::vector<std::shared_ptr<rt::DisplayObject>> made;
    for (const auto& s : movie->symbols) {
        auto o = space.instantiate(s.name, "x");
        if (!o) continue;
        if (auto* clip = dynamic_cast<rt::MovieClip*>(o.get())) clip->gotoAndStop(clip->totalFrames());
        runtime.stage().addChild(o);
        made.push_back(o);
    }
    runtime.runFrames(3);
    runtime.stage().removeChildren();
    return 0;
}
