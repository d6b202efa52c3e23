// The device layer of the root: the rate prompt and its stored choice, the routing of sheet
// results, the orientation lock, deactivation and activation with the 500 ms stop and the sound
// mutes, suspend, and the hardware keys.
#include "game/control/AccController.h"
#include "game/control/MovieClipController.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/model/GameModel.h"
#include "game/model/LanguageModel.h"
#include "game/params/DeviceTypeParams.h"
#include "game/params/GameStates.h"
#include "root_fixture.h"
#include "support/param_name.h"

namespace shell_test {
namespace {

using tovina::DeviceTypeParams;
using tovina::GameDispatcher;
using tovina::GameEvent;
using tovina::GameModel;
using tovina::GameStates;

// Name of the shared object that holds the app's stored settings. storedFlag reads it and
// StoredFlag writes to it before boot, so it has to match the name the app uses.
constexpr const char* kParams = "com.zubri.tovina.demo/params";

// The event lives only for this call. Many tests check the effect on the next line without
// advancing the clock, so they rely on the listeners running inside dispatchEvent.
void send(const char* type) {
    GameEvent e(type);
    GameDispatcher::getInstance().dispatchEvent(e);
}

// Reads the stored copy, not the model's field. A missing object, a missing key and a value that
// is not a string all give nullopt, so a stored number 1 looks the same as no choice at all.
std::optional<std::string> storedFlag(World& w) {
    auto data = w.storage->persisted(kParams);
    if (!data || !data->count("neverRateAgain")) return std::nullopt;
    auto* s = std::get_if<std::string>(&data->at("neverRateAgain"));
    return s ? std::optional<std::string>(*s) : std::nullopt;
}

// ---- The rate prompt -------------------------------------------------------------------------

struct PromptTexts {
    const char* lang;
    const char* title;
    const char* message;
    std::vector<std::string> actions;
    // googletest finds this friend by argument lookup and prints the language in failure messages,
    // instead of the raw bytes of the struct.
    friend void PrintTo(const PromptTexts& c, std::ostream* os) { *os << c.lang; }
};

class RatePrompt : public ::testing::TestWithParam<PromptTexts> {};

TEST_P(RatePrompt, SheetZeroWithTheTextsOfTheSystemLanguage) {
    const PromptTexts& c = GetParam();
    World w(inLanguage(c.lang));
    ASSERT_TRUE(w.bootToTitle());
    send(GameEvent::RATE_APP);
    auto open = w.dialogs->openDialog();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->id, 0);
    EXPECT_EQ(open->title, c.title);
    EXPECT_EQ(open->message, c.message);
    std::vector<std::string> labels;
    // Order matters here, because an answer comes back as the position of its button: 0 is "Don't
    // ask again", 1 "Rate now" and 2 "Rate later", the indices that RateAnswers sends.
    for (auto& a : open->actions) labels.push_back(a.label);
    EXPECT_EQ(labels, c.actions);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, RatePrompt,
    ::testing::Values(PromptTexts{"en",
                                  "If you like the story",
                                  "Tovina and Grumbleshade \nLITE version, \nplease rate it 5 stars :)",
                                  {"Don't ask again", "Rate now", "Rate later"}},
                      PromptTexts{"pl",
                                  "Jeśli podoba Ci się",
                                  "Tovina i Wirblan \nwersja skrócona, \nproszę oceń ją na 5 gwiazdek :)",
                                  {"Nie pytaj więcej", "Ocenię teraz", "Ocenię później"}}),
    test_support::ReadableName());

// The first prompt is left unanswered throughout, so this also shows that an open prompt does not
// block a new request.
TEST(RatePromptFlow, LanguageChangeGivesTheNextPromptNewTexts) {
    World w(inLanguage("en"));
    ASSERT_TRUE(w.bootToTitle());
    send(GameEvent::RATE_APP);
    EXPECT_EQ(w.dialogs->openDialog()->title, "If you like the story");
    tovina::LanguageModel::getInstance().language = tovina::LanguageModel::LANGUAGE_PL;
    send(GameEvent::LANGUAGE_CHANGED);
    EXPECT_EQ(w.dialogs->openDialog()->title, "If you like the story") << "a prompt shown keeps its texts";
    send(GameEvent::RATE_APP);
    EXPECT_EQ(w.dialogs->openDialog()->title, "Jeśli podoba Ci się");
    EXPECT_EQ(w.matching("dialog", {{"op", "show"}}).size(), 2u) << "the second request replaced the first";
}

// What each answer of the prompt stores, and whether the prompt comes again.
struct Answer {
    const char* name;
    int index;  // -1: cancelled
    // nullopt means that nothing was written, which is not the same as a stored "0".
    std::optional<std::string> stored;
    bool asksAgain;
    friend void PrintTo(const Answer& c, std::ostream* os) { *os << c.name; }
};

class RateAnswers : public ::testing::TestWithParam<Answer> {};

// Follows one answer through the model, the storage and a second request. The second request runs
// in the same World, so the choice has to take effect at once and not just after a restart.
TEST_P(RateAnswers, StoredChoice) {
    const Answer& c = GetParam();
    World w;
    ASSERT_TRUE(w.bootToTitle());
    send(GameEvent::RATE_APP);
    ASSERT_TRUE(w.dialogs->isOpen());
    if (c.index < 0)
        w.dialogs->cancel();
    else
        w.dialogs->answer(c.index);
    w.runtime.advance(10);  // results come on a later turn
    EXPECT_FALSE(w.root->rateDialogShown());
    EXPECT_EQ(storedFlag(w), c.stored) << c.name;
    // The model's flag is the opposite of asksAgain. For "now", answer 1 sets the flag and stores
    // "1", and the second request opens nothing.
    EXPECT_EQ(GameModel::getInstance().neverRateAgain, !c.asksAgain);
    send(GameEvent::RATE_APP);
    EXPECT_EQ(w.dialogs->isOpen(), c.asksAgain) << c.name;
}

// "Rate later" is the one answer that writes nothing and keeps the prompt coming. Rating now and
// cancelling both end it, just as "Don't ask again" does.
INSTANTIATE_TEST_SUITE_P(Answers, RateAnswers,
                         ::testing::Values(Answer{"never", 0, "1", false}, Answer{"now", 1, "1", false},
                                           Answer{"later", 2, std::nullopt, true},
                                           Answer{"cancel", -1, "1", false}),
                         test_support::ReadableName());

// Cancelling the device controller's sheets also stores the never-rate choice.
TEST(DialogRouting, CancellingAnySheetStoresTheNeverRateChoice) {
    // Each command gets a World of its own, rather than carrying on in one where the choice has
    // already been stored.
    for (const char* command : {DeviceTypeParams::RESET_STARS, DeviceTypeParams::STORE_ALERT}) {
        SCOPED_TRACE(command);
        World w;
        ASSERT_TRUE(w.bootToTitle());
        GameModel::getInstance().deviceTypeController()->execute(command);
        ASSERT_TRUE(w.dialogs->isOpen());
        ASSERT_TRUE(w.dialogs->cancel());
        w.runtime.advance(10);
        EXPECT_TRUE(GameModel::getInstance().neverRateAgain);
        EXPECT_EQ(storedFlag(w), "1");
        send(GameEvent::RATE_APP);
        EXPECT_FALSE(w.dialogs->isOpen()) << "the prompt never shows after that";
    }
}

TEST(DialogRouting, StaleResultsAreDropped) {
    World w;
    ASSERT_TRUE(w.bootToTitle());
    auto& model = GameModel::getInstance();
    // The handlers are in place once the title is reached. They are called directly below, with a
    // sheet id and a button index, so results can arrive with no sheet open.
    ASSERT_TRUE(model.dialogClosedHandler && model.dialogCancelledHandler);
    // A reset confirmed after the index has gone, and the store offer without a device controller.
    model.dialogClosedHandler(1, 0);
    model.dialogClosedHandler(2, 0);
    // An id other than the rate prompt's 0, with a button beyond that prompt's last index, 2.
    model.dialogClosedHandler(7, 3);
    EXPECT_FALSE(model.neverRateAgain);
    // A dropped result must leave the prompt working, so a normal request still has to open it.
    send(GameEvent::RATE_APP);
    EXPECT_TRUE(w.dialogs->isOpen());
}

// The stored flag read at start-up.
struct Stored {
    const char* name;
    std::optional<rt::StoredValue> value;
    bool neverRate;
    friend void PrintTo(const Stored& c, std::ostream* os) { *os << c.name; }
};

class StoredFlag : public ::testing::TestWithParam<Stored> {};

TEST_P(StoredFlag, ReadAtInit) {
    const Stored& c = GetParam();
    World w;
    // This has to come before bootToTitle, because the flag is read during start-up. For "absent"
    // the storage is not touched at all.
    if (c.value) {
        auto so = w.storage->getLocal(kParams);
        so->set("neverRateAgain", *c.value);
        so->flush();
    }
    ASSERT_TRUE(w.bootToTitle());
    EXPECT_EQ(GameModel::getInstance().neverRateAgain, c.neverRate) << c.name;
    send(GameEvent::RATE_APP);
    EXPECT_EQ(w.dialogs->isOpen(), !c.neverRate) << c.name;
}

// Only the text "1" turns the prompt off. The number 1 is held as a 64-bit integer, not a string,
// and counts as no choice, like "0" and "yes".
INSTANTIATE_TEST_SUITE_P(Values, StoredFlag,
                         ::testing::Values(Stored{"absent", std::nullopt, false},
                                           Stored{"one", rt::StoredValue(std::string("1")), true},
                                           Stored{"zero", rt::StoredValue(std::string("0")), false},
                                           Stored{"other_text", rt::StoredValue(std::string("yes")), false},
                                           Stored{"a_number", rt::StoredValue(std::int64_t(1)), false}),
                         test_support::ReadableName());

// ---- Orientation -----------------------------------------------------------------------------

TEST(Orientation, OnlyTheTwoLandscapeTurnsAreAllowed) {
    World w;
    ASSERT_TRUE(w.bootToTitle());
    auto& stage = w.stage();
    EXPECT_FALSE(stage.requestOrientation(rt::Orientation::DEFAULT));
    EXPECT_FALSE(stage.requestOrientation(rt::Orientation::UPSIDE_DOWN));
    EXPECT_TRUE(stage.requestOrientation(rt::Orientation::ROTATED_RIGHT));
    EXPECT_TRUE(stage.requestOrientation(rt::Orientation::ROTATED_LEFT));
    // The right turn was accepted just before, so this also checks that a later accepted turn
    // replaces an earlier one.
    EXPECT_EQ(stage.orientation(), rt::Orientation::ROTATED_LEFT);
}

// ---- Deactivation and activation -------------------------------------------------------------

std::vector<std::string> soundRequests(const World& w, std::size_t from) {
    std::vector<std::string> out;
    for (auto& r : w.since(from, "bus")) {
        std::string type = r.fields.value("type", "");
        // rfind with position 0 tests for a prefix. A record of type GSE.muteGroup with group
        // music becomes "GSE.muteGroup music". Play requests are left out, so a sound that happens
        // to start in the window does not upset the exact lists the tests compare.
        if (type.rfind("GSE.", 0) == 0 && type != "GSE.playSound")
            out.push_back(type + " " + r.fields.value("group", ""));
    }
    return out;
}

// Gives the frame rates recorded since the mark, in order, so a test can see the steps in between
// and not just the final rate.
std::vector<double> rates(const World& w, std::size_t from) {
    std::vector<double> out;
    for (auto& r : w.since(from, "rate")) out.push_back(r.fields["fps"].get<double>());
    return out;
}

TEST(Deactivation, BackWithinFiveHundredMsKeepsRunning) {
    World w;
    ASSERT_TRUE(w.bootToTitle());
    const double running = w.stage().frameRate();
    // Marked after boot, so the rates set during start-up are not counted.
    const auto m = w.mark();
    w.platform.device->deactivate();
    EXPECT_EQ(w.stage().frameRate(), 1);
    EXPECT_FALSE(w.platform.device->keepAwake());
    EXPECT_EQ(w.platform.audio->globalVolume(), 0);
    EXPECT_FALSE(tovina::MovieClipController::playing());
    EXPECT_EQ(w.stage().focus(), w.root.get());
    // One millisecond short of the stop, so the app is still visible.
    w.runtime.advance(499);
    EXPECT_TRUE(w.root->visible());
    w.platform.device->activate();
    // The stop was due 500 ms after deactivation, 1 ms after this activation. Running on to 1499
    // ms shows that it was cancelled: had it fired, the root would be hidden and a 0 would follow
    // the running rate in the list.
    w.runtime.advance(1000);
    EXPECT_EQ(rates(w, m), (std::vector<double>{1, running}));
    EXPECT_TRUE(w.root->visible());
    EXPECT_TRUE(w.platform.device->keepAwake());
    EXPECT_EQ(w.platform.audio->globalVolume(), 1);
    EXPECT_TRUE(w.root->fpsEqualizer()->isPlaying()) << "never stopped";
}

TEST(Deactivation, AfterFiveHundredMsTheAppStopsUntilActivated) {
    World w;
    ASSERT_TRUE(w.bootToTitle());
    const double running = w.stage().frameRate();
    const auto m = w.mark();
    w.platform.device->deactivate();
    // Exactly 500 ms is enough for the stop to fire. The rate goes to 1 at the notice itself and
    // to 0 here, and activation then restores the rate read before deactivation.
    w.runtime.advance(500);
    EXPECT_EQ(w.stage().frameRate(), 0);
    EXPECT_FALSE(w.root->visible());
    EXPECT_FALSE(w.root->fpsEqualizer()->isPlaying());
    w.runtime.advance(5000);
    w.platform.device->activate();
    EXPECT_EQ(rates(w, m), (std::vector<double>{1, 0, running}));
    EXPECT_TRUE(w.root->visible());
    EXPECT_TRUE(w.root->fpsEqualizer()->isPlaying());
}

TEST(Deactivation, RepeatedNoticesKeepTheFirstRememberedRate) {
    World w;
    ASSERT_TRUE(w.bootToTitle());
    const double running = w.stage().frameRate();
    const auto m = w.mark();
    w.platform.device->activate();  // not deactivated: nothing to undo
    EXPECT_TRUE(rates(w, m).empty());
    EXPECT_TRUE(soundRequests(w, m).empty());
    w.platform.device->deactivate();
    w.runtime.advance(600);
    // The rate is already 0 at this point. If the second notice remembered the current rate again,
    // activation would restore 0 and the app would stay stopped.
    w.platform.device->deactivate();
    w.platform.device->activate();
    EXPECT_EQ(w.stage().frameRate(), running);
}

struct MuteCase {
    const char* name;
    bool music, lector, sounds;
    // The exact requests, in order, expected at deactivation and at the activation that follows.
    std::vector<std::string> down, up;
    friend void PrintTo(const MuteCase& c, std::ostream* os) { *os << c.name; }
};

class Mutes : public ::testing::TestWithParam<MuteCase> {};

TEST_P(Mutes, InOrderByTheSwitches) {
    const MuteCase& c = GetParam();
    World w;
    ASSERT_TRUE(w.bootToTitle());
    // The switches are changed after boot, so the requests must follow their values at the time of
    // the notice, not those at start-up.
    auto& config = *GameModel::getInstance().config;
    config.useMusic = c.music;
    config.useLector = c.lector;
    config.useSounds = c.sounds;
    auto m = w.mark();
    w.platform.device->deactivate();
    EXPECT_EQ(soundRequests(w, m), c.down) << c.name;
    // A new mark keeps the requests of the deactivation out of the second list.
    m = w.mark();
    w.platform.device->activate();
    EXPECT_EQ(soundRequests(w, m), c.up) << c.name;
}

// Turning narration off removes three requests: the lector mute, the lector stop and the lector
// unmute. With all switches off, the mute of the characters group remains and the return sends
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Switches, Mutes,
    ::testing::Values(MuteCase{"all_on",
                               true,
                               true,
                               true,
                               {"GSE.muteGroup music", "GSE.muteGroup lector", "GSE.muteGroup default",
                                "GSE.muteGroup characters", "GSE.stopGroup lector"},
                               {"GSE.unmuteGroup music", "GSE.unmuteGroup default",
                                "GSE.unmuteGroup lector"}},
                      MuteCase{"narration_off",
                               true,
                               false,
                               true,
                               {"GSE.muteGroup music", "GSE.muteGroup default", "GSE.muteGroup characters"},
                               {"GSE.unmuteGroup music", "GSE.unmuteGroup default"}},
                      MuteCase{"all_off", false, false, false, {"GSE.muteGroup characters"}, {}}),
    test_support::ReadableName());

