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

struct SingletonCase {
    const char* name;
    std::function<void*()> getInstance;
    std::function<void()> construct;
};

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
        void* first = c.getInstance();
        try {
            c.construct();
            ADD_FAILURE() << "no error";
        } catch (const SingletonError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Singleton \"") + c.name + "\" może mieć tylko jedną instancję!");
        }
        EXPECT_EQ(c.getInstance(), first);
    }
}

TEST_F(ContextTest, AnInstanceMadeByItsConstructorIsTheOneGetInstanceReturns) {
    GameDispatcher bus;
    EXPECT_EQ(&GameDispatcher::getInstance(), &bus);
}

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

TEST_F(ContextTest, AFreshContextResetsEveryClassLevelSet) {
    GameStates::currentState = GameStates::INDEX;
    FPSParams::min = FPSParams::max = 60;
    ExternalLinks::SO_URI = "x";
    InteractiveParams::setTouchEnabled(true);
    ScreenSize::width = 640;
    ScreenSize::height = 400;
    ScreenSize::update();
    StarsParam::currentID = 4;
    StarsParam::isDemo = true;
    DeviceDetectUtils::forceSystem = "ios";
    MovieClipController::stopAtAdd = true;
    GameParams::APP_ID = "changed";
    {
        AppContext fresh;
        EXPECT_EQ(GameStates::currentState, GameStates::PREINIT);
        EXPECT_EQ(FPSParams::min, -1);
        EXPECT_EQ(FPSParams::max, -1);
        EXPECT_EQ(ExternalLinks::SO_URI, "");
        EXPECT_FALSE(InteractiveParams::touchEnabled());
        EXPECT_EQ(InteractiveParams::TAP, "click");
        EXPECT_EQ(ScreenSize::width, 1024);
        EXPECT_FALSE(ScreenSize::isWideScreen());
        EXPECT_EQ(ScreenSize::marginX(), 0);
        EXPECT_EQ(StarsParam::currentID, 0);
        EXPECT_FALSE(StarsParam::isDemo);
        EXPECT_EQ(DeviceDetectUtils::forceSystem, "");
        EXPECT_FALSE(MovieClipController::stopAtAdd);
        EXPECT_EQ(GameParams::APP_ID, "000000001");
    }
}

}  // namespace
}  // namespace tovina::testing
