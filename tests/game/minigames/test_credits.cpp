// The credits and the showcase: pictures first and the report on the next frame, the text picture
// after the slide-in in the current language (the "_iphone3" one on an iPhone 3GS), the scroll of
// 2 or 1 pixels a frame, the redraw's wrap both ways, drags and flings with the first finger only,
// the reload on a language change, freeze, restore and release also with a drag under way, a text
// picture that does not load, the device commands of the buttons, and the showcase's store ids.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/events/GameEvent.h"
#include "game/events/ScreenEvent.h"
#include "game/interfaces/IDeviceTypeController.h"
#include "game/minigames/minigames_fixture.h"
#include "game/model/GameModel.h"
#include "game/params/FPSParams.h"
#include "game/params/GameParams.h"
#include "game/params/InteractiveParams.h"
#include "game/utils/DeviceDetectUtils.h"
#include "runtime/render/image.h"
#include "runtime/render/renderer.h"

namespace {

using namespace tovina;
using Calls = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Records every device command.
class Recorder : public IDeviceTypeController {
  public:
    // Keeps the command and its arguments and drops the other two parameters. The completion
    // callback is not called, so nothing that waits for a command to finish would run in these
    // tests.
    void execute(const std::string& command, std::function<void()>, IDeviceTypeVO*,
                 const std::vector<std::string>& args) override {
        calls.push_back({command, args});
    }
    Calls calls;
};

constexpr double kWindow = 768 - CreditsCore::WINDOW_MARGIN;
constexpr std::uint32_t kTextColour = 0xFFE0A020;  // the Polish text picture

// The buttons of the credits lie at y 680 to 740, clear of the drags, which start at y 300 or 400
// on the background. The showcase title has its language labels on frames 2 and 4 and its text on
// frames 2 to 4, so a clip left on frame 1 would show no text.
const char* kMovie = R"(<movie version="1">
  <symbol name="box" kind="shape"><rect width="100" height="60" color="#336699"/></symbol>
  <symbol name="holder" kind="sprite"/>
  <symbol name="button" class="CoreTapButton" kind="clip"><place symbol="box" name="area"/></symbol>
  <symbol name="Credits" class="CreditsCore" kind="clip">
    <place symbol="holder" name="bg_mc"/><place symbol="holder" name="top_mc" y="653"/>
    <place symbol="button" name="rate_btn" x="100" y="680"/><place symbol="button" name="twitter_btn" x="300" y="680"/>
    <place symbol="button" name="fb_btn" x="500" y="680"/>
  </symbol>
  <symbol name="title_text" kind="text"><text>title</text></symbol>
  <symbol name="showcase_title_larkwood" class="showcase_title_larkwood" kind="clip" frames="5">
    <label name="pl" frame="2"/><label name="en" frame="4"/><place symbol="title_text" name="t" from="2" to="4"/>
  </symbol>
  <symbol name="Showcase" class="ShowcaseCore" kind="clip">
    <place symbol="button" name="larkwood_goto_btn" x="100" y="400"/>
    <place symbol="button" name="gribble_goto_btn" x="600" y="400"/>
    <place symbol="showcase_title_larkwood" name="title" x="100" y="100"/>
  </symbol>
</movie>)";

class CreditsTest : public minigames_test::MiniGameTest {
  protected:
    CreditsTest() {
        picture("assets/credits/bg.png", 1024, 768);  // under the window: presses there begin drags
        picture("assets/credits/top.png", 64, 12);
        picture("assets/credits/credits_1_pl.png", 200, 400, kTextColour);
        picture("assets/credits/credits_1_en.png", 240, 500);
        picture("assets/credits/credits_1_pl_iphone3.png", 100, 200);
        load(kMovie);
        setLanguage("pl", false);
        model.setDeviceTypeController(recorder);
        GameParams::classState().model = &model;
    }
    ~CreditsTest() override {
        if (credits) credits->dispose();
        GameParams::classState().model = nullptr;
    }
    void picture(const std::string& file, int w, int h, std::uint32_t argb = 0xFF406080) {
        rt::BitmapData image(w, h, false, argb);
        std::filesystem::create_directories((assets.path() / file).parent_path());
        ASSERT_TRUE(rt::savePng(image, (assets.path() / file).string()));
    }
    // Made, put on the stage and initialised as the external screen controller does it.
    void make(bool start = true) {
        credits = minigames_test::MiniGameTest::make<CreditsCore>("Credits");
        ASSERT_TRUE(credits);
        credits->url_background = "assets/credits/bg.png";
        credits->url_top = "assets/credits/top.png";
        reports = 0;
        report = credits->listen(ScreenEvent::INIT_COMPLETED, [this](rt::Event&) { ++reports; });
        stage().addChild(credits);
        credits->init();
        runtime.advance(100);
        ASSERT_EQ(reports, 1);
        if (!start) return;
        credits->start();
        runtime.runDue();
        runtime.runDue();
        ASSERT_TRUE(credits->textBitmap());
    }
    double textY() const { return credits->textBitmap()->y(); }

