// Event types and the bus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation_fixture.h"
#include "game/events/ExternalScreenEvent.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/events/GameSoundEvent.h"
#include "game/events/ScreenEvent.h"
#include "game/events/StarEvent.h"
#include "game/params/ScreenState.h"
#include "game/vobjects/ScreenVO.h"

namespace tovina::testing {
namespace {

using BusTest = FoundationTest;

// The starting value of receivedSoundID matters to senders: it stays 0 when no listener answers,
// as a later test shows. Star and screen ids start at -1 instead, so the two defaults are not
// interchangeable.
TEST(EventTypes, DefaultsOfEveryPayload) {
    GameSoundEvent sound(GameSoundEvent::PLAY_SOUND);
    EXPECT_EQ(sound.type(), "GSE.playSound");
    EXPECT_EQ(sound.name, "");
    EXPECT_EQ(sound.group, "default");
    EXPECT_EQ(sound.receivedSoundID, 0);
    EXPECT_FALSE(sound.bubbles());
    StarEvent star(StarEvent::RESET_STARS);
    EXPECT_EQ(star.id, -1);
    ExternalScreenEvent ex(ExternalScreenEvent::SHOW_SCREEN);
    EXPECT_EQ(ex.screenID, -1);
    GameEvent plain(GameEvent::STEP_NEXT);
    EXPECT_FALSE(plain.bubbles());
    ScreenVO vo;
    EXPECT_EQ(vo.state(), "ScreenState.NULL");
    EXPECT_EQ(vo.prevState(), "ScreenState.NULL");
}

TEST(EventTypes, TypeStrings) {
    const std::pair<const char*, const char*> cases[] = {
        {GameEvent::STEP_NEXT, "stepNext"},
        {GameEvent::STEP_PREV, "stepPrev"},
        {GameEvent::SHOW_INDEX, "showIndex"},
        {GameEvent::NEW_INDEX_SELECTED, "newIndexSelected"},
        {GameEvent::INDEX_VISIBLE, "indexVisible"},
        {GameEvent::INDEX_HIDDEN, "indexHidden"},
        {GameEvent::BLOCK_NAVIGATION, "blockNavigation"},
        {GameEvent::UNBLOCK_NAVIGATION, "unblockNavigation"},
        {GameEvent::UPDATE_NAVIGATION_STATE, "updateNavState"},
        {GameEvent::CUTSCENE_READY, "csReady"},
        {GameEvent::CUTSCENE_WAITING_FOR_GC, "csWaitingGC"},
        {GameEvent::CUTSCENE_HIDDEN, "csHidden"},
        {GameEvent::INTRO_STOPPED, "introStop"},
        {GameEvent::INTRO_FINISHED, "introFinished"},
        {GameEvent::LANGUAGE_CHANGED, "langChanged"},
        {GameEvent::FPS_CHANGED, "fps"},
        {GameEvent::ACC_STOP_CURRENT_SCREEN, "accStopCurrentScreen"},
        {GameEvent::RATE_APP, "rateApp"},
        {GameEvent::RATE_APP_DIRECT, "rateAppDirect"},
        {GameEvent::INIT_LECTOR, "initLector"},
        {GameEvent::PLAY_LECTOR, "playLector"},
        {GameEvent::SHOW_OPTIONS, "showOptions"},
        {GameEvent::SHOW_CREDITS, "showCredits"},
        {GameEvent::ACC_UPDATE, "accUpdate"},
        {GameSoundEvent::STOP_SOUND, "GSE.stopSound"},
        {GameSoundEvent::MUTE_GROUP, "GSE.muteGroup"},
        {GameSoundEvent::UNMUTE_GROUP, "GSE.unmuteGroup"},
        {GameSoundEvent::STOP_GROUP, "GSE.stopGroup"},
        {StarEvent::STAR_SELECTED, "starSelected"},
        {ExternalScreenEvent::VISIBLE, "exVisible"},
        {ExternalScreenEvent::HIDDEN, "exHidden"},
        {ScreenEvent::PARAMS_UPDATED, "SE.PARAMS_UPDATED"},
        {ScreenEvent::STATE_CHANGED, "SE.STATE_CHANGED"},
        {ScreenEvent::INIT_COMPLETED, "SE.INIT_COMPLETED"},
    };
    // Both sides are const char*, so EXPECT_STREQ is needed to compare the characters; EXPECT_EQ
    // would compare addresses.
    for (auto& [constant, text] : cases) EXPECT_STREQ(constant, text);
}

// An owner holding its bus listener as a token.
struct Listener {
    // Controls how long the listener stays registered: assigning a new subscription, calling
    // reset() or destroying the owner ends it.
    rt::Subscription token;
};

// The first dispatch gives a, b. Assigning a new registration to a.token drops the old one and
// puts the new one at the end of the order, so the second dispatch gives b, a again.
TEST_F(BusTest, DeliversInRegistrationOrderAndOncePerToken) {
    auto& bus = GameDispatcher::getInstance();
    Listener a, b, never;
    std::vector<std::string> calls;
    a.token = bus.listen(GameEvent::LANGUAGE_CHANGED, [&](rt::Event&) { calls.push_back("a"); });
    b.token = bus.listen(GameEvent::LANGUAGE_CHANGED, [&](rt::Event&) { calls.push_back("b"); });
    GameEvent e(GameEvent::LANGUAGE_CHANGED);
    bus.dispatchEvent(e);
    // A new registration in the same token replaces the first; ending an empty token does nothing.
    a.token = bus.listen(GameEvent::LANGUAGE_CHANGED, [&](rt::Event&) { calls.push_back("a again"); });
    never.token.reset();
    bus.dispatchEvent(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "b", "a again"}));
}