// boot does not wait for the title, so both notices arrive early. A deactivation that took effect
// would drop the rate to 1 at once; it stays at 30, and the activation is still remembered.
TEST(Deactivation, NoticesBeforeTheIntroEndsOnlyCountAsTheFirstActivation) {
    World w;
    w.boot();
    w.platform.device->activate();
    w.platform.device->deactivate();
    w.runtime.advance(100);
    EXPECT_EQ(w.stage().frameRate(), 30);
    EXPECT_TRUE(w.root->visible());
    EXPECT_TRUE(w.root->wasFirstActivated());
}

TEST(Suspend, TheAccelerometerIsOffUntilTheNextActivation) {
    World w;
    ASSERT_TRUE(w.bootToTitle());
    auto& acc = *GameModel::getInstance().accController;
    // Switched on first, so that the suspend has something to turn off and the activation
    // something to restore.
    acc.setUseAccelerometer(true);
    w.platform.device->suspend();
    EXPECT_FALSE(acc.useAccelerometer());
    w.platform.device->deactivate();
    w.runtime.advance(100);
    w.platform.device->activate();
    EXPECT_TRUE(acc.useAccelerometer());
    // Without a deactivation in between the next activation still brings it back, once.
    w.platform.device->suspend();
    w.platform.device->activate();
    EXPECT_TRUE(acc.useAccelerometer());
    // A suspend while it is off changes nothing.
    acc.setUseAccelerometer(false);
    w.platform.device->suspend();
    w.platform.device->activate();
    // The activation restores the state found at the suspend, rather than switching the
    // accelerometer on regardless.
    EXPECT_FALSE(acc.useAccelerometer());
}

