// The model's start-up from the embedded configuration.
#include <gtest/gtest.h>

#include "foundation_fixture.h"
#include "game/control/AccController.h"
#include "game/control/FrameController.h"
#include "game/model/EmbeddedConfig.h"
#include "game/model/GameModel.h"
#include "game/model/StarsParam.h"
#include "game/params/FPSParams.h"
#include "game/params/GameParams.h"
#include "game/utils/DeviceDetectUtils.h"
#include "game/vobjects/ConfigVO.h"
#include "runtime/core/display.h"

namespace tovina::testing {
namespace {

// Starts the game model from the embedded configuration text and checks where the values end up.
// edition() parses the text into a document, init() reads it together with the stage, and the
// results are then looked up in the model, in the shared classState() objects and in the trace.
// Tests that need another screen list, text or platform device put it in place before init(),
// because that is when it is taken into account.
class ModelTest : public FoundationTest {
  protected:
    // Uses EXPECT_TRUE because the ASSERT macros return without a value and so do not compile in a
    // function that returns one. A failed parse is therefore reported here, but a null document
    // still goes back to the test.
    std::unique_ptr<rt::xml::Document> edition() {
        auto doc = ConfigVO::parseDocument(EmbeddedConfig::text());
        EXPECT_TRUE(doc);
        return doc;
    }
    // A filled slot for a screen list, made of a plain sprite. The cast gives the lambda the base
    // class pointer as its return type.
    static ClassRef someClass() {
        return [] { return std::static_pointer_cast<rt::DisplayObject>(rt::make<rt::Sprite>()); };
    }
};

TEST_F(ModelTest, InitFromTheEmbeddedDocument) {
    ASSERT_TRUE(DeviceDetectUtils::detect());
    auto& model = GameModel::getInstance();
    auto doc = edition();
    model.init(*doc, world.runtime.stage());

    EXPECT_TRUE(world.traced("+ ANDROID INIT"));
    EXPECT_EQ(GameParams::classState().APP_ID, GameModel::APP_ID);
    EXPECT_EQ(GameParams::classState().APP_DEMO_ID, GameModel::APP_DEMO_ID);
    EXPECT_EQ(GameParams::classState().STORE_URL_PREFIX, "market://details?id=");
    EXPECT_EQ(GameParams::classState().REVIEW_URL_PREFIX, "market://details?id=");
    EXPECT_EQ(GameParams::classState().APP_ID_GRIBBLE, GameModel::SHOWCASE_APP_ID);
    EXPECT_EQ(model.config->screenCount, 21u);
    EXPECT_EQ(model.config->screens.size(), 21u);
    EXPECT_EQ(FPSParams::classState().min, 30);
    EXPECT_EQ(FPSParams::classState().max, 30);
    EXPECT_EQ(model.frameController, &FrameController::getInstance());
    ASSERT_TRUE(model.accController);
    EXPECT_TRUE(model.simulateAccelerometer);  // the world has no accelerometer
    EXPECT_EQ(model.stage(), &world.runtime.stage());
    EXPECT_TRUE(model.loaderContext);
    // Releasing the document is what init() does by default; a caller that wants to go on reading
    // it has to pass false as the third argument.
    EXPECT_TRUE(doc->released());
    EXPECT_TRUE(StarsParam::classState().isInited);
    EXPECT_EQ(StarsParam::classState().totalStarsToFind, 24);
    EXPECT_FALSE(world.traced("CONFIG:"));
}

TEST_F(ModelTest, InitWithoutDisposeLeavesTheDocumentToTheCaller) {
    auto& model = GameModel::getInstance();
    auto doc = edition();
    model.init(*doc, world.runtime.stage(), false);
    ASSERT_FALSE(doc->released());
    EXPECT_EQ(doc->root().localName(), "data");
}

TEST_F(ModelTest, TheScreenListSetsTheScreenCount) {
    auto& model = GameModel::getInstance();
    EXPECT_EQ(model.screensList().size(), 21u);
    // The count follows the length of the list, not the number of filled slots: five empty
    // references still count as 5.
    model.setScreensList(std::vector<ClassRef>(5));
    EXPECT_EQ(model.config->screenCount, 5u);
    model.setScreensList(std::vector<ClassRef>(21));
    EXPECT_EQ(model.config->screenCount, 21u);
}

TEST_F(ModelTest, AStartSlotThatThisEditionDoesNotHoldFallsBackToAFilledOne) {
    auto& model = GameModel::getInstance();
    std::vector<ClassRef> list(21);
    // Fills slots 0 to 7 and 20 and leaves 8 to 19 empty. Start screen 9 is thus a valid index
    // into the 21 slots with nothing behind it, and init() has to settle on a filled slot, here 0.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 20}) list[i] = someClass();
    model.setScreensList(list);
    std::string text(EmbeddedConfig::text());
    // The searched text is 14 characters long, 13 for the tag and one for the digit, so the
    // closing tag stays in place. If the embedded value stopped beginning with 0, find() would
    // return npos and replace() would throw std::out_of_range.
    text.replace(text.find("<startScreen>0"), 14, "<startScreen>9");
    auto doc = ConfigVO::parseDocument(text);
    model.init(*doc, world.runtime.stage());
    EXPECT_EQ(model.config->screenIndex(), 0);
    EXPECT_TRUE(world.traced("the start screen 9 is not in this edition"));
}

TEST_F(ModelTest, AReleasedDocumentGivesDefaultsNotACrash) {
    auto& model = GameModel::getInstance();
    auto doc = edition();
    // Leaves init() nothing to read. It must still come through with 21 screens and say so in the
    // trace.
    doc->release();
    model.init(*doc, world.runtime.stage());
    EXPECT_EQ(model.config->screens.size(), 21u);
    EXPECT_TRUE(world.traced("CONFIG: the document has been released"));
}

TEST_F(ModelTest, AnAccelerometerIsTakenWithTheConfiguredInterval) {
    auto acc = rt::makeScriptedAccelerometer();
    // Has to be in place before init(), which chooses there between the real device and the
    // simulation.
    world.platform.accelerometer = acc;
    auto& model = GameModel::getInstance();
    auto doc = edition();
    model.init(*doc, world.runtime.stage());
    EXPECT_FALSE(model.simulateAccelerometer);
    EXPECT_EQ(model.accController->accelerometer(), acc);
    // 1000 / 30 is about 33.3 ms, the length of one frame at the frame rate of 30.
    EXPECT_DOUBLE_EQ(acc->requestedUpdateInterval(), 1000.0 / 30);
}

TEST_F(ModelTest, ExternalScreenClassesStartEmptyButCreditsAndShowcase) {
    auto& model = GameModel::getInstance();
    // An empty reference tests false and must not be called. A filled one may still return null,
    // as credits does below, so callers need both checks.
    EXPECT_FALSE(model.game_1);
    EXPECT_FALSE(model.game_2);
    EXPECT_TRUE(model.credits);
    EXPECT_TRUE(model.showcase);
    EXPECT_EQ(model.credits(), nullptr);  // no class space holds it here
    EXPECT_FALSE(model.neverRateAgain);
    EXPECT_FALSE(model.showShowcaseButton);
    EXPECT_FALSE(model.deviceTypeController());
}

}  // namespace
}  // namespace tovina::testing
