// The application context: the singleton guard and the reset of class-level state.
#include <gtest/gtest.h>

#include <functional>

#include "foundation_fixture.h"
#include "game/control/ExternalClipController.h"
#include "game/control/FrameController.h"
#include "game/control/FrameTicker.h"
#include "game/control/MovieClipController.h"
#include "game/events/GameDispatcher.h"
#include "game/model/GameModel.h"
#include "game/model/LanguageModel.h"
#include "game/model/ScreenSize.h"
#include "game/model/StarsParam.h"
#include "game/params/ExternalLinks.h"
#include "game/params/FPSParams.h"
#include "game/params/GameParams.h"
#include "game/params/GameStates.h"
#include "game/params/InteractiveParams.h"
#include "game/utils/DeviceDetectUtils.h"

namespace tovina::testing {
namespace {

using ContextTest = FoundationTest;

// The two callables hide the class behind void* and void, so unrelated types share one table. name
// does double duty: it labels the trace and is pasted into the expected message, so it must match
// the text the error carries letter for letter.
struct SingletonCase {
    const char* name;
    std::function<void*()> getInstance;
    std::function<void()> construct;
};

// Each case fills the singleton's place through getInstance, then runs the constructor directly.
// The guard has to throw SingletonError from inside that constructor, and the place must still
// hold the first object afterwards.
TEST_F(ContextTest, SecondConstructionThrowsThePolishMessageAndGetInstanceKeepsTheFirst) {
    const SingletonCase cases[] = {
        {"GameModel", [] { return (void*)&GameModel::getInstance(); }, [] { GameModel m; }},
        {"LanguageModel", [] { return (void*)&LanguageModel::getInstance(); }, [] { LanguageModel m; }},
        {"GameDispatcher", [] { return (void*)&GameDispatcher::getInstance(); }, [] { GameDispatcher d; }},
        {"FrameController", [] { return (void*)&FrameController::getInstance(); }, [] { FrameController f; }},
        {"FrameTicker", [] { return (void*)&FrameTicker::getInstance(); }, [] { FrameTicker f; }},
        {"ExternalClipController", [] { return (void*)&ExternalClipController::getInstance(); },
         [] { ExternalClipController e; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This has to come before construct(): with no instance in the context yet, the
        // constructor would succeed and become the instance itself, as the next test shows.
        void* first = c.getInstance();
        try {
            c.construct();
            // Reached only if the constructor returned normally; without it a guard that does
            // nothing would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const SingletonError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Singleton \"") + c.name + "\" może mieć tylko jedną instancję!");
        }
        // Comparing addresses shows that the failed constructor neither replaced nor cleared the
        // registered object.
        EXPECT_EQ(c.getInstance(), first);
    }
}

// The constructor registers the object, so a plain local can serve as the singleton. It works here
// because nothing has asked for the dispatcher earlier in this context, and the local goes before
// the fixture's context does.
TEST_F(ContextTest, AnInstanceMadeByItsConstructorIsTheOneGetInstanceReturns) {
    GameDispatcher bus;
    EXPECT_EQ(&GameDispatcher::getInstance(), &bus);
}

// Singletons belong to the current context, so the same class can have one instance in each. The
// constructor of own would throw if the guard looked at the outer context too. Leaving the block
// destroys own first and then inner, which makes the outer context current again.
TEST_F(ContextTest, AFreshContextHasFreshSingletons) {
    GameDispatcher* outer = &GameDispatcher::getInstance();
    {
        AppContext inner;
        GameDispatcher own;  // no instance yet in this context
        EXPECT_EQ(&GameDispatcher::getInstance(), &own);
        EXPECT_NE(&own, outer);
    }
    EXPECT_EQ(&GameDispatcher::getInstance(), outer);
}

// The order {0, 2, 1} is the telling one: after 0 goes, 2 stays current; after 2 goes, 1 takes
// over; after 1 goes, the fixture's context must follow, not the destroyed 0 that 1 was created on
// top of.
TEST_F(ContextTest, TheNewestLiveContextIsCurrentWhateverOrderTheyGoIn) {
    AppContext* base = &AppContext::current();
    // Each case destroys the three contexts in its order; after each step the newest one still
    // alive (or the test's own) is current and its singletons are the ones reached.
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {0, 2, 1}};
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        // Heap objects can be destroyed in any order, where plain locals would force newest first.
        std::vector<std::unique_ptr<AppContext>> live;
        std::vector<GameDispatcher*> buses;
        for (int i = 0; i < 3; ++i) {
            live.push_back(std::make_unique<AppContext>());
            // Asking right after each creation makes a dispatcher inside that context, giving an
            // address to recognise it by later.
            buses.push_back(&GameDispatcher::getInstance());
        }
        for (int gone : order) {
            live[gone].reset();
            int newest = -1;
            for (int i = 0; i < 3; ++i)
                if (live[i]) newest = i;
            AppContext* expected = newest < 0 ? base : live[newest].get();
            ASSERT_EQ(AppContext::currentOrNull(), expected);
            if (newest >= 0) {
                EXPECT_EQ(&GameDispatcher::getInstance(), buses[newest]);
            }
        }
    }
    // A context made after an outer one went links to the live ones only.
    auto outer = std::make_unique<AppContext>();
    auto middle = std::make_unique<AppContext>();
    // middle was made while outer was alive, so its link to the context below has to be mended
    // here; otherwise the last check would reach a destroyed object.
    outer.reset();
    {
        AppContext inner;
        EXPECT_EQ(&AppContext::current(), &inner);
    }
    EXPECT_EQ(&AppContext::current(), middle.get());
    middle.reset();
    EXPECT_EQ(&AppContext::current(), base);
}

struct Made {
    // The destructor writes through this pointer without a null check, so it must point to a live
    // vector whenever a Made is destroyed.
    static inline std::vector<std::string>* log = nullptr;
    std::string name;
    explicit Made(std::string n) : name(std::move(n)) {}
    ~Made() { log->push_back(name); }
};
struct First : Made {
    First() : Made("first") {}
};
struct Second : Made {
    Second() : Made("second") {}
};

// find only looks and returns null for a type not made yet, while get makes the object on first
// use. First is made before Second, so the log reads "second", "first" when the context ends.
TEST_F(ContextTest, ObjectsReachedByTypeAreMadeOnceAndGoNewestFirstWithTheirContext) {
    std::vector<std::string> gone;
    Made::log = &gone;
    {
        AppContext ctx;
        EXPECT_EQ(ctx.find<First>(), nullptr);
        First& first = ctx.get<First>();
        EXPECT_EQ(&ctx.get<First>(), &first);
        EXPECT_EQ(ctx.find<First>(), &first);
        ctx.get<Second>();
        EXPECT_EQ(world.context->find<First>(), nullptr) << "each context has its own";
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"second", "first"}));
    // gone is about to leave scope, so the static pointer must not keep its address.
    Made::log = nullptr;
}

