#pragma once
// Shared pieces of the screen tests: the generated pack's class movie in a class space with the
// screens' classes registered, star progress for the edition's 21 slots, the frame services on the
// stage, draws of the random source given in order, a record of the bus with the virtual time of
// each event, and story screens built as the screen controller builds them (their children moved
// into a container on a story layer that stands at the design area's offset).
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/events/ExternalScreenEvent.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/events/GameSoundEvent.h"
#include "game/events/StarEvent.h"
#include "game/kit/clip_kit.h"
#include "game/model/ScreenSize.h"
#include "game/model/StarsParam.h"
#include "game/params/GameStates.h"
#include "game/shell/controllers.h"
#include "game/utils/RandomSource.h"
#include "game/view/ExternalClip.h"
#include "game/view/ProgramClasses.h"
#include "game/view/ScreenCore.h"
#include "game/view/components/Star.h"
#include "game/view/components/TheStarButton.h"
#include "runtime/movie/class_space.h"
#include "support/pack.h"

namespace screens_test {

// One bus event as the tests look at it: its type, the sound's group/name or the id it carries.
struct BusRecord {
    double t;
    std::string type;
    std::string what;  // "group/name" of a sound request, the id of a star or screen event
};

class BusLog : public rt::Tracked {
  public:
    BusLog() {
        auto& bus = tovina::GameDispatcher::getInstance();
        for (const char* type : {tovina::GameSoundEvent::PLAY_SOUND, tovina::StarEvent::STAR_SELECTED,
                                 tovina::ExternalScreenEvent::SHOW_SCREEN, tovina::GameEvent::RATE_APP,
                                 tovina::GameEvent::STEP_NEXT})
            subs_.add(bus.listen(type, [this](rt::Event& e) { record(e); }));
    }
    std::vector<BusRecord> of(const std::string& type) const {
        std::vector<BusRecord> out;
        for (const auto& r : records)
            if (r.type == type) out.push_back(r);
        return out;
    }
    // The sounds requested, as "group/name".
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (const auto& r : of(tovina::GameSoundEvent::PLAY_SOUND)) out.push_back(r.what);
        return out;
    }
    void clear() { records.clear(); }

    std::vector<BusRecord> records;

  private:
    void record(rt::Event& e) {
        std::string what;
        if (auto* s = dynamic_cast<tovina::GameSoundEvent*>(&e)) what = s->group + "/" + s->name;
        if (auto* s = dynamic_cast<tovina::StarEvent*>(&e)) what = std::to_string(s->id);
        if (auto* s = dynamic_cast<tovina::ExternalScreenEvent*>(&e)) what = std::to_string(s->screenID);
        records.push_back({rt::Runtime::current().now(), e.type(), what});
    }
    rt::Subscriptions subs_;
};

class ScreenTest : public kit_test::ClipKitTest {
  protected:
    void SetUp() override {
        const std::string root = pack_test::packRoot();
        ASSERT_TRUE(pack_test::packIsBuilt());
        std::string error;
        ASSERT_TRUE(space.loadFile(root, "assets/all_demo.tvm", &error)) << error;
        tovina::ProgramClasses::registerAll();
        tovina::Star::classState().starClass = tovina::TheStarButton::fromLibrary;
        shell_test::wireFrameServices(stage());
        setScreenSize(1024, 768);
        // The edition's slots: three stars on screens 0 to 7, none on the others.
        tovina::StarsParam::init(21);
        for (int i = 0; i < 21; ++i) tovina::StarsParam::addStarsVector(i, i <= 7 ? 3 : 0);
        tovina::StarsParam::starsVectorsAdded();
        tovina::StarsParam::classState().isDemo = true;
        setState(tovina::GameStates::SCREEN);
        tovina::RandomSource::setGenerator([this] { return nextDraw(); });
    }
    void TearDown() override { tovina::RandomSource::setGenerator(nullptr); }

    static void setScreenSize(int w, int h) {
        tovina::ScreenSize::classState().width = w;
        tovina::ScreenSize::classState().height = h;
        tovina::ScreenSize::update();
    }
    static void setState(tovina::GameState s) { tovina::GameStates::classState().currentState = s; }

    // The random source gives these draws in order, then `fallbackDraw`.
    void draws(std::initializer_list<double> values) { draws_.insert(draws_.end(), values); }
    void clearDraws() { draws_.clear(); }
    double nextDraw() {
        ++drawn;
        if (draws_.empty()) return fallbackDraw;
        double v = draws_.front();
        draws_.pop_front();
        return v;
    }

    // A story screen made from its root symbol, its children moved into a container on the story
    // layer (which stands at the design area's offset), with `currentID` set to its slot first.
    template <class T>
    std::shared_ptr<T> story(const std::string& symbol, int slot) {
        tovina::StarsParam::classState().currentID = slot;
        auto screen = space.instantiateAs<T>(symbol);
        EXPECT_TRUE(screen) << symbol;
        if (!screen) return nullptr;
        screen->stop();
        screen->setMouseEnabled(false);
        layer = rt::make<rt::Sprite>();
        layer->setX(tovina::ScreenSize::position().x);
        stage().addChild(layer);
        container = rt::make<rt::Sprite>();
        layer->addChild(container);
        screen->setScreenParent(layer.get());
        while (screen->numChildren() > 0) container->addChild(screen->getChildAt(0));
        return screen;
    }
    // The screen's content, found by instance name anywhere in the container.
    template <class T = rt::DisplayObject>
    std::shared_ptr<T> find(const std::string& name) const {
        std::function<std::shared_ptr<rt::DisplayObject>(const rt::DisplayObjectContainer&)> look =
            [&](const rt::DisplayObjectContainer& box) -> std::shared_ptr<rt::DisplayObject> {
            for (const auto& c : box.children()) {
                if (c->name() == name) return c;
                if (auto* inner = dynamic_cast<const rt::DisplayObjectContainer*>(c.get()))
                    if (auto found = look(*inner)) return found;
            }
            return nullptr;
        };
        return std::dynamic_pointer_cast<T>(container ? look(*container)
                                                      : look(rt::Runtime::current().stage()));
    }

    // Lets `ms` of virtual time pass (timers, frames and tweens in their order).
    void advance(double ms) { runtime.advance(ms); }
    double now() { return runtime.now(); }

    rt::ClassSpace space;
    std::shared_ptr<rt::Sprite> layer, container;
    BusLog bus;
    double fallbackDraw = 0;
    int drawn = 0;

  private:
    std::deque<double> draws_;
};

}  // namespace screens_test