    GameModel& model = GameModel::getInstance();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<CreditsCore> credits;
    rt::Subscription report;
    int reports = 0;
};

// Repeats the steps of make by hand, because the states between them are what is checked here.
TEST_F(CreditsTest, PicturesComeFirstTheReportOnTheNextFrameAndTheTextOnlyAfterTheSlideIn) {
    credits = minigames_test::MiniGameTest::make<CreditsCore>("Credits");
    credits->url_background = "assets/credits/bg.png";
    credits->url_top = "assets/credits/top.png";
    report = credits->listen(ScreenEvent::INIT_COMPLETED, [this](rt::Event&) { ++reports; });
    stage().addChild(credits);
    credits->init();
    auto bg = credits->child<rt::DisplayObjectContainer>("bg_mc");
    auto top = credits->child<rt::DisplayObjectContainer>("top_mc");
    EXPECT_EQ(bg->numChildren(), 0);
    // Turns are run one at a time and stop as soon as the top picture is in place, so the report
    // of the following frame is still outstanding. The limit of 5 keeps a failed load from looping
    // forever.
    for (int i = 0; i < 5 && top->numChildren() == 0; ++i) runtime.runDue();
    EXPECT_EQ(bg->numChildren(), 1);
    EXPECT_EQ(top->numChildren(), 1);
    EXPECT_EQ(reports, 0);
    runtime.stepFrame();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(credits->windowHeight(), kWindow);

    // Three seconds without start() show that the text waits for that call and not for a delay of
    // its own.
    runtime.advance(3000);
    EXPECT_FALSE(credits->textBitmap());  // an empty window until the slide-in has ended
    credits->start();
    EXPECT_FALSE(credits->textBitmap());  // loads come on a later turn
    runtime.runDue();
    runtime.runDue();
    ASSERT_TRUE(credits->textBitmap());
    EXPECT_EQ(credits->textBitmap()->bitmapData()->width(), 200);  // Polish
    // Index 1 is directly above bg_mc and below top_mc and the buttons, so the text scrolls over
    // the background but under the rest.
    EXPECT_EQ(credits->getChildIndex(credits->textBitmap().get()), 1);
    // The window and its tab, centred on the stage, on top.
    auto mask = credits->textMask();
    ASSERT_TRUE(mask);
    EXPECT_EQ(credits->textBitmap()->mask(), mask);
    EXPECT_EQ(credits->getChildIndex(mask.get()), credits->numChildren() - 1);
    // The 200-pixel picture sets the window's place: (1024 - 200) / 2 = 412. The tab reaches
    // further right, to 320, but does not count in the centring.
    EXPECT_EQ(mask->x(), (1024 - 200) / 2);
    EXPECT_EQ(credits->textBitmap()->x(), mask->x());
    EXPECT_EQ(mask->graphics().bounds(), (rt::Rect{0, 0, 320, kWindow + 25}));  // the tab: 150 to 320
    // Both points are 10 pixels below the window, where the mask has its tab alone: x 160 is
    // inside its span of 150 to 320 and x 100 is left of it.
    EXPECT_TRUE(mask->graphics().hitTest({160, kWindow + 10}));
    EXPECT_FALSE(mask->graphics().hitTest({100, kWindow + 10}));
    EXPECT_EQ(textY(), kWindow);  // its top edge at the window's bottom edge
}

