#pragma once
// Shared pieces of the clip and frame-loop tests: a fresh virtual-clock runtime, a small symbol
// factory and timeline builders.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/movie_clip.h"
#include "runtime/core/runtime.h"
#include "runtime/core/timeline.h"

namespace rt_test {

using Log = std::vector<std::string>;

// Makes symbols the way a class space does for timelines: the object is constructed with the
// pending context (name, and for clip symbols their timeline and this factory) and handed back
// unfinished; the placing clip adds it and finishes it.
class FakeFactory : public rt::SymbolFactory {
  public:
    using Maker = std::function<std::shared_ptr<rt::DisplayObject>()>;

    std::shared_ptr<rt::DisplayObject> instantiate(const std::string& symbol,
                                                   const std::string& name) override {
        ++calls[symbol];
        auto it = makers.find(symbol);
        if (it == makers.end()) return nullptr;
        rt::ConstructionContext ctx;
        ctx.name = name;
        ctx.hasName = true;
        auto tl = timelines.find(symbol);
        if (tl != timelines.end()) {
            ctx.timeline = tl->second;
            ctx.factory = this;
        }
        rt::setPendingConstruction(std::move(ctx));
        return it->second();
    }

    // A symbol made by `T`'s default constructor (a clip symbol when `tl` is given).
    template <class T>
    void define(const std::string& symbol, std::shared_ptr<rt::Timeline> tl = nullptr) {
        makers[symbol] = [] { return std::make_shared<T>(); };
        if (tl) timelines[symbol] = std::move(tl);
    }

    std::map<std::string, Maker> makers;
    std::map<std::string, std::shared_ptr<rt::Timeline>> timelines;
    std::map<std::string, int> calls;
};

inline std::shared_ptr<rt::Timeline> timeline(int frames) {
    auto t = std::make_shared<rt::Timeline>();
    t->totalFrames = frames;
    return t;
}

inline rt::PlacementKey key(int frame, double x = 0, double y = 0) {
    rt::PlacementKey k;
    k.frame = frame;
    k.x = x;
    k.y = y;
    return k;
}

// A placement of `symbol` named `name` over [first, last] at `depth`, with one key at `first`.
inline rt::Placement placement(const std::string& symbol, const std::string& name, int first, int last,
                               int depth = 0) {
    rt::Placement p;
    p.symbol = symbol;
    p.name = name;
    p.firstFrame = first;
    p.lastFrame = last;
    p.depth = depth;
    p.keys = {key(first)};
    return p;
}

// A clip of class T made by code with a timeline and a factory (as the class space does it).
template <class T = rt::MovieClip>
std::shared_ptr<T> makeAs(std::shared_ptr<const rt::Timeline> tl, rt::SymbolFactory* factory = nullptr,
                          const std::string& name = "") {
    rt::ConstructionContext ctx;
    ctx.name = name;
    ctx.hasName = !name.empty();
    ctx.timeline = std::move(tl);
    ctx.factory = factory;
    rt::setPendingConstruction(std::move(ctx));
    auto c = std::make_shared<T>();
    rt::finishConstruction(c);
    return c;
}

// A plain clip made by code; `before` runs before its frame-1 script (where a derived
// constructor would add its scripts).
inline std::shared_ptr<rt::MovieClip> makeClip(std::shared_ptr<const rt::Timeline> tl,
                                               rt::SymbolFactory* factory = nullptr,
                                               const std::string& name = "",
                                               const std::function<void(rt::MovieClip&)>& before = {}) {
    rt::ConstructionContext ctx;
    ctx.name = name;
    ctx.hasName = !name.empty();
    ctx.timeline = std::move(tl);
    ctx.factory = factory;
    rt::setPendingConstruction(std::move(ctx));
    auto c = std::make_shared<rt::MovieClip>();
    if (before) before(*c);
    rt::finishConstruction(c);
    return c;
}

// Adds a script to each of `frames` that logs "<tag><frame>".
inline void logFrames(rt::MovieClip& c, Log& log, const std::string& tag, std::initializer_list<int> frames) {
    for (int f : frames) c.addFrameScript(f, [&log, tag, f] { log.push_back(tag + std::to_string(f)); });
}

struct RuntimeTest : ::testing::Test {
    Log log;  // outlives the runtime: the tree's last notices may still write to it
    FakeFactory factory;
    rt::Runtime runtime{800, 600, true};
    rt::Stage& stage = runtime.stage();
};

}  // namespace rt_test