// The set of listeners is fixed when a dispatch starts. b is still called in the first dispatch
// although a has just reset its token, and late, registered during that dispatch, has to wait for
// a later one.
TEST_F(BusTest, ListenersAreThoseOfTheStartOfTheDispatch) {
    auto& bus = GameDispatcher::getInstance();
    Listener a, b, late;
    std::vector<std::string> calls;
    a.token = bus.listen(GameEvent::STEP_NEXT, [&](rt::Event&) {
        calls.push_back("a");
        b.token.reset();
        late.token = bus.listen(GameEvent::STEP_NEXT, [&](rt::Event&) { calls.push_back("late"); });
    });
    b.token = bus.listen(GameEvent::STEP_NEXT, [&](rt::Event&) { calls.push_back("b"); });
    GameEvent first(GameEvent::STEP_NEXT);
    bus.dispatchEvent(first);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    calls.clear();
    late.token.reset();  // only a's own listener is left, and it makes "late" afresh
    GameEvent second(GameEvent::STEP_NEXT);
    bus.dispatchEvent(second);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    GameEvent third(GameEvent::STEP_NEXT);
    bus.dispatchEvent(third);
    // calls is not cleared after the second dispatch, so its a comes first. In the third, a
    // replaces the late listener made in the second; the replaced one was there at the start and
    // is still called, while its replacement is not.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "late"}));
}

// Destroying the owner is stricter than reset(): the call that was still pending is dropped, where
// the test above expects it to go through.
TEST_F(BusTest, AListenerDestroyedDuringTheDispatchIsNeverCalled) {
    auto& bus = GameDispatcher::getInstance();
    Listener a;
    auto b = std::make_unique<Listener>();
    bool bCalled = false;
    // a is registered first, so it runs first and destroys b while b's call is still ahead.
    a.token = bus.listen(GameEvent::STEP_NEXT, [&](rt::Event&) { b.reset(); });
    b->token = bus.listen(GameEvent::STEP_NEXT, [&](rt::Event&) { bCalled = true; });
    GameEvent e(GameEvent::STEP_NEXT);
    bus.dispatchEvent(e);
    EXPECT_FALSE(bCalled);
    EXPECT_TRUE(bus.hasEventListener(GameEvent::STEP_NEXT));  // a's
}