// ---- Hardware keys ---------------------------------------------------------------------------

TEST(Keys, MenuAndSearchToggleTheIndexBackExitsOnlyOnTheTitle) {
    World w;
    ASSERT_TRUE(w.bootToTitle());
    ASSERT_EQ(w.root->state(), GameStates::MENU);
    // The state changes as soon as the key is pressed, while navigation can stay blocked until the
    // transition ends. The wait therefore needs both conditions, for at most 10000 ms.
    auto settled = [&](tovina::GameState state) {
        return w.advanceUntil([&] { return w.root->state() == state && !w.root->navigationBlocked(); },
                              10000);
    };
    // keyDown returns false when a listener has prevented the default action, even for a key that
    // changes nothing here.
    EXPECT_FALSE(w.stage().keyDown(65)) << "every default is prevented";
    EXPECT_FALSE(w.stage().keyDown(rt::Keys::MENU));
    EXPECT_EQ(w.root->state(), GameStates::INDEX);
    ASSERT_TRUE(settled(GameStates::INDEX));
    EXPECT_FALSE(w.stage().keyDown(rt::Keys::BACK));
    EXPECT_EQ(w.exits, 0) << "Back with the index open";
    EXPECT_EQ(w.root->state(), GameStates::INDEX);
    // Search closes the index that Menu opened, so either key undoes the other.
    EXPECT_FALSE(w.stage().keyDown(rt::Keys::SEARCH));
    EXPECT_EQ(w.root->state(), GameStates::MENU);
    // The state is already MENU here, so it cannot tell when the index is gone. The wait looks for
    // its release and for unblocked navigation, because Back does nothing while navigation is
    // blocked.
    ASSERT_TRUE(
        w.advanceUntil([&] { return !w.root->screenIndex() && !w.root->navigationBlocked(); }, 10000));
    EXPECT_EQ(w.exits, 0);
    EXPECT_FALSE(w.stage().keyDown(rt::Keys::BACK));
    EXPECT_EQ(w.exits, 1);
    EXPECT_EQ(w.of("exit").size(), 1u);
}