// At the start the text's top edge is at the window's bottom edge: of its first 25 rows only the tab
// (150 to 320 across the mask, so 150 to 200 of this 200-pixel text) shows, on screen as in
// screenshots.
TEST_F(CreditsTest, BelowTheWindowOnlyTheTabShowsTheText) {
    make();
    ASSERT_EQ(textY(), kWindow);
    rt::BitmapData frame(1024, 768, false, 0xFF000000);
    rt::Renderer renderer;
    renderer.renderStage(stage(), frame);
    const int x = int(credits->textMask()->x()), y = int(kWindow);
    for (int row : {y + 1, y + 12, y + 24}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(frame.getPixel32(x + 151, row), kTextColour);  // in the tab
        EXPECT_EQ(frame.getPixel32(x + 199, row), kTextColour);
        EXPECT_EQ(frame.getPixel32(x + 1, row), 0xFF406080u);  // the background beside it
        EXPECT_EQ(frame.getPixel32(x + 149, row), 0xFF406080u);
    }
    EXPECT_EQ(frame.getPixel32(x + 160, y + 26), 0xFF406080u);  // below the tab
    EXPECT_EQ(frame.getPixel32(x + 160, y - 2), 0xFF406080u);   // the window is still empty
}

TEST_F(CreditsTest, TheTextRisesTwoPixelsAFrameAt30AndOneAt60) {
    for (int rate : {30, 60}) {
        SCOPED_TRACE(rate);
        // The rate is set before the credits are made, so the new object has it from the
        // beginning. Both steps give the same speed, 60 pixels a second: 30 times 2 or 60 times 1.
        FPSParams::classState().max = rate;
        if (credits) credits->dispose();
        make();
        const double step = rate == 30 ? 2 : 1;
        EXPECT_EQ(credits->scrollStep(), step);
        for (int i = 1; i <= 3; ++i) {
            runtime.stepFrame();
            EXPECT_EQ(textY(), kWindow - i * step);
        }
    }
}

TEST_F(CreditsTest, TheRedrawWrapsBothWays) {
    make();
    // The height of the Polish picture. One full cycle is this plus the window's height: from the
    // text's top at the bottom edge until its end has left at the top.
    const double textH = 400;
    // Dragged down at the start: the end of the text comes down from the window's top.
    press(500, 300);
    moveTo(500, 350);
    EXPECT_EQ(credits->scrollPosition(), -50);
    // With a whole-numbered window height this is y = -350, so the last 50 of the text's 400
    // pixels show at the top of the window, while the scroll position itself stays at -50.
    EXPECT_EQ(textY(), kWindow - std::trunc(textH + kWindow - 50));
    // Up by more than a whole cycle: the text starts again from the bottom.
    moveTo(500, 350 - (textH + kWindow + 10) - 50);
    // The move is textH + kWindow + 60 upwards from -50, which ends 10 past a full cycle. The
    // position goes back to 0 and the extra 10 is not carried over.
    EXPECT_EQ(credits->scrollPosition(), 0);
    EXPECT_EQ(textY(), kWindow);
    release(500, 0);
    EXPECT_FALSE(credits->dragging());
}

// Runs a fling in both directions. Velocity has the sign of the scroll position, so a finger
// moving up (dy -20) gives +20.
TEST_F(CreditsTest, AFlingSlowsByTheFrictionAndFallsBackToTheAutomaticScroll) {
    for (double dy : {-20.0, 20.0}) {
        SCOPED_TRACE(dy);
        if (credits) credits->dispose();
        make();
        press(500, 400);
        // A frame between the press and the move puts the whole drag distance into the next frame,
        // which is the one the velocity is taken from.
        runtime.stepFrame();
        moveTo(500, 400 + dy);
        runtime.stepFrame();
        EXPECT_EQ(credits->velocity(), -dy);  // the last frame's drag distance
        release(500, 400 + dy);
        std::vector<double> steps;
        // 25 frames are enough for the friction to finish: 20 * 0.9^21 is about 2.19, still above
        // the step of 2, and 20 * 0.9^22 is about 1.97, below it.
        for (int i = 0; i < 25; ++i) {
            const double before = credits->scrollPosition();
            runtime.stepFrame();
            steps.push_back(credits->scrollPosition() - before);
        }
        // The friction is applied before the first free frame moves the text: 20 becomes 18, then
        // 16.2.
        EXPECT_NEAR(steps[0], -dy * 0.9, 1e-9);
        EXPECT_NEAR(steps[1], -dy * 0.81, 1e-9);
        // At the step or below it is the automatic scroll again: upwards, also after a downward fling.
        EXPECT_EQ(steps.back(), 2);
    }
}

