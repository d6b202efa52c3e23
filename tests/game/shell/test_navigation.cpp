// The navigation bar: its layout by application state, the slides, blocking, the order of its
// events, the store buttons, the language switch, the side covers and the test-mode button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/events/GameEvent.h"
#include "game/shell/navigation_fixture.h"
#include "game/view/buttons/ShowcaseButton.h"
#include "game/view/buttons/TwoFrameButton.h"
#include "game/view/components/NavigationBottomLeft.h"
#include "game/view/components/NavigationContainer.h"
#include "game/view/components/ParentalPopupCore.h"
#include "runtime/render/image.h"
#include "support/pack.h"

namespace {

using namespace tovina;

// Records the device commands it is asked to run.
class FakeDevice : public IDeviceTypeController {
  public:
    // Only the command name is kept. The callback is not called, so nothing that waits for a
    // command to finish goes on in these tests.
    void execute(const std::string& command, std::function<void()>, IDeviceTypeVO*,
                 const std::vector<std::string>&) override {
        commands.push_back(command);
    }
    std::vector<std::string> commands;
};

class NavigationTest : public nav_test::ShellUiTest {
  protected:
    NavigationTest() { model.setDeviceTypeController(device); }

    void makeBar() {
        bar = rt::makeNamed<NavigationContainer>("navigation");
        // The bar joins its container before init(), so it already has a parent while it builds
        // its parts.
        model.containers->addChild(bar);
        bar->init(model, bus);
    }
    // As the shell does it: the state changes, then the bar is told.
    void layOut(GameState state, int screen = 0) {
        // Set before updateState(), because the layout of a SCREEN state depends on the index: 3
        // shows next and prev, 7 shows the store button instead of next.
        model.config->setScreenIndex(screen);
        GameStates::classState().currentState = state;
        bar->updateState();
    }
    // A little more than the 0.25 s of a slide, so everything is at its end point afterwards and
    // hidden elements are gone.
    void settle() { runtime.advance(300); }

    // The bar's elements that are children of it, by label.
    std::set<std::string> shown() const {
        // Built anew at each call, so it sees the parts as they are now. A part may be null, for
        // example when its artwork is not there.
        const std::map<std::string, const rt::DisplayObject*> parts = {
            {"next", bar->nextButton().get()},
            {"prev", bar->prevButton().get()},
            {"index", bar->thumbsButton().get()},
            {"languages", bar->navBottom().get()},
            {"showcase", bar->showcase().get()},
            {"storeScreen", bar->appstoreScreenButton().get()},
            {"storeStart", bar->appstoreStartButton().get()}};
        std::set<std::string> out;
        // Being a child of the bar is what counts as shown. An element that still slides out is
        // included, since it is taken off only at the end.
        for (const auto& [label, part] : parts)
            if (part && part->parent() == bar.get()) out.insert(label);
        return out;
    }
    static rt::Point at(const rt::DisplayObject& o) { return {o.x(), o.y()}; }

    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
    std::shared_ptr<NavigationContainer> bar;
};

// The label goes into the failure message, because the reported line is in this helper and would
// not tell which element was out of place.
void expectAt(const rt::DisplayObject& o, rt::Point p, const std::string& what) {
    EXPECT_DOUBLE_EQ(o.x(), p.x) << what;
    EXPECT_DOUBLE_EQ(o.y(), p.y) << what;
}

TEST_F(NavigationTest, ButtonsWearTheLibraryArtworkAndABareTouchSquareWithoutIt) {
    // This library has no arrow and no index button: each is a touch square of the arrow's size.
    makeBar();
    for (const auto* button : {bar->nextButton().get(), bar->prevButton().get(), bar->thumbsButton().get()}) {
        EXPECT_DOUBLE_EQ(button->width(), 96);
        EXPECT_DOUBLE_EQ(button->height(), 96);
    }
    int missing = 0;
    // Counts the messages that start with this text: find() gives 0 only for a match at the very
    // beginning, and the true result adds 1.
    for (const auto& r : log.of("trace"))
        missing += r.fields.value("msg", "").find("NavigationContainer: no NextBTN in the library") == 0;
    // At least one rather than exactly one, as the log may hold the message more than once.
    EXPECT_GE(missing, 1);

    // With the artwork in the library the button wears it.
    std::string error;
    auto art = rt::parseMovie(R"(<movie version="1"><symbol name="NextBTN" kind="shape">
        <rect width="80" height="60" color="#5B3A1E"/></symbol></movie>)",
                              "art.tvm", &error);
    // Stops here on a parse error, since the next line takes the movie out of the result.
    ASSERT_TRUE(art) << error;
    space.add(std::move(*art), assets.str());
    // Asked for again after the artwork was added: the library is looked up at the call, so this
    // button gets the 80 by 60 picture instead of the 96 by 96 square.
    auto skin = NavigationContainer::nextBTNClass();
    ASSERT_TRUE(skin);
    EXPECT_DOUBLE_EQ(skin->width(), 80);
    EXPECT_DOUBLE_EQ(skin->height(), 60);
}

