// Device commands: the action sheets and their results, the store and review links behind the
// parental gate, the gate's task, its slides and its single release.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/control/DeviceController_Android.h"
#include "game/control/DeviceController_iOS.h"
#include "game/params/ExternalLinks.h"
#include "game/params/GameParams.h"
#include "game/shell/navigation_fixture.h"
#include "game/utils/RandomSource.h"
#include "game/view/buttons/CoreTapButton.h"
#include "game/view/components/ParentalPopupCore.h"

namespace {

using namespace tovina;

// Exercises the Android and iOS device controllers from a command to its visible result: a dialog
// sheet, a parental gate on the stage, or an opened address. Sheet results arrive through the
// model's handlers on a later runtime turn, and the fixture's closed handler sends the offer's
// first action back as a store command. Link commands raise a gate, and the address opens once the
// right answer is pressed. Slides run on the runtime clock, so the tests advance it by chosen
// amounts. A second fixture builds gates without a controller to check the sum, the answers and
// the callbacks.
const std::string kStoreURL = std::string("market://details?id=") + GameModel::APP_ID;

// Wires an Android controller into the model, records what the sheets report, and places a
// tappable square behind the gate. Members are initialised before the constructor body runs, so
// android already exists when it is handed to the model.
class DeviceCommandsTest : public nav_test::ShellUiTest {
  protected:
    DeviceCommandsTest() {
        model.setDeviceTypeController(android);
        model.dialogClosedHandler = [this](int id, int index) {
            // Sheet 1 is the star reset and sheet 2 the store offer; index is the position of the
            // chosen action, counted from 0.
            closed.push_back({id, index});
            // The shell's routing of the offer: "Buy" goes to the store behind the gate.
            if (id == 2 && index == 0) model.deviceTypeController()->execute("storeRedirect");
        };
        model.dialogCancelledHandler = [this](int id) { cancelled.push_back(id); };
        // Something behind the gate that reacts to a press.
        story = rt::makeNamed<CoreTapButton>("story");
        // The square covers 0 to 100 on both axes, so a tap at (50, 50) hits it while staying
        // clear of the gate, whose left edge rests at x 312.
        story->graphics().beginFill(0x888888);
        story->graphics().drawRect(0, 0, 100, 100);
        story->graphics().endFill();
        story->onTapFunction = [this](CoreTapButton&) { ++storyTaps; };
        model.containers->addChild(story);
    }

    // Returns a shared pointer, null when no gate is up. A test that keeps a copy can still
    // inspect a gate after the controller has released it.
    std::shared_ptr<ParentalPopupCore> gate() const { return android->popup(); }
    // The gate's slide in has ended.
    void gateIn() { runtime.advance(600); }
    void pressAnswer(int k) { tapCentre(*gate()->answerButton(k)); }
    // Buttons 2 to 6 can hold the right answer, so 2 is wrong unless it is the good one, and then
    // 3 is.
    int wrongAnswer() const { return gate()->goodID() == 2 ? 3 : 2; }
    // Both flags count: mouseChildren covers what lies inside the layers and mouseEnabled the
    // container itself.
    bool layersTakeInput() const {
        return model.containers->mouseChildren() && model.containers->mouseEnabled();
    }

