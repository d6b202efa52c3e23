#pragma once
// Pieces of the segment clip, button and star tests: timelines from data, clips made by code
// with a timeline, a stand-in for the sound controller on the bus, and pointer helpers.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/events/GameSoundEvent.h"
#include "game/kit/kit_fixture.h"
#include "game/model/LanguageModel.h"
#include "game/params/FPSParams.h"
#include "game/view/buttons/CoreButton.h"
#include "game/view/components/Star.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/runtime.h"
#include "runtime/core/timeline.h"

namespace kit_test {

inline std::shared_ptr<rt::Timeline> timeline(int frames, std::vector<rt::FrameLabel> labels = {},
                                              std::vector<rt::Placement> placements = {}) {
    auto t = std::make_shared<rt::Timeline>();
    t->totalFrames = frames;
    t->labels = std::move(labels);
    t->placements = std::move(placements);
    return t;
}

inline rt::Placement place(const std::string& symbol, const std::string& name, int first, int last,
                           int depth = 1) {
    rt::Placement p;
    p.symbol = symbol;
    p.name = name;
    p.firstFrame = first;
    p.lastFrame = last;
    p.depth = depth;
    rt::PlacementKey k;
    k.frame = first;
    p.keys = {k};
    p.isHitArea = name == "area";
    return p;
}

// Makes `T` the way the runtime makes a clip by code, with `tl` as its timeline (and `factory`
// for its timeline children). `before` runs where a derived constructor adds its scripts: before
// frame 1's script runs.
template <class T>
std::shared_ptr<T> build(std::shared_ptr<const rt::Timeline> tl, const std::function<void(T&)>& before = {},
                         const std::string& name = "", rt::SymbolFactory* factory = nullptr) {
    rt::ConstructionContext ctx;
    ctx.name = name;
    ctx.hasName = !name.empty();
    ctx.timeline = std::move(tl);
    ctx.factory = factory;
    rt::setPendingConstruction(std::move(ctx));
    auto c = std::make_shared<T>();
    if (before) before(*c);
    rt::finishConstruction(c);
    return c;
}

// Makes symbols for timelines: constructed with the pending context and handed back unfinished.
class Factory : public rt::SymbolFactory {
  public:
    std::shared_ptr<rt::DisplayObject> instantiate(const std::string& symbol,
                                                   const std::string& name) override {
        auto it = makers_.find(symbol);
        if (it == makers_.end()) return nullptr;
        rt::ConstructionContext ctx;
        ctx.name = name;
        ctx.hasName = true;
        if (auto tl = timelines_.find(symbol); tl != timelines_.end()) {
            ctx.timeline = tl->second;
            ctx.factory = this;
        }
        rt::setPendingConstruction(std::move(ctx));
        return it->second();
    }
    template <class T>
    void define(const std::string& symbol, std::shared_ptr<rt::Timeline> tl = nullptr) {
        makers_[symbol] = [] { return std::make_shared<T>(); };
        if (tl) timelines_[symbol] = std::move(tl);
    }
    // A 40 by 40 square shape.
    void defineSquare(const std::string& symbol) {
        makers_[symbol] = [] {
            auto s = std::make_shared<rt::Shape>();
            s->graphics().beginFill(0x336699);
            s->graphics().drawRect(0, 0, 40, 40);
            s->graphics().endFill();
            return s;
        };
    }

  private:
    std::map<std::string, std::function<std::shared_ptr<rt::DisplayObject>()>> makers_;
    std::map<std::string, std::shared_ptr<rt::Timeline>> timelines_;
};

struct SoundRequest {
    std::string type, name, group;
    bool bubbles = false;
};

// Stands in for the sound controller: records every request on the bus and answers play
// requests with the variant numbers queued for their name (leaving the answer as it is when none
// is queued).
class FakeSound {
  public:
    FakeSound() {
        auto& bus = tovina::GameDispatcher::getInstance();
        for (const char* type : {tovina::GameSoundEvent::PLAY_SOUND, tovina::GameSoundEvent::STOP_SOUND})
            subs_.add(bus.listen(type, [this](rt::Event& e) { onRequest(e); }));
    }
    void answer(const std::string& name, std::initializer_list<int> variants) {
        for (int v : variants) answers_[name].push_back(v);
    }
    std::vector<std::string> names(const std::string& type) const {
        std::vector<std::string> out;
        for (const auto& r : requests)
            if (r.type == type) out.push_back(r.name);
        return out;
    }
    std::vector<std::string> played() const { return names(tovina::GameSoundEvent::PLAY_SOUND); }
    std::vector<std::string> stopped() const { return names(tovina::GameSoundEvent::STOP_SOUND); }
    void clear() { requests.clear(); }

    std::vector<SoundRequest> requests;

  private:
    rt::Subscriptions subs_;
    void onRequest(rt::Event& e) {
        auto& s = static_cast<tovina::GameSoundEvent&>(e);
        requests.push_back({s.type(), s.name, s.group, s.bubbles()});
        if (s.type() != tovina::GameSoundEvent::PLAY_SOUND) return;
        auto it = answers_.find(s.name);
        if (it == answers_.end() || it->second.empty()) return;
        s.receivedSoundID = it->second.front();
        it->second.pop_front();
    }
    std::map<std::string, std::deque<int>> answers_;
};

class ClipKitTest : public KitTest {
  protected:
    ClipKitTest() {
        tovina::FPSParams::classState().max = 30;
        tovina::FPSParams::classState().min = 30;
        tovina::Star::classState().starClass = nullptr;
        tovina::CoreButton::classState().propagateEventsDefault = false;
    }
    ~ClipKitTest() override { tovina::Star::classState().starClass = nullptr; }

    static tovina::GameDispatcher& bus() { return tovina::GameDispatcher::getInstance(); }

    static void setLanguage(const std::string& locale, bool announce = true) {
        auto& lm = tovina::LanguageModel::getInstance();
        lm.language = locale == tovina::LanguageModel::EN ? tovina::LanguageModel::LANGUAGE_EN
                                                          : tovina::LanguageModel::LANGUAGE_PL;
        if (!announce) return;
        tovina::GameEvent e(tovina::GameEvent::LANGUAGE_CHANGED);
        bus().dispatchEvent(e);
    }

    // Draws a 50 by 50 square on the object's own graphics so that it can be pressed.
    template <class T>
    static void paint(T& o) {
        o.graphics().beginFill(0x888888);
        o.graphics().drawRect(0, 0, 50, 50);
        o.graphics().endFill();
    }

    void press(double x, double y) { stage().pointerDown(x, y); }
    void release(double x, double y) { stage().pointerUp(x, y); }
    void tap(double x, double y) {
        press(x, y);
        release(x, y);
    }
    // The centre of an object's bounds on the stage, and a press, release or tap there.
    rt::Point centreOf(const rt::DisplayObject& o) {
        const rt::Rect b = o.getBounds(&stage());
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    void pressOn(const rt::DisplayObject& o) {
        const rt::Point c = centreOf(o);
        press(c.x, c.y);
    }
    void releaseOn(const rt::DisplayObject& o) {
        const rt::Point c = centreOf(o);
        release(c.x, c.y);
    }
    void tapOn(const rt::DisplayObject& o) {
        const rt::Point c = centreOf(o);
        tap(c.x, c.y);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.stepFrame();
    }

    FakeSound sound;
};

}  // namespace kit_test