TEST_F(NavigationTest, EachStateShowsItsButtonsAtTheirEndPoints) {
    struct Case {
        const char* what;
        GameState state;
        int screen;
        std::set<std::string> shown;
    };
    // Screens 3, 7 and 20 share one state and differ only by index, so the set of buttons depends
    // on both values.
    const Case cases[] = {
        {"title screen", GameStates::MENU, 0, {"index", "languages", "storeStart"}},
        {"story screen 3", GameStates::SCREEN, 3, {"next", "prev", "index"}},
        {"screen 7", GameStates::SCREEN, 7, {"prev", "index", "storeScreen"}},
        {"bonus screen 20", GameStates::SCREEN, 20, {"index", "storeScreen"}},
        {"cutscene", GameStates::CUTSCENE, 3, {"next", "prev", "index"}},
        {"index", GameStates::INDEX, 3, {"index"}},
        {"external screen", GameStates::EXTERNAL_SCREEN, 0, {"prev", "index"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh bar. A bar ignores a state it already has, so the second SCREEN
        // case would otherwise keep the buttons of the first.
        makeBar();
        layOut(c.state, c.screen);
        settle();
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(bar->currentState(), c.state);
        // Positions are checked only for buttons that are shown; the others are not at their end
        // points.
        if (c.shown.count("next")) expectAt(*bar->nextButton(), bar->nextButton()->end, "next");
        if (c.shown.count("prev")) expectAt(*bar->prevButton(), bar->prevButton()->end, "prev");
        if (c.shown.count("index")) expectAt(*bar->thumbsButton(), bar->thumbsButton()->end, "index");
        if (c.shown.count("storeScreen")) {
            // Bottom right, where next would be.
            expectAt(*bar->appstoreScreenButton(), {1024 - 180, 768 - 90}, "story store");
        }
        // Taken off the container as well as dropped, because the container holds the bar too and
        // two bars would otherwise be on the screen.
        model.containers->removeChild(bar.get());
        bar.reset();
    }
}

TEST_F(NavigationTest, ButtonsSitAtTheScreenEdges) {
    makeBar();
    // 96 by 96 pictures on a 1024 by 768 screen.
    EXPECT_EQ(bar->nextButton()->start, (rt::Point{1024, 672}));
    EXPECT_EQ(bar->nextButton()->end, (rt::Point{928, 672}));
    // This button is mirrored by scaleX -1, so x marks its right edge. At 0 it covers -96 to 0,
    // off the screen; at 96 it covers 0 to 96.
    EXPECT_EQ(bar->prevButton()->start, (rt::Point{0, 672}));
    EXPECT_EQ(bar->prevButton()->end, (rt::Point{96, 672}));
    EXPECT_EQ(bar->prevButton()->scaleX(), -1);
    EXPECT_EQ(bar->thumbsButton()->start, (rt::Point{1024, 0}));
    EXPECT_EQ(bar->thumbsButton()->end, (rt::Point{928, 0}));
    ASSERT_TRUE(bar->navBottom());
    // Waits below the 768 high screen at 853 and slides up by 170 to 683; x does not change.
    EXPECT_EQ(bar->navBottom()->start, (rt::Point{30, 853}));
    EXPECT_EQ(bar->navBottom()->end, (rt::Point{30, 683}));
    ASSERT_TRUE(bar->showcase());
    EXPECT_EQ(bar->showcase()->start, (rt::Point{0, -40}));
    EXPECT_FALSE(bar->showcase()->visible());
    // Nothing is on the bar before the first layout; each element waits at its start point.
    EXPECT_TRUE(shown().empty());
    expectAt(*bar->nextButton(), {1024, 672}, "next");
}

TEST_F(NavigationTest, OneLinearGroupSlidesInAndOutAndTakesOutWhatIsHidden) {
    makeBar();
    // The first layout brings in the language switch and the title store button, so the second one
    // has something to slide out while next, prev and index come in.
    layOut(GameStates::MENU);
    settle();
    layOut(GameStates::SCREEN, 3);
    // Both slides run together, linearly, over 0.25 s.
    runtime.advance(125);
    runtime.stepFrame();
    const double nextX = bar->nextButton()->x();
    EXPECT_GT(nextX, 928);
    EXPECT_LT(nextX, 1024);
    // Half-way, next has 48 of its 96 left to go and the switch has covered 85 of its 170; 85 * 96
    // / 170 is 48 too. The two sides agree only near the middle, so this checks the timing and the
    // linear motion of both.
    EXPECT_NEAR(bar->nextButton()->x() - 928, (bar->navBottom()->y() - 683) * 96.0 / 170.0, 1);
    EXPECT_TRUE(shown().count("languages")) << "still sliding out";
    runtime.advance(200);
    EXPECT_EQ(shown(), (std::set<std::string>{"next", "prev", "index"}));
    // An element that was taken off is back at its start point, ready for the next slide in.
    expectAt(*bar->navBottom(), bar->navBottom()->start, "language switch");
    expectAt(*bar->appstoreStartButton(), bar->appstoreStartButton()->start, "title store");
}

TEST_F(NavigationTest, StartUpStatesMoveNothingAndARepeatedStateIsIgnored) {
    makeBar();
    for (GameState state :
         {GameStates::PREINIT, GameStates::INTRO, GameStates::OPTIONS, GameStates::CREDITS}) {
        layOut(state);
        settle();
        EXPECT_TRUE(shown().empty()) << int(state);
        // The bar takes note of these states even though it shows nothing for them.
        EXPECT_EQ(bar->currentState(), state);
    }
    layOut(GameStates::SCREEN, 3);
    settle();
    // A new layout for screen 7 would remove next and add the store button, so the unchanged set
    // below shows that none was made.
    layOut(GameStates::SCREEN, 7);  // same state: no new layout
    settle();
    EXPECT_EQ(shown(), (std::set<std::string>{"next", "prev", "index"}));
}

TEST_F(NavigationTest, UpdateNavStateOnTheBusLaysTheBarOut) {
    makeBar();
    // Set before the event is sent: the event carries no state, and the bar reads it from the
    // shared GameStates.
    GameStates::classState().currentState = GameStates::INDEX;
    GameEvent update(GameEvent::UPDATE_NAVIGATION_STATE);
    bus.dispatchEvent(update);
    settle();
    EXPECT_EQ(shown(), (std::set<std::string>{"index"}));
}

TEST_F(NavigationTest, TitleStoreButtonSitsTopLeftOrBottomRightOnWideScreens) {
    struct Case {
        int width;
        rt::Point end;
    };
    // On the wide screen the button ends at 1366 - 200 = 1166 and 768 - 80 = 688.
    for (const Case& c : {Case{1024, {0, 0}}, Case{1366, {1366 - 200, 768 - 80}}}) {
        SCOPED_TRACE(c.width);
        // The size comes before the bar is made, so that the bar works out its points from this
        // width.
        setScreenSize(c.width, 768);
        makeBar();
        layOut(GameStates::MENU);
        settle();
        expectAt(*bar->appstoreStartButton(), c.end, "title store");
        model.containers->removeChild(bar.get());
        bar.reset();
    }
}

TEST_F(NavigationTest, TapsSendTheirEventThenTheButtonSound) {
    makeBar();
    // A state that shows all three buttons at once.
    layOut(GameStates::CUTSCENE, 3);
    settle();
    const std::pair<std::shared_ptr<SimpleTouchButton>, const char*> cases[] = {
        {bar->nextButton(), "stepNext"}, {bar->prevButton(), "stepPrev"}, {bar->thumbsButton(), "showIndex"}};
    for (const auto& [button, event] : cases) {
        SCOPED_TRACE(event);
        // Made active again for each button, since a tap can block the bar, as the one on the
        // index button does.
        bar->setActive(true);
        clearLog();
        // Bounds on the stage give the real top left corner, also for the mirrored prev button,
        // whose own x is its right edge. Adding 48 hits the middle of a 96 by 96 button.
        const rt::Rect b = button->getBounds(&stage());
        press(b.x + 48, b.y + 48);  // buttons act on press
        // Checked before the release, so both the event and the sound must come from the press
        // alone.
        EXPECT_EQ(busTypes(), (std::vector<std::string>{event, "GSE.playSound:przycisk"}));
        release(b.x + 48, b.y + 48);
    }
}

TEST_F(NavigationTest, BlockedTapsSendNothingAndTheIndexButtonBlocksAtOnce) {
    makeBar();
    layOut(GameStates::SCREEN, 3);
    settle();
    GameEvent block(GameEvent::BLOCK_NAVIGATION);
    bus.dispatchEvent(block);
    // Cleared after the block was sent, as the block event itself goes over the logged bus.
    clearLog();
    for (const auto& b : {bar->nextButton(), bar->prevButton(), bar->thumbsButton()}) tapCentre(*b);
    EXPECT_TRUE(busTypes().empty());
    EXPECT_FALSE(bar->active());

    GameEvent unblock(GameEvent::UNBLOCK_NAVIGATION);
    bus.dispatchEvent(unblock);
    EXPECT_TRUE(bar->active());
    clearLog();
    tapCentre(*bar->thumbsButton());
    tapCentre(*bar->nextButton());  // blocked by the index tap itself
    // One event and one sound for two taps: the index button blocks the bar before the second tap
    // arrives, without waiting for an event from outside.
    EXPECT_EQ(busTypes(), (std::vector<std::string>{"showIndex", "GSE.playSound:przycisk"}));
    EXPECT_FALSE(bar->active());
}

TEST_F(NavigationTest, StoreButtonsActOnReleaseEvenWhileBlocked) {
    makeBar();
    layOut(GameStates::MENU);
    settle();
    // The title store button, then the story-screen one, with the bar blocked.
    bar->setActive(false);
    const rt::Rect title = bar->appstoreStartButton()->getBounds(&stage());
    clearLog();
    press(title.x + 10, title.y + 10);
    // Nothing may have run yet; the command comes with the release below.
    EXPECT_TRUE(device->commands.empty()) << "a store button acts on release";
    release(title.x + 10, title.y + 10);
    EXPECT_EQ(device->commands, (std::vector<std::string>{"storeRedirect"}));
    EXPECT_TRUE(busTypes().empty()) << "no sound";

    layOut(GameStates::SCREEN, 7);
    settle();
    tapCentre(*bar->appstoreScreenButton());
    // The list is not cleared in between, so the second entry belongs to the story-screen button.
    EXPECT_EQ(device->commands, (std::vector<std::string>{"storeRedirect", "storeRedirect"}));
}

TEST_F(NavigationTest, HiddenButtonsTakeNoInput) {
    makeBar();
    layOut(GameStates::SCREEN, 3);
    settle();
    // Read while the button rests at its end point, before the next layout starts to move it.
    const rt::Rect next = bar->nextButton()->getBounds(&stage());
    layOut(GameStates::INDEX);
    clearLog();
    // No time is given to the slide, so the button is still under the finger; it must stop taking
    // input as soon as the layout hides it.
    press(next.x + 48, next.y + 48);  // next is sliding out
    EXPECT_TRUE(busTypes().empty());
}

TEST_F(NavigationTest, LanguageSwitchSendsLangChangedThenTheSound) {
    makeBar();
    layOut(GameStates::MENU);
    settle();
    auto& switcher = *bar->navBottom();
    ASSERT_TRUE(switcher.pl_btn && switcher.en_btn);
    // Polish is in force at the start. The button of the current language is disabled and on frame
    // 2, the other one is enabled and on frame 1.
    EXPECT_FALSE(switcher.pl_btn->enabled());
    EXPECT_EQ(switcher.pl_btn->currentFrame(), 2);
    EXPECT_TRUE(switcher.en_btn->enabled());
    EXPECT_EQ(switcher.en_btn->currentFrame(), 1);

    clearLog();
    tapCentre(*switcher.pl_btn);  // the language in force: disabled
    EXPECT_TRUE(busTypes().empty());
    EXPECT_TRUE(languages.isPolish());

    tapCentre(*switcher.en_btn);
    EXPECT_EQ(busTypes(), (std::vector<std::string>{"langChanged", "GSE.playSound:przycisk"}));
    EXPECT_EQ(languages.language, LanguageModel::LANGUAGE_EN);
    // The two buttons have changed places, so the one just tapped cannot be tapped again and the
    // way back to Polish is open.
    EXPECT_TRUE(switcher.pl_btn->enabled());
    EXPECT_EQ(switcher.pl_btn->currentFrame(), 1);
    EXPECT_FALSE(switcher.en_btn->enabled());
    EXPECT_EQ(switcher.en_btn->currentFrame(), 2);

    clearLog();
    tapCentre(*switcher.pl_btn);
    EXPECT_EQ(busTypes(), (std::vector<std::string>{"langChanged", "GSE.playSound:przycisk"}));
    EXPECT_TRUE(languages.isPolish());
}

TEST_F(NavigationTest, LanguageSwitchFollowsALanguageChangedElsewhereWhenItShowsAgain) {
    makeBar();
    layOut(GameStates::MENU);
    settle();
    // A layout without the language switch, so the bar's buttons are off the screen while the
    // language changes.
    layOut(GameStates::SCREEN, 1);
    settle();
    setLanguage("en");  // the index's own switch, say
    layOut(GameStates::MENU);
    // Checked without settling: the buttons must be right when the slide in begins, not only when
    // it ends.
    EXPECT_EQ(bar->navBottom()->en_btn->currentFrame(), 2);
    EXPECT_FALSE(bar->navBottom()->en_btn->enabled());
}

TEST_F(NavigationTest, SwitchWithoutABusChangesTheLanguageOnly) {
    auto switcher = NavigationBottomLeft::create();
    ASSERT_TRUE(switcher);
    // init() gets no bus here, unlike the switch inside the bar.
    switcher->init();
    stage().addChild(switcher);
    clearLog();
    tapCentre(*switcher->en_btn);
    EXPECT_EQ(languages.language, LanguageModel::LANGUAGE_EN);
    // Without a bus there is neither "langChanged" nor the sound, yet the language has changed.
    EXPECT_TRUE(busTypes().empty());
}

TEST_F(NavigationTest, ShowcaseButtonStaysHiddenAndItsTapWouldOpenScreen4) {
    makeBar();
    layOut(GameStates::MENU);
    settle();
    EXPECT_FALSE(shown().count("showcase"));

    // A separate button is used, since the one on the bar is invisible and cannot be tapped.
    auto showcase = ShowcaseButton::create();
    ASSERT_TRUE(showcase);
    stage().addChild(showcase);
    clearLog();
    tapCentre(*showcase);
    EXPECT_EQ(busTypes(), (std::vector<std::string>{"showScreen", "GSE.playSound:przycisk"}));
    const auto records = log.of("bus");
    ASSERT_FALSE(records.empty());
    // A missing field would read as 0 and fail. Id 4 is the one for which the external screen
    // controller shows the showcase.
    EXPECT_EQ(records[0].fields.value("screenID", 0), 4);
}

void writeCover(const std::filesystem::path& file, int width) {
    // The cover's folder may not exist yet in the test assets, and the picture could not be saved
    // without it.
    std::filesystem::create_directories(file.parent_path());
    rt::BitmapData image(width, 768, false, 0xFF402020);
    // A failure ends only this helper, not the test that called it.
    ASSERT_TRUE(rt::savePng(image, file.string()));
}

TEST_F(NavigationTest, WideScreensGetSideCoversAndBlackBarsWhereTheCoversEnd) {
    // Both pictures must be on disk before a bar is made, as the bar loads them from the assets.
    writeCover(assets.path() / NavigationContainer::MARGIN_LEFT_URL, 200);
    writeCover(assets.path() / NavigationContainer::MARGIN_RIGHT_URL, 200);
    struct Case {
        int width;
        bool covers, bars;
        double left, right;  // x of the covers
    };
    // At 1366 the covers start at -83 and 1249 and, being 200 wide, reach past both edges, so no
    // bars are needed. At 2048 they span 258 to 458 and 1590 to 1790, which leaves gaps at both
    // sides for the bars.
    const Case cases[] = {
        {1024, false, false, 0, 0},
        {1366, true, false, 683 - 576 - 200 + 10, 683 + 576 - 10},
        {2048, true, true, 1024 - 576 - 200 + 10, 1024 + 576 - 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        setScreenSize(c.width, 768);
        makeBar();
        // Gives the pictures time to load before the covers are looked for.
        settle();
        ASSERT_EQ(bool(bar->marginsContainer()), c.covers);
        ASSERT_EQ(bool(bar->blackBars()), c.bars);
        if (c.covers) {
            // The covers are the lowest child, so the buttons are drawn above them.
            EXPECT_EQ(bar->getChildIndex(bar->marginsContainer().get()), 0);
            ASSERT_EQ(bar->marginsContainer()->numChildren(), 2);
            EXPECT_EQ(bar->marginsContainer()->getChildAt(0)->x(), c.left);
            EXPECT_EQ(bar->marginsContainer()->getChildAt(1)->x(), c.right);
        }
        if (c.bars) {
            const auto& fills = bar->blackBars()->graphics().fills();
            // Both bars are drawn as one fill, so their bounds below cover the whole width from
            // the left bar to the right one.
            ASSERT_EQ(fills.size(), 1u);
            const rt::Rect b = bar->blackBars()->getBounds(bar.get());
            EXPECT_EQ(b.x, 0);
            // For 2048 this is 1590 + 200 - 1 + 258 + 2 = 2049, so the bars reach the right edge
            // of the screen.
            EXPECT_EQ(b.width, c.right + 200 - 1 + c.left + 2);
            // The language switch moves in by the margin.
            EXPECT_EQ(bar->navBottom()->end.x, 30 + ScreenSize::marginX() + 10);
            // Buttons laid out later go above the bars.
            layOut(GameStates::SCREEN, 3);
            // The layout adds next after the bars were put in; with a lower index it would be
            // hidden behind them.
            EXPECT_GT(bar->getChildIndex(bar->nextButton().get()),
                      bar->getChildIndex(bar->blackBars().get()));
        }
        model.containers->removeChild(bar.get());
        bar.reset();
    }
}

TEST_F(NavigationTest, AMissingCoverLeavesNoCoversAndNoBars) {
    // Only the left picture is written. At this width a complete pair would give both covers and
    // bars, so their absence comes from the missing right one.
    writeCover(assets.path() / NavigationContainer::MARGIN_LEFT_URL, 200);
    setScreenSize(2048, 768);
    makeBar();
    settle();
    EXPECT_FALSE(bar->marginsContainer());
    EXPECT_FALSE(bar->blackBars());
}

TEST_F(NavigationTest, TestModeButtonTogglesTheRunningFrameRate) {
    makeBar();
    EXPECT_FALSE(bar->testModeButton()) << "only in test mode";
    model.containers->removeChild(bar.get());

    // Set before the second bar is made: the button is created with the bar, and the first bar was
    // built without it.
    model.config->testmode = true;
    makeBar();
    auto button = bar->testModeButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->parent(), bar.get());
    EXPECT_EQ(button->scaleY(), -1);
    // The middle of the 1024 wide screen; y is one below the bottom edge at 768, and scaleY -1
    // turns the button upside down.
    EXPECT_EQ(button->x(), 512);
    EXPECT_EQ(button->y(), 769);
    struct Step {
        int before, after;
    };
    // 30 and 60 swap with each other; 24, which is neither of them, goes to 60.
    for (const Step& s : {Step{30, 60}, Step{60, 30}, Step{24, 60}}) {
        FPSParams::classState().max = s.before;
        clearLog();
        tapCentre(*button);
        EXPECT_EQ(FPSParams::classState().max, s.after);
        // The running stage must follow at once, not only the stored value.
        EXPECT_EQ(stage().frameRate(), s.after);
        // The rate change is the only event; this button makes no sound.
        EXPECT_EQ(busTypes(), (std::vector<std::string>{"fps"}));
    }
    // It takes no part in the layout.
    layOut(GameStates::INDEX);
    settle();
    // The index layout takes off what it does not show, but this button must stay.
    EXPECT_EQ(button->parent(), bar.get());
}

// The stand-in artwork of the pack fits the classes that use it.
TEST_F(NavigationTest, StandInArtworkOfThePackFitsTheBarAndTheGate) {
    // Stops at once if the pack was not built, since the artwork below is loaded from it.
    ASSERT_TRUE(pack_test::packIsBuilt());
    rt::ClassSpace pack;  // the newest class space is the current one
    std::string error;
    ASSERT_TRUE(pack.loadFile(pack_test::packRoot(), "assets/all_demo.tvm", &error)) << error;

    // Made after the pack was loaded, so that the bar takes its artwork from there.
    makeBar();
    layOut(GameStates::MENU);
    settle();
    ASSERT_TRUE(bar->navBottom());
    // The switch finds its buttons in the artwork, so a null here means the picture lacks one of
    // them.
    EXPECT_TRUE(bar->navBottom()->pl_btn && bar->navBottom()->en_btn && bar->navBottom()->options_btn);
    ASSERT_TRUE(bar->showcase());
    EXPECT_TRUE(bar->appstoreStartButton()->skinClip());
    EXPECT_GT(bar->appstoreStartButton()->height(), 0);
    // Shows that the loaded picture can also be hit, not just that it has a size.
    tapCentre(*bar->appstoreStartButton());
    EXPECT_EQ(device->commands, (std::vector<std::string>{"storeRedirect"}));
    tapCentre(*bar->navBottom()->en_btn);
    EXPECT_EQ(languages.language, LanguageModel::LANGUAGE_EN);
    layOut(GameStates::SCREEN, 7);
    EXPECT_TRUE(bar->appstoreScreenButton()->skinClip());

    auto gate = ParentalPopupCore::create();
    ASSERT_TRUE(gate);
    // Three empty arguments are enough, as this test only looks at the parts and answers no task.
    gate->init({}, {}, {});
    // Answers are numbered from 1 to 6, not from 0; each needs both a button and a text.
    for (int k = 1; k <= 6; ++k) {
        EXPECT_TRUE(gate->answerButton(k)) << k;
        EXPECT_FALSE(gate->answerText(k).empty()) << k;
    }
    EXPECT_TRUE(gate->closeButton());
    EXPECT_FALSE(gate->taskText().empty());
}

}  // namespace