// The event itself carries the answer back: the listener writes receivedSoundID on the object
// passed by reference, and the sender reads it after dispatchEvent returns.
TEST_F(BusTest, ABubblingSoundRequestStoppedByTheFirstListenerReachesNoLaterOne) {
    auto& bus = GameDispatcher::getInstance();
    Listener controller, later;
    bool laterCalled = false;
    controller.token = bus.listen(GameSoundEvent::PLAY_SOUND, [&](rt::Event& e) {
        auto& s = static_cast<GameSoundEvent&>(e);
        // Stops later listeners only; the current one runs on, so receivedSoundID is still set on
        // the next line.
        if (s.bubbles()) s.stopImmediatePropagation();
        s.receivedSoundID = 2;
    });
    later.token = bus.listen(GameSoundEvent::PLAY_SOUND, [&](rt::Event&) { laterCalled = true; });
    GameSoundEvent request(GameSoundEvent::PLAY_SOUND, "przycisk", "default", true);
    bus.dispatchEvent(request);
    EXPECT_EQ(request.receivedSoundID, 2);
    EXPECT_FALSE(laterCalled);
    // Without the fourth argument bubbles() is false, so the controller does not stop the event
    // and the later listener is reached.
    GameSoundEvent plain(GameSoundEvent::PLAY_SOUND, "przycisk");
    bus.dispatchEvent(plain);
    EXPECT_TRUE(laterCalled);
}

TEST_F(BusTest, ARequestNobodyAnswersKeepsItsSoundID) {
    GameSoundEvent request(GameSoundEvent::PLAY_SOUND, "nothing");
    GameDispatcher::getInstance().dispatchEvent(request);
    // 0 is thus the sender's sign that no listener took the request.
    EXPECT_EQ(request.receivedSoundID, 0);
}

// dispatchEvent works synchronously and can be re-entered from a listener. While a is still
// running, the inner event goes to c, and only after a returns does the outer dispatch move on to
// b.
TEST_F(BusTest, ANestedDispatchIsDeliveredInFullFirst) {
    auto& bus = GameDispatcher::getInstance();
    Listener a, b, c;
    std::vector<std::string> calls;
    a.token = bus.listen(GameEvent::STEP_NEXT, [&](rt::Event&) {
        calls.push_back("next:a");
        GameEvent inner(GameEvent::BLOCK_NAVIGATION);
        bus.dispatchEvent(inner);
    });
    b.token = bus.listen(GameEvent::STEP_NEXT, [&](rt::Event&) { calls.push_back("next:b"); });
    c.token = bus.listen(GameEvent::BLOCK_NAVIGATION, [&](rt::Event&) { calls.push_back("block:c"); });
    GameEvent e(GameEvent::STEP_NEXT);
    bus.dispatchEvent(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"next:a", "block:c", "next:b"}));
}

TEST_F(BusTest, EveryDispatchLeavesABusRecordWithItsPayload) {
    auto& bus = GameDispatcher::getInstance();
    GameSoundEvent sound(GameSoundEvent::PLAY_SOUND, "budzik", "default");
    StarEvent star(StarEvent::STAR_SELECTED, 2);
    ExternalScreenEvent ex(ExternalScreenEvent::SHOW_SCREEN, 3);
    auto vo = std::make_shared<ScreenVO>();
    // Set before the dispatch so that the record shows ScreenState.ACTIVE and not the default
    // ScreenState.NULL.
    vo->setState(ScreenState::ACTIVE);
    ScreenEvent screen(ScreenEvent::STATE_CHANGED, vo);
    bus.dispatchEvent(sound);
    bus.dispatchEvent(star);
    bus.dispatchEvent(ex);
    bus.dispatchEvent(screen);
    std::vector<nlohmann::json> bus_records;
    // Records carry a kind, so the bus entries are picked out here, keeping the order in which
    // they were written.
    for (auto& r : world.records)
        if (r.kind == "bus") bus_records.push_back(r.fields);
    // ASSERT stops the test here on a wrong count, so that the indexes 0 to 3 below stay in range.
    ASSERT_EQ(bus_records.size(), 4u);
    // Whole objects are compared, so an extra field fails as well as a missing one;
    // receivedSoundID, for instance, is not part of the record.
    EXPECT_EQ(bus_records[0],
              (nlohmann::json{{"type", "GSE.playSound"}, {"name", "budzik"}, {"group", "default"}}));
    EXPECT_EQ(bus_records[1], (nlohmann::json{{"type", "starSelected"}, {"id", 2}}));
    EXPECT_EQ(bus_records[2], (nlohmann::json{{"type", "showScreen"}, {"screenID", 3}}));
    EXPECT_EQ(bus_records[3],
              (nlohmann::json{{"type", "SE.STATE_CHANGED"}, {"state", "ScreenState.ACTIVE"}}));
}

}  // namespace
}  // namespace tovina::testing