// Values that differ from the defaults are set in the fixture's context first, so a fresh context
// that merely shared the old state would fail.
TEST_F(ContextTest, AFreshContextResetsEveryClassLevelSet) {
    GameStates::classState().currentState = GameStates::INDEX;
    FPSParams::classState().min = FPSParams::classState().max = 60;
    ExternalLinks::classState().SO_URI = "x";
    InteractiveParams::setTouchEnabled(true);
    ScreenSize::classState().width = 640;
    ScreenSize::classState().height = 400;
    // Works out the derived values from 640x400, which is wide with a margin of 38. Without this
    // call the wide flag and margin would still be at their defaults and the checks below would
    // prove nothing.
    ScreenSize::update();
    StarsParam::classState().currentID = 4;
    StarsParam::classState().isDemo = true;
    DeviceDetectUtils::classState().forceSystem = "ios";
    MovieClipController::classState().stopAtAdd = true;
    GameParams::classState().APP_ID = "changed";
    {
        AppContext fresh;
        EXPECT_EQ(GameStates::classState().currentState, GameStates::PREINIT);
        EXPECT_EQ(FPSParams::classState().min, -1);
        EXPECT_EQ(FPSParams::classState().max, -1);
        EXPECT_EQ(ExternalLinks::classState().SO_URI, "");
        EXPECT_FALSE(InteractiveParams::touchEnabled());
        EXPECT_EQ(InteractiveParams::classState().TAP, "click");
        EXPECT_EQ(ScreenSize::classState().width, 1024);
        EXPECT_FALSE(ScreenSize::isWideScreen());
        EXPECT_EQ(ScreenSize::marginX(), 0);
        EXPECT_EQ(StarsParam::classState().currentID, 0);
        EXPECT_FALSE(StarsParam::classState().isDemo);
        EXPECT_EQ(DeviceDetectUtils::classState().forceSystem, "");
        EXPECT_FALSE(MovieClipController::classState().stopAtAdd);
        EXPECT_EQ(GameParams::classState().APP_ID, "000000001");
    }
}

}  // namespace
}  // namespace tovina::testing