TEST_F(CreditsTest, ASecondFingerChangesNothing) {
    // Touch input is switched on both for the stage and for the game before the credits are made.
    stage().setInputMode(rt::InputMode::Touch);
    InteractiveParams::setTouchEnabled(true);
    make();
    stage().pointerDown(500, 300, 1);
    EXPECT_TRUE(credits->dragging());
    EXPECT_EQ(credits->touchID(), 1);
    stage().pointerDown(600, 300, 2);
    stage().pointerMove(600, 100, 2);
    // The second finger has moved up by 200. Had it been followed, the position would be 200 and
    // not 0.
    EXPECT_EQ(credits->scrollPosition(), 0);
    stage().pointerUp(600, 100, 2);
    EXPECT_TRUE(credits->dragging());
    stage().pointerMove(500, 280, 1);
    EXPECT_EQ(credits->scrollPosition(), 20);
    stage().pointerUp(500, 280, 1);
    EXPECT_FALSE(credits->dragging());
    // -1 stands for no finger, which leaves the next press free to begin a drag.
    EXPECT_EQ(credits->touchID(), -1);
}

TEST_F(CreditsTest, ALanguageChangeReloadsTheTextFromTheStartButNotBeforeTheSlideIn) {
    make(false);
    setLanguage("en");
    runtime.advance(200);
    EXPECT_FALSE(credits->textBitmap());  // not asked for before start
    // Back to Polish before start, so the picture loaded below shows that the language is read
    // when the load begins and not at init.
    setLanguage("pl", false);
    credits->start();
    runtime.advance(200);
    ASSERT_TRUE(credits->textBitmap());
    EXPECT_EQ(credits->textBitmap()->bitmapData()->width(), 200);
    // The text must have moved by now, or the return to 0 after the reload would prove nothing.
    EXPECT_GT(credits->scrollPosition(), 0);

    // Keeps the old bitmap alive after the credits let go of it, so that its removal and freed
    // pixels can be checked.
    auto polish = credits->textBitmap();
    setLanguage("en");
    EXPECT_FALSE(polish->parent());
    EXPECT_FALSE(polish->bitmapData());  // its pixels freed
    EXPECT_FALSE(credits->scrolling());
    runtime.runDue();
    runtime.runDue();
    ASSERT_TRUE(credits->textBitmap());
    EXPECT_EQ(credits->textBitmap()->bitmapData()->width(), 240);
    EXPECT_EQ(credits->scrollPosition(), 0);
    // The English picture is 240 wide and would be centred at 392, but the window stays at 412,
    // where the first picture put it.
    EXPECT_EQ(credits->textMask()->x(), (1024 - 200) / 2);  // the window stays as made
    EXPECT_TRUE(credits->scrolling());
}

TEST_F(CreditsTest, OnAnIPhone3GSTheHalfSizedPictureIsScaledTwice) {
    DeviceDetectUtils::detect("Apple iOS", "iPhone OS 5.0 iPhone2,1");
    // Stops before start, so the chosen file name can be read before anything is loaded from it.
    make(false);
    EXPECT_EQ(credits->textURL(), "assets/credits/credits_1_pl_iphone3.png");
    credits->start();
    runtime.advance(100);
    ASSERT_TRUE(credits->textBitmap());
    EXPECT_EQ(credits->textBitmap()->scaleX(), 2);
    EXPECT_TRUE(credits->textBitmap()->smoothing());
    EXPECT_EQ(credits->textMask()->x(), (1024 - 200) / 2);  // 100 pixels shown 200 wide
}

TEST_F(CreditsTest, FreezeEndsADragAndRestoreScrollsAgain) {
    make();
    press(500, 300);
    moveTo(500, 290);
    ASSERT_TRUE(credits->dragging());
    credits->freeze();
    EXPECT_FALSE(credits->dragging());
    EXPECT_FALSE(credits->scrolling());
    // The position at the freeze. The move to y 200 that follows would add 90 if the drag were
    // still alive, and the 200 ms would add automatic steps if the scroll were.
    const double p = credits->scrollPosition();
    moveTo(500, 200);
    runtime.advance(200);
    EXPECT_EQ(credits->scrollPosition(), p);
    release(500, 200);
    press(500, 300);  // no drag while frozen
    EXPECT_FALSE(credits->dragging());
    release(500, 300);

    credits->restore();
    runtime.stepFrame();
    // One automatic step from where the freeze left it: the scroll neither starts over nor carries
    // any speed from the interrupted drag.
    EXPECT_EQ(credits->scrollPosition(), p + 2);
    press(500, 300);
    EXPECT_TRUE(credits->dragging());
    credits->dispose();  // with a drag under way
    moveTo(500, 100);
    release(500, 100);
    runtime.advance(100);
    EXPECT_FALSE(credits->dragging());
    EXPECT_FALSE(credits->textBitmap());
    // Already disposed above, so the pointer is cleared to keep the fixture's destructor from
    // doing it again.
    credits.reset();
}

