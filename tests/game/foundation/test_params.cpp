// Layout metrics, input event names, languages, the sheets' texts.
#include <gtest/gtest.h>

#include "foundation_fixture.h"
#include "game/model/LanguageModel.h"
#include "game/model/ScreenSize.h"
#include "game/params/DialogTexts.h"
#include "game/params/InteractiveParams.h"

namespace tovina::testing {
namespace {

using ParamsTest = FoundationTest;

// The first two fields are the input and the rest are expected results. The scale is 768 / height,
// and positionX is half of what scaledWidth has beyond 1024, so it turns negative on a screen
// narrower than the design.
struct SizeCase {
    int width, height;
    double scale, scaledWidth, positionX;
    bool wide;
    int marginX;
    double visibleX, visibleWidth;
};

// Take 640x400: the scale is 768 / 400 = 1.92 and the scaled width 640 * 1.92 = 1228.8, so
// positionX is (1228.8 - 1024) / 2 = 102.4. A wide screen shows 1152 units, which leaves (1228.8 -
// 1152) / 2 = 38.4 on each side. 960x640 scales to exactly 1152 and still counts as not wide.
TEST_F(ParamsTest, ScreenSizeTable) {
    const SizeCase cases[] = {
        {1024, 768, 1, 1024, 0, false, 0, 0, 1024},
        {2048, 1536, 0.5, 1024, 0, false, 0, 0, 1024},
        {640, 400, 1.92, 1228.8, 102.4, true, 38, 38.4, 1152},
        {960, 540, 768.0 / 540, 1365.3333333333333, 170.66666666666666, true, 106, 106.66666666666666, 1152},
        {960, 640, 1.2, 1152, 64, false, 0, 0, 1024},
        {640, 512, 1.5, 960, -32, false, 0, 0, 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ScreenSize::classState().width = c.width;
        ScreenSize::classState().height = c.height;
        // The derived values change only when update runs, so it must follow both assignments.
        ScreenSize::update();
        EXPECT_NEAR(ScreenSize::screenScale(), c.scale, 1e-9);
        EXPECT_NEAR(ScreenSize::scaledWidth(), c.scaledWidth, 1e-9);
        EXPECT_NEAR(ScreenSize::scaledHeight(), 768, 1e-9);
        EXPECT_NEAR(ScreenSize::position().x, c.positionX, 1e-9);
        EXPECT_NEAR(ScreenSize::position().y, 0, 1e-9);
        EXPECT_NEAR(ScreenSize::center().x, c.scaledWidth / 2, 1e-9);
        EXPECT_EQ(ScreenSize::isWideScreen(), c.wide);
        // The margin is a whole number with the fraction cut off: 106.67 at 960x540 gives 106, not
        // 107. visible().x below keeps the fraction.
        EXPECT_EQ(ScreenSize::marginX(), c.marginX);
        EXPECT_EQ(ScreenSize::marginY(), 0);
        EXPECT_NEAR(ScreenSize::visible().x, c.visibleX, 1e-9);
        EXPECT_NEAR(ScreenSize::visible().width, c.visibleWidth, 1e-9);
        EXPECT_NEAR(ScreenSize::visible().height, 768, 1e-9);
    }
}

// The metrics are class-level state that outlives one update, so the narrow case has to write its
// own flag, margin and visible area instead of leaving those of the wide case in place.
TEST_F(ParamsTest, ANarrowUpdateAfterAWideOneDropsTheWideValues) {
    ScreenSize::classState().width = 640;
    ScreenSize::classState().height = 400;
    ScreenSize::update();
    // Confirms that there are wide values to drop; without them the checks below would pass for
    // nothing.
    ASSERT_TRUE(ScreenSize::isWideScreen());
    ScreenSize::classState().width = 1024;
    ScreenSize::classState().height = 768;
    ScreenSize::update();
    EXPECT_FALSE(ScreenSize::isWideScreen());
    EXPECT_EQ(ScreenSize::marginX(), 0);
    EXPECT_EQ(ScreenSize::visible(), (rt::Rect{0, 0, 1024, 768}));
}

// Reading the position is enough to trigger the calculation, so callers need no explicit update
// first. The expected centre is half the scaled width: 1228.8 / 2 = 614.4.
TEST_F(ParamsTest, CenterAndPositionBeforeAnyUpdateRunIt) {
    ScreenSize::classState().width = 640;
    ScreenSize::classState().height = 400;
    ASSERT_FALSE(ScreenSize::updated());
    EXPECT_NEAR(ScreenSize::position().x, 102.4, 1e-9);
    EXPECT_TRUE(ScreenSize::updated());
    EXPECT_NEAR(ScreenSize::center().x, 614.4, 1e-9);
}

// A height of zero would put a zero under the division that gives the scale. The whole size is
// then replaced, width included: the given 800 is ignored and the result is that of 1024x768, with
// a trace message to tell of it.
TEST_F(ParamsTest, AZeroHeightCountsAsTheDesignSize) {
    ScreenSize::classState().width = 800;
    ScreenSize::classState().height = 0;
    ScreenSize::update();
    EXPECT_EQ(ScreenSize::screenScale(), 1);
    EXPECT_EQ(ScreenSize::scaledWidth(), 1024);
    EXPECT_EQ(ScreenSize::position(), (rt::Point{0, 0}));
    EXPECT_TRUE(world.traced("ScreenSize: no screen size"));
}

// No update is run here: resolution gives the raw device size, not the scaled one.
TEST_F(ParamsTest, ResolutionIsTheDeviceSize) {
    ScreenSize::classState().width = 1280;
    ScreenSize::classState().height = 800;
    EXPECT_EQ(ScreenSize::resolution(), (rt::Point{1280, 800}));
    EXPECT_NE(ScreenSize::toString().find("width: 1280"), std::string::npos);
}

// Five event names change together with the flag, so code that listens by these names gets a
// matching set. Switching back must restore each mouse name, not just clear the flag.
TEST_F(ParamsTest, TouchSwitchSelectsTheEventSetAndBack) {
    InteractiveParams::setTouchEnabled(true);
    EXPECT_TRUE(InteractiveParams::touchEnabled());
    EXPECT_EQ(InteractiveParams::classState().TAP, "touchTap");
    EXPECT_EQ(InteractiveParams::classState().DOWN, "touchBegin");
    EXPECT_EQ(InteractiveParams::classState().UP, "touchEnd");
    EXPECT_EQ(InteractiveParams::classState().ROLL_OUT, "touchRollOut");
    EXPECT_EQ(InteractiveParams::classState().MOVE, "touchMove");
    InteractiveParams::setTouchEnabled(false);
    EXPECT_FALSE(InteractiveParams::touchEnabled());
    EXPECT_EQ(InteractiveParams::classState().TAP, "click");
    EXPECT_EQ(InteractiveParams::classState().DOWN, "mouseDown");
    EXPECT_EQ(InteractiveParams::classState().UP, "mouseUp");
    EXPECT_EQ(InteractiveParams::classState().ROLL_OUT, "rollOut");
    EXPECT_EQ(InteractiveParams::classState().MOVE, "mouseMove");
}

TEST_F(ParamsTest, LanguageModelMakesBothLanguagesWithPolishCurrent) {
    // Must come first, as the static language pointers are filled in when the model is made.
    auto& lm = LanguageModel::getInstance();
    // A fatal check, because the lines below dereference both pointers.
    ASSERT_TRUE(LanguageModel::LANGUAGE_PL && LanguageModel::LANGUAGE_EN);
    EXPECT_EQ(lm.language, LanguageModel::LANGUAGE_PL);
    EXPECT_EQ(LanguageModel::LANGUAGE_PL->locale, "pl");
    EXPECT_EQ(LanguageModel::LANGUAGE_PL->id, 0);
    EXPECT_EQ(LanguageModel::LANGUAGE_PL->namespace_.uri, "");
    EXPECT_EQ(LanguageModel::LANGUAGE_EN->locale, "en");
    EXPECT_EQ(LanguageModel::LANGUAGE_EN->id, 1);
    EXPECT_EQ(LanguageModel::LANGUAGE_EN->namespace_.prefix, "en");
    EXPECT_EQ(LanguageModel::LANGUAGE_EN->namespace_.uri, LanguageModel::EN_URI);
    ASSERT_EQ(LanguageModel::languages.size(), 2u);
    // The position in the list agrees with the language's id, here 1 for English.
    EXPECT_EQ(LanguageModel::languages[1], LanguageModel::LANGUAGE_EN);
}

// Every sheet reads in both languages, with its actions; a language without texts gets English.
TEST_F(ParamsTest, EverySheetHasItsTextsByLanguage) {
    using Sheet = DialogTexts::Sheet;
    // Each sheet is paired with the number of actions it must offer in both languages.
    const std::pair<Sheet, std::size_t> sheets[] = {
        {Sheet::Rate, 3}, {Sheet::ResetStars, 2}, {Sheet::Store, 2}};
    for (const auto& [sheet, actions] : sheets) {
        SCOPED_TRACE(static_cast<int>(sheet));
        const auto& pl = DialogTexts::of(sheet, "pl");
        const auto& en = DialogTexts::of(sheet, "en");
        EXPECT_FALSE(pl.message.empty());
        // A missing Polish text would fall back to the English one and show up as equal messages.
        EXPECT_NE(pl.message, en.message);
        EXPECT_EQ(pl.actions.size(), actions);
        EXPECT_EQ(en.actions.size(), actions);
        // Comparing addresses proves that an unknown or empty locale gets the English entry
        // itself, not merely an equal text.
        EXPECT_EQ(&DialogTexts::of(sheet, "de"), &en);
        EXPECT_EQ(&DialogTexts::of(sheet, ""), &en);
    }
}

}  // namespace
}  // namespace tovina::testing