    std::shared_ptr<DeviceController_Android> android = std::make_shared<DeviceController_Android>();
    std::shared_ptr<CoreTapButton> story;
    int storyTaps = 0;
    // Pairs of sheet id and action index in order of delivery; {1, 0} is "Tak" or "Yes" on the
    // star reset.
    std::vector<std::pair<int, int>> closed;
    std::vector<int> cancelled;
};

// ---- action sheets ----------------------------------------------------------------------------

TEST_F(DeviceCommandsTest, SheetsInBothLanguages) {
    struct Case {
        const char* command;
        const char* language;
        int id;
        std::string title, message;
        std::vector<std::string> actions;
        // The complete expected trace in order. Only the star reset names the language in it.
        std::vector<std::string> traces;
    };
    const Case cases[] = {
        {"resetStars",
         "pl",
         1,
         "Kasowanie gwiazdek",
         "Czy na pewno chcesz wykasować wszystkie znalezione gwiazdki?",
         {"Tak", "Nie"},
         {"execute: resetStars", "RESET STARS: pl", "SHOW DIALOG"}},
        {"resetStars",
         "en",
         1,
         "Deleting stars",
         "Are you sure you want to delete all found stars?",
         {"Yes", "No"},
         {"execute: resetStars", "RESET STARS: en", "SHOW DIALOG"}},
        {"storeAlert",
         "pl",
         2,
         "",
         "Aby kontynuować, potrzebujesz pełnej wersji opowieści",
         {"Kup", "Anuluj"},
         {"execute: storeAlert", "STORE ALERT", "SHOW DIALOG"}},
        {"storeAlert",
         "en",
         2,
         "",
         "To continue, you need the full version of the story",
         {"Buy", "Cancel"},
         {"execute: storeAlert", "STORE ALERT", "SHOW DIALOG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.language);
        setLanguage(c.language);
        // Earlier cases must not count towards the traces and the single show record expected
        // below.
        clearLog();
        // The sheet of the previous case is still open here, since none is answered in this loop;
        // the new one takes its place.
        android->execute(c.command);
        EXPECT_EQ(traceLines(), c.traces);
        const auto shows = log.of("dialog");
        ASSERT_EQ(shows.size(), 1u);
        // The whole record is compared, so an additional field fails as well as a wrong one.
        EXPECT_EQ(shows[0].fields, (nlohmann::json{{"op", "show"},
                                                   {"id", c.id},
                                                   {"title", c.title},
                                                   {"message", c.message},
                                                   {"actions", c.actions}}));
        const auto open = platform.dialogs->openDialog();
        ASSERT_TRUE(open);
        // The confirming action comes first and the cancelling one second, in both sheets and both
        // languages.
        EXPECT_EQ(open->actions[0].style, "default");
        EXPECT_EQ(open->actions[1].style, "cancel");
    }
}

TEST_F(DeviceCommandsTest, ResultsGoToTheModelsHandlersAndTheResultFunctionIsNeverCalled) {
    int resultCalls = 0;
    // The function passed here must stay uncalled even though the sheet is answered; the answer
    // reaches the model's handler instead.
    android->execute("resetStars", [&] { ++resultCalls; });
    ASSERT_TRUE(platform.dialogs->answer(0));
    EXPECT_TRUE(closed.empty()) << "delivered on a later turn";
    runtime.runDue();
    EXPECT_EQ(closed, (std::vector<std::pair<int, int>>{{1, 0}}));
    // The controller lets go of its sheet once the result has been delivered.
    EXPECT_FALSE(android->dialog());

    android->execute("storeAlert");
    // Dismissing a sheet is not the same as pressing its cancel action: it reports the id alone,
    // through the cancelled handler.
    ASSERT_TRUE(platform.dialogs->cancel());
    runtime.runDue();
    EXPECT_EQ(cancelled, (std::vector<int>{2}));
    EXPECT_EQ(resultCalls, 0);
    const auto lines = traceLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "DIALOG CLOSED"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "DIALOG CANCELLED"), 1);
}

TEST_F(DeviceCommandsTest, ANewSheetReplacesTheOneOnShow) {
    android->execute("resetStars");
    android->execute("resetStars");
    EXPECT_EQ(log.of("dialog").size(), 2u);
    // Two sheets were shown but one answer gives one result. Index 1 is the second action of the
    // star reset.
    ASSERT_TRUE(platform.dialogs->answer(1));
    runtime.runDue();
    EXPECT_EQ(closed, (std::vector<std::pair<int, int>>{{1, 1}})) << "one result for the sheet on show";
}

TEST_F(DeviceCommandsTest, CleaningASheetHandsTheNoticesBackToTheirEarlierListener) {
    std::vector<int> earlier;
    // Installed before the command, so the controller finds a listener in place when it puts up
    // its own sheet.
    platform.dialogs->onClosed = [&](int id, int) { earlier.push_back(id); };
    android->execute("storeAlert");
    // The offer's second action is used because index 0 would make the fixture's handler start a
    // store redirect.
    ASSERT_TRUE(platform.dialogs->answer(1));
    runtime.runDue();
    EXPECT_EQ(closed.size(), 1u);
    EXPECT_TRUE(earlier.empty());

    // This sheet is shown without the controller, so its result has to reach the earlier listener,
    // and closed keeps its single entry.
    platform.dialogs->show({0, "rate", "", {{"a", "default"}}});
    ASSERT_TRUE(platform.dialogs->answer(0));
    runtime.runDue();
    EXPECT_EQ(earlier, (std::vector<int>{0}));
    EXPECT_EQ(closed.size(), 1u);
}

TEST_F(DeviceCommandsTest, UnknownAndUnhandledCommandsDoNothing) {
    for (const char* command : {"closeAlert", "rateAlert", "nonsense"}) {
        // A product id from the settings is passed along, so it is the command and not a missing
        // argument that leads nowhere.
        android->execute(command, {}, nullptr, {GameParams::classState().APP_ID_GRIBBLE});
        EXPECT_FALSE(gate()) << command;
    }
    // A showcase product the settings do not name opens nothing.
    android->execute("showcaseRedirect", {}, nullptr, {"evil.example/../x"});
    EXPECT_FALSE(gate());
    EXPECT_TRUE(log.of("dialog").empty());
    // Gives anything delayed the time to happen before the check that no address was opened.
    runtime.advance(1000);
    EXPECT_TRUE(urls().empty());
}

// ---- the gate ---------------------------------------------------------------------------------

TEST_F(DeviceCommandsTest, BuyInTheOfferLeadsThroughTheGateToTheStoreOnce) {
    android->execute("storeAlert");
    ASSERT_TRUE(platform.dialogs->answer(0));
    // The result is delivered here: the closed handler receives {2, 0} and runs the store command,
    // which puts up the gate within the same call.
    runtime.runDue();
    ASSERT_TRUE(gate());
    EXPECT_EQ(gate()->parent(), &stage());
    // The last child of the stage is drawn on top and gets presses first.
    EXPECT_EQ(stage().getChildIndex(gate().get()), stage().numChildren() - 1) << "above everything";
    EXPECT_FALSE(layersTakeInput());
    gateIn();
    EXPECT_EQ(gate()->y(), 234);  // 384 - 300 / 2
    EXPECT_EQ(gate()->x(), 312);

    // The controller drops its pointer on the right answer; this copy keeps the gate alive for the
    // checks that follow.
    auto shown = gate();
    const int good = shown->goodID();
    tapCentre(*shown->answerButton(good));
    EXPECT_EQ(urls(), (std::vector<std::string>{kStoreURL}));
    EXPECT_FALSE(gate()) << "released at once";
    EXPECT_FALSE(shown->parent());
    EXPECT_TRUE(layersTakeInput());
    // A second press where the answer was opens nothing.
    tapCentre(*shown->answerButton(good));
    // Leaves time for a late second opening, which would make the count 2.
    runtime.advance(500);
    EXPECT_EQ(urls().size(), 1u);
}

TEST_F(DeviceCommandsTest, GateSlidesInFromAboveTheTopEdge) {
    android->execute("storeRedirect");
    ASSERT_TRUE(gate());
    // The gate is 300 high, so at -300 it sits wholly above the stage.
    EXPECT_EQ(gate()->y(), -300);
    // Half of the slide's time. The way is 534 long, and a cubic ease-out has covered 1 - 0.5 *
    // 0.5 * 0.5 = 0.875 of it, which puts y near 167: beyond the midpoint of -33 and short of 234.
    runtime.advance(250);
    runtime.stepFrame();
    // Cubic ease-out: past the middle of the way at half the time.
    EXPECT_GT(gate()->y(), (-300 + 234) / 2.0);
    EXPECT_LT(gate()->y(), 234);
    gateIn();
    EXPECT_EQ(gate()->y(), 234);
}

TEST_F(DeviceCommandsTest, AWrongAnswerSlidesTheGateOutIn250msAndOpensNothing) {
    android->execute("storeRedirect");
    gateIn();
    auto shown = gate();
    pressAnswer(wrongAnswer());
    // Input returns at the start of the slide and not at the release of the gate, which comes
    // later.
    EXPECT_TRUE(layersTakeInput()) << "the layers take input as the slide starts";
    runtime.advance(240);
    EXPECT_EQ(gate(), shown) << "still sliding";
    // The gate leaves downwards from its resting place at 234, not back up the way it came.
    EXPECT_GT(shown->y(), 234);
    // A second answer does nothing.
    tapCentre(*shown->answerButton(shown->goodID()));
    // 240 + 40 = 280 ms in total, enough for a frame to fall past the 250 ms of the slide.
    runtime.advance(40);  // the first frame at or after 250 ms ends the slide
    EXPECT_FALSE(gate());
    EXPECT_FALSE(shown->parent());
    EXPECT_TRUE(urls().empty());
}

TEST_F(DeviceCommandsTest, PressesOutsideCloseTheGateAndReleaseItOnce) {
    android->execute("storeRedirect");
    gateIn();
    auto shown = gate();
    press(900, 700);  // outside
    // A press is enough to start closing; no release is sent.
    EXPECT_TRUE(android->popupClosing());
    runtime.advance(100);
    // If these presses restarted the slide, it would end no sooner than 100 + 250 = 350 ms after
    // the first one, and the gate would still be up at 280 ms.
    press(900, 700);  // again, while it slides out
    press(10, 10);
    runtime.advance(140);
    EXPECT_EQ(gate(), shown);
    runtime.advance(40);  // 280 ms after the first press: released at the end of the first slide
    EXPECT_FALSE(gate());
    EXPECT_FALSE(shown->parent());
    EXPECT_FALSE(stage().hasEventListener("mouseDown")) << "the stage is not listened to any more";
    EXPECT_TRUE(layersTakeInput());
    EXPECT_TRUE(urls().empty());

    // The next request draws a new gate that still works.
    android->execute("storeRedirect");
    gateIn();
    ASSERT_TRUE(gate());
    // The old gate is still held by shown, so the new one cannot share its address and the
    // comparison is sound.
    EXPECT_NE(gate(), shown);
    pressAnswer(gate()->goodID());
    EXPECT_EQ(urls(), (std::vector<std::string>{kStoreURL}));
}

TEST_F(DeviceCommandsTest, APressOnTheGatesBackgroundDoesNothingAndTheCloseButtonCloses) {
    android->execute("storeRedirect");
    gateIn();
    // The gate rests at (312, 234) and is 300 high, so this point lies 5 inside its left edge at
    // half its height.
    press(312 + 5, 234 + 150);  // the gate's own background
    release(312 + 5, 234 + 150);
    EXPECT_FALSE(android->popupClosing());
    tapCentre(*gate()->closeButton());
    EXPECT_TRUE(android->popupClosing());
    // Longer than the 250 ms slide out, so the gate is released by now.
    runtime.advance(300);
    EXPECT_FALSE(gate());
    EXPECT_TRUE(urls().empty());
}

TEST_F(DeviceCommandsTest, NothingBehindTheGateTakesPressesWhileItIsUp) {
    // Shows first that the square does react at this point, which gives the unchanged count below
    // its meaning.
    tap(50, 50);
    EXPECT_EQ(storyTaps, 1);
    android->execute("storeRedirect");
    gateIn();
    tap(50, 50);  // outside the gate: closes it, the story stays untouched
    EXPECT_EQ(storyTaps, 1);
    runtime.advance(300);
    tap(50, 50);
    EXPECT_EQ(storyTaps, 2);
}

TEST_F(DeviceCommandsTest, ANewLinkRequestReplacesTheGateOnShow) {
    android->execute("storeRedirect");
    // Held so that the replaced gate can be compared with the new one and checked for a parent.
    auto first = gate();
    android->execute("rateRedirect");
    ASSERT_TRUE(gate());
    EXPECT_NE(gate(), first);
    EXPECT_FALSE(first->parent());
    gateIn();
    pressAnswer(gate()->goodID());
    // The answer on the second gate opens the review address alone; the first request is dropped
    // together with its gate.
    EXPECT_EQ(urls(),
              (std::vector<std::string>{std::string("market://details?id=") + GameModel::APP_DEMO_ID}));
}

TEST_F(DeviceCommandsTest, AReleasedGateEndsItsSlidesAndTheirEnds) {
    // Passed while it slides in: released at once, it moves no further.
    android->execute("storeRedirect");
    runtime.advance(100);
    auto passed = gate();
    // The answers already work 100 ms into the slide, before the gate has come to rest.
    pressAnswer(passed->goodID());
    EXPECT_FALSE(gate());
    const double y = passed->y();
    // Longer than a whole slide in, so a slide that was still running would have changed y.
    runtime.advance(600);
    EXPECT_EQ(passed->y(), y);

    // Replaced while it slides out: the end of the old slide leaves the new gate up.
    android->execute("storeRedirect");
    gateIn();
    press(900, 700);
    runtime.advance(100);
    android->execute("rateRedirect");
    auto next = gate();
    // The old slide had 150 ms left when the new request came, so its end falls within this wait
    // and must not touch the new gate.
    runtime.advance(300);
    EXPECT_EQ(gate(), next);
    EXPECT_TRUE(next->parent());
    EXPECT_FALSE(android->popupClosing());
}

TEST_F(DeviceCommandsTest, WithoutTheGatesArtworkNoLinkOpens) {
    // It holds no classes, so the gate's artwork cannot be found while it is current, and the gate
    // is not created.
    rt::ClassSpace empty;  // the newest class space is the current one
    android->execute("storeRedirect");
    EXPECT_FALSE(gate());
    // A gate that could not be built must leave the layers usable, or the app would take no more
    // presses.
    EXPECT_TRUE(layersTakeInput());
    runtime.advance(1000);
    EXPECT_TRUE(urls().empty());
}

TEST_F(DeviceCommandsTest, IOSLinksComeFromTheSettings) {
    auto ios = std::make_shared<DeviceController_iOS>();
    model.setDeviceTypeController(ios);
    // Both prefixes are set before the table is built and differ from nothing but settings, so the
    // expected addresses follow from these values and the ids in GameParams.
    GameParams::classState().STORE_URL_PREFIX = "market://details?id=";
    GameParams::classState().REVIEW_URL_PREFIX = "market://details?id=";
    struct Case {
        const char* command;
        std::vector<std::string> args;
        // An empty address also means that no gate may appear: an unknown product and the two
        // sheet commands do nothing on this controller.
        std::string url;  // "" : nothing opens
    };
    const Case cases[] = {
        {"storeRedirect", {}, "market://details?id=" + GameParams::classState().APP_ID},
        {"rateRedirect", {}, "market://details?id=" + GameParams::classState().APP_DEMO_ID},
        {"showcaseRedirect",
         {GameParams::classState().APP_ID_LARKWOOD},
         "market://details?id=" + GameParams::classState().APP_ID_LARKWOOD},
        {"showcaseRedirect", {"evil.example/../x"}, ""},
        {"twitterRedirect", {}, ExternalLinks::TWITTER_URL},
        {"fbRedirect", {}, ExternalLinks::FACEBOOK_URL},
        {"resetStars", {}, ""},
        {"storeAlert", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        clearLog();
        ios->execute(c.command, {}, nullptr, c.args);
        // The gate must be up exactly when the case expects an address.
        EXPECT_EQ(bool(ios->popup()), !c.url.empty());
        if (ios->popup()) {
            runtime.advance(600);
            tapCentre(*ios->popup()->answerButton(ios->popup()->goodID()));
        }
        EXPECT_EQ(urls(), c.url.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.url});
        EXPECT_TRUE(log.of("dialog").empty());
    }
}

TEST_F(DeviceCommandsTest, AndroidOpensTheShowcaseAndSocialPagesBehindTheGateAsIOSDoes) {
    GameParams::classState().STORE_URL_PREFIX = "market://details?id=";
    // Not handed to the model; it is driven directly beside the Android controller to compare the
    // two.
    auto ios = std::make_shared<DeviceController_iOS>();
    struct Case {
        const char* command;
        std::string arg;
        std::string url;
    };
    const Case cases[] = {
        {"showcaseRedirect", GameParams::classState().APP_ID_LARKWOOD,
         "market://details?id=" + GameParams::classState().APP_ID_LARKWOOD},
        {"showcaseRedirect", GameParams::classState().APP_ID_GRIBBLE,
         "market://details?id=" + GameParams::classState().APP_ID_GRIBBLE},
        {"twitterRedirect", "", ExternalLinks::TWITTER_URL},
        {"fbRedirect", "", ExternalLinks::FACEBOOK_URL},
    };
    for (const Case& c : cases)
        for (DeviceControllerCore* controller : {static_cast<DeviceControllerCore*>(android.get()),
                                                 static_cast<DeviceControllerCore*>(ios.get())}) {
            SCOPED_TRACE(std::string(c.command) + (controller == android.get() ? " android" : " ios"));
            clearLog();
            std::vector<std::string> args;
            // A case without an argument passes an empty list, not a list holding an empty string.
            if (!c.arg.empty()) args.push_back(c.arg);
            controller->execute(c.command, {}, nullptr, args);
            ASSERT_TRUE(controller->popup());
            EXPECT_TRUE(urls().empty()) << "nothing opens before the answer";
            // Waits out the slide in, so that the answer is pressed on a gate at rest.
            runtime.advance(600);
            tapCentre(*controller->popup()->answerButton(controller->popup()->goodID()));
            EXPECT_EQ(urls(), std::vector<std::string>{c.url});
            EXPECT_FALSE(controller->popup());
        }
}

// ---- the task ---------------------------------------------------------------------------------

class GateTaskTest : public nav_test::ShellUiTest {
  protected:
    // Builds a gate with counters for the right answer, a wrong answer and closing, in that order.
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value, so creation is
    // checked with EXPECT and callers assert the returned pointer.
    std::shared_ptr<ParentalPopupCore> makeGate() {
        auto gate = ParentalPopupCore::create();
        EXPECT_TRUE(gate);
        if (gate) gate->init([this] { ++right; }, [this] { ++wrong; }, [this] { ++closes; });
        return gate;
    }
    int right = 0, wrong = 0, closes = 0;
};

TEST_F(GateTaskTest, TaskTextAndSixDistinctAnswersWithExactlyOneRight) {
    // A fixed seed makes the 400 rounds the same on each run.
    RandomSource::seed(7);
    // The task text ends in a space after the question mark, and the pattern requires it.
    const std::regex task(R"(^(\d+) \+ (\d+) = \? $)");
    std::set<int> goods;
    for (int round = 0; round < 400; ++round) {
        auto gate = makeGate();
        ASSERT_TRUE(gate);
        std::smatch m;
        const std::string text = gate->taskText();
        ASSERT_TRUE(std::regex_match(text, m, task)) << text;
        const int a = std::stoi(m[1]), b = std::stoi(m[2]);
        ASSERT_TRUE(a >= 1 && a <= 10 && b >= 1 && b <= 10) << text;
        const int sum = a + b;
        const int good = gate->goodID();
        // Button 1 is never the right one, which other tests rely on when they need a wrong
        // answer.
        ASSERT_TRUE(good >= 2 && good <= 6) << good;
        goods.insert(good);
        std::set<int> numbers;
        int rightOnes = 0;
        for (int k = 1; k <= 6; ++k) {
            const int n = std::stoi(gate->answerText(k));
            numbers.insert(n);
            if (n == sum) {
                ++rightOnes;
                EXPECT_EQ(k, good);
            }
            EXPECT_GE(n, 1);
            // The range follows the sum: 3 + 4 = 7 keeps the answers within 10, while 8 + 5 = 13
            // allows them up to 20.
            EXPECT_LE(n, sum > 10 ? 20 : 10) << text;
            EXPECT_EQ(gate->answerButton(k)->id, k);
        }
        // With six buttons, a set of six means that no number appears twice.
        EXPECT_EQ(numbers.size(), 6u) << text;
        EXPECT_EQ(rightOnes, 1) << text;
    }
    // Over the rounds each of the five possible places has to come up at least once.
    EXPECT_EQ(goods, (std::set<int>{2, 3, 4, 5, 6}));
}

TEST_F(GateTaskTest, DrawsFollowTheRandomSource) {
    // A, B, the right button, then the shuffle (always its first remaining number).
    struct Case {
        std::vector<double> draws;
        std::string task;
        int good;
        std::vector<std::string> answers;
    };
    // In the third case 0.45 gives 5, 0.15 gives 2 and 0.5 picks button 4. The sum 7 is left out
    // of the numbers dealt, so the buttons first get 1 to 6, and then the 4 on button 4 gives way
    // to 7. In the first case 2 is left out, and the 3 dealt to button 2 gives way to it.
    const Case cases[] = {
        {{0.0, 0.0, 0.0}, "1 + 1 = ? ", 2, {"1", "2", "4", "5", "6", "7"}},
        {{0.999, 0.999, 0.999}, "10 + 10 = ? ", 6, {"1", "2", "3", "4", "5", "20"}},
        {{0.45, 0.15, 0.5}, "5 + 2 = ? ", 4, {"1", "2", "3", "7", "5", "6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        std::deque<double> draws(c.draws.begin(), c.draws.end());
        RandomSource::setGenerator([&draws] {
            // Once the three listed draws are used up, 0.0 makes the shuffle take the first
            // remaining number each time.
            if (draws.empty()) return 0.0;
            const double d = draws.front();
            draws.pop_front();
            return d;
        });
        auto gate = makeGate();
        ASSERT_TRUE(gate);
        EXPECT_EQ(gate->taskText(), c.task);
        EXPECT_EQ(gate->goodID(), c.good);
        std::vector<std::string> answers;
        for (int k = 1; k <= 6; ++k) answers.push_back(gate->answerText(k));
        EXPECT_EQ(answers, c.answers);
    }
    // The generator refers to a deque local to the loop, so it is removed before anything else
    // draws a number.
    RandomSource::setGenerator(nullptr);
}

TEST_F(GateTaskTest, TheFirstAnswerCountsAndTheTextsTakeNoInput) {
    auto gate = makeGate();
    stage().addChild(gate);
    // The answer's text lies over its button: a press there reaches the button.
    tapCentre(*gate->answerButton(gate->goodID()));
    EXPECT_EQ(right, 1);
    // Pressing a wrong button after the right one must leave the wrong count at 0.
    tapCentre(*gate->answerButton(gate->goodID() == 2 ? 3 : 2));
    EXPECT_EQ(wrong, 0) << "answers are released after the first";

    auto second = makeGate();
    stage().addChild(second);
    tapCentre(*second->answerButton(1));  // never the right one
    EXPECT_EQ(wrong, 1);
    // Closing after an answer counts for nothing either: one gate reports one outcome.
    tapCentre(*second->closeButton());
    EXPECT_EQ(closes, 0) << "the callbacks are dropped";
}

}  // namespace