TEST_F(CreditsTest, ATextPictureThatDoesNotLoadLeavesAWorkingEmptyWindow) {
    credits = minigames_test::MiniGameTest::make<CreditsCore>("Credits");
    // A stem and not a file name: the language and the extension are appended, giving
    // missing_pl.png in the trace below.
    credits->url_credits = "assets/credits/missing";
    credits->url_top = "assets/credits/missing_top.png";
    credits->restore();  // before anything has loaded
    EXPECT_FALSE(credits->scrolling());
    stage().addChild(credits);
    report = credits->listen(ScreenEvent::INIT_COMPLETED, [this](rt::Event&) { ++reports; });
    credits->init();
    runtime.advance(100);
    EXPECT_EQ(reports, 1);  // also without the top picture
    credits->start();
    runtime.advance(100);
    EXPECT_FALSE(credits->textBitmap());
    bool traced = false;
    // Matching with rfind at position 0 tests how the message begins, so whatever follows the path
    // in it does not matter.
    for (const auto& r : log.of("trace"))
        traced |= r.fields.value("msg", "").rfind("credits: no text picture: assets/credits/missing_pl.png",
                                                  0) == 0;
    EXPECT_TRUE(traced);
    // Freeze and restore must also cope with having no text to stop or move, and the button must
    // still answer afterwards.
    credits->freeze();
    credits->restore();
    runtime.advance(100);
    tapOn(*credits->getChildByName("rate_btn"));
    EXPECT_EQ(recorder->calls.size(), 1u);
}

TEST_F(CreditsTest, TheButtonsAskForThePagesOnlyWithAModel) {
    make();
    // Without a model there is nobody to pass the command to, so the tap is dropped quietly and is
    // not kept for later: the list below starts with the taps made after the model is back.
    GameParams::classState().model = nullptr;
    tapOn(*credits->getChildByName("rate_btn"));
    EXPECT_TRUE(recorder->calls.empty());
    GameParams::classState().model = &model;
    for (const char* b : {"rate_btn", "twitter_btn", "fb_btn"}) tapOn(*credits->getChildByName(b));
    EXPECT_EQ(recorder->calls, (Calls{{"rateRedirect", {}}, {"twitterRedirect", {}}, {"fbRedirect", {}}}));
    EXPECT_FALSE(credits->dragging());  // a press on a button begins no drag
}

TEST_F(CreditsTest, EachShowcaseButtonAsksForItsTitlesStorePage) {
    auto showcase = minigames_test::MiniGameTest::make<ShowcaseCore>("Showcase");
    ASSERT_TRUE(showcase);
    int reported = 0;
    auto r = showcase->listen(ScreenEvent::INIT_COMPLETED, [&](rt::Event&) { ++reported; });
    // No clock runs between init and the check, so the report must be sent from within init
    // itself, unlike the credits, which report a frame after their pictures.
    showcase->init();
    EXPECT_EQ(reported, 1);  // at once
    stage().addChild(showcase);
    auto title = showcase->child<rt::MovieClip>("title");
    EXPECT_EQ(title->currentFrameLabel(), "pl");
    // The title takes no pointer input, neither itself nor through its children, so it cannot
    // catch a press meant for something under it.
    EXPECT_FALSE(title->mouseEnabled());
    EXPECT_FALSE(title->mouseChildren());
    GameParams::classState().model = &model;
    tapOn(*showcase->getChildByName("larkwood_goto_btn"));
    tapOn(*showcase->getChildByName("gribble_goto_btn"));
    EXPECT_EQ(recorder->calls, (Calls{{"showcaseRedirect", {GameParams::classState().APP_ID_LARKWOOD}},
                                      {"showcaseRedirect", {GameParams::classState().APP_ID_GRIBBLE}}}));
    // This object is local to the test, so the fixture does not dispose it. The tap afterwards
    // must leave the count at 2, which shows that the buttons no longer send commands.
    showcase->dispose();
    tapOn(*showcase->getChildByName("gribble_goto_btn"));
    EXPECT_EQ(recorder->calls.size(), 2u);
}

}  // namespace