// After 1200 ms the intro is still running, so the key is not prevented and keyDown returns true.
TEST(Keys, NotHandledBeforeTheIntroEnds) {
    World w;
    w.boot();
    w.runtime.advance(1200);
    EXPECT_TRUE(w.stage().keyDown(rt::Keys::MENU)) << "no listener yet: the default stays";
    EXPECT_EQ(w.exits, 0);
}

TEST(Keys, BackDuringATransitionDoesNothing) {
    World w;
    ASSERT_TRUE(w.bootToTitle());
    // Sending the event by hand blocks navigation without a real screen change. The mark comes
    // after it, so the bus must stay empty: Back neither exits nor asks for a step, though its
    // default is still prevented.
    send(GameEvent::BLOCK_NAVIGATION);
    const auto m = w.mark();
    EXPECT_FALSE(w.stage().keyDown(rt::Keys::BACK));
    EXPECT_EQ(w.exits, 0);
    EXPECT_TRUE(w.since(m, "bus").empty());
    send(GameEvent::UNBLOCK_NAVIGATION);
    // The same key exits once navigation is unblocked, so the block was all that held it back.
    w.stage().keyDown(rt::Keys::BACK);
    EXPECT_EQ(w.exits, 1);
}

}  // namespace
}  // namespace shell_test
