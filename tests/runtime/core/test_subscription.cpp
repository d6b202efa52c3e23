// The lifetime rule: listeners held by tokens and owner-held sets, deferred calls bound to a set.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/display.h"
#include "runtime/core/event.h"
#include "runtime/core/runtime.h"
#include "runtime/core/stage.h"
#include "runtime/core/subscription.h"

namespace {

using rt::Event;
using rt::EventDispatcher;
using rt::Subscription;
using rt::Subscriptions;
using Log = std::vector<std::string>;

TEST(Subscription, ResetOrDestructionEndsTheListenerAndASecondTokenReplacesTheFirst) {
    EventDispatcher d;
    Log log;
    Event e("x");
    // The token owns the registration: were the result not kept, the listener would end at once.
    Subscription a = d.listen("x", [&](Event&) { log.push_back("a"); });
    EXPECT_TRUE(a);
    d.dispatchEvent(e);
    a.reset();
    EXPECT_FALSE(a);
    EXPECT_FALSE(d.hasEventListener("x"));
    d.dispatchEvent(e);
    EXPECT_EQ(log, (Log{"a"}));

    {
        // The token lives only to the end of this block, and its listener with it.
        Subscription b = d.listen("x", [&](Event&) { log.push_back("b"); });
        d.dispatchEvent(e);
    }
    EXPECT_FALSE(d.hasEventListener("x")) << "a destroyed token's listener is not counted";
    d.dispatchEvent(e);
    EXPECT_EQ(log, (Log{"a", "b"}));

    // Assigning ends the registration the token held.
    Subscription c = d.listen("x", [&](Event&) { log.push_back("c1"); });
    // The right side runs first, so both listeners are registered for a moment; the assignment
    // then ends c1 and leaves only c2.
    c = d.listen("x", [&](Event&) { log.push_back("c2"); });
    d.dispatchEvent(e);
    EXPECT_EQ(log, (Log{"a", "b", "c2"}));
}

// Separates two ways of ending a listener in the middle of a dispatch. After a mere reset, the
// dispatch under way still reaches it, because its owner is alive to be called. After the owner's
// destruction it must be skipped, since its captures may be gone.
TEST(Subscription, EndedDuringADispatchIsStillCalledWhileItsOwnerLivesNeverOnceGone) {
    struct Case {
        const char* what;
        bool destroy;  // the owner (holding the token) goes, or only resets it
        Log expected;
    };
    const Case cases[] = {
        {"reset by a living owner", false, {"first", "second"}},
        {"owner destroyed", true, {"first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventDispatcher d;
        Log log;
        auto owner = std::make_unique<Subscriptions>();
        // Registered first so that it runs while the second listener is still waiting its turn.
        // Its own token stays outside the owner and so survives both cases.
        Subscription first = d.listen("x", [&](Event&) {
            log.push_back("first");
            if (c.destroy)
                owner.reset();
            else
                owner->clear();
        });
        owner->add(d.listen("x", [&](Event&) { log.push_back("second"); }));
        Event e("x");
        d.dispatchEvent(e);
        EXPECT_EQ(log, c.expected);
        // The first listener runs again and ends an owner that is already null or empty, which
        // does nothing. The log grows by one entry, to 3 or 2.
        d.dispatchEvent(e);
        EXPECT_EQ(log.size(), c.expected.size() + 1) << "only the first listener is left";
    }
}

TEST(Subscription, ATokenOutlivingItsDispatcherEndsQuietly) {
    // Declared outside the dispatcher's block so that both tokens outlive it: one is then reset by
    // hand, the other ended by its destructor.
    Subscription kept, dropped;
    {
        EventDispatcher d;
        kept = d.listen("x", [](Event&) {});
        dropped = d.listen("y", [](Event&) {});
    }
    kept.reset();
    EXPECT_FALSE(kept);
    // `dropped` goes with the test, after its dispatcher.
}

TEST(Subscriptions, ClearEndsEveryListenerAndDropsBoundCallsLaterOnesRun) {
    EventDispatcher bus;
    rt::Runtime runtime(1024, 768);
    auto sprite = rt::make<rt::Sprite>();
    Log log;
    Subscriptions set;
    set.add(bus.listen("x", [&](Event&) { log.push_back("bus"); }));
    set.add(sprite->listen(Event::ENTER_FRAME, [&](Event&) { log.push_back("frame"); }));
    set.add(Subscription());  // an empty token is not kept
    EXPECT_EQ(set.size(), 2u);
    // Bound before the clear and posted, but not yet run, so clear has to reach a call that is
    // already waiting in the queue.
    auto early = set.bind([&] { log.push_back("early"); });
    runtime.post(early);

    set.clear();
    EXPECT_TRUE(set.empty());
    // Clearing does not retire the set: what is bound afterwards belongs to it as usual and runs.
    auto late = set.bind([&] { log.push_back("late"); });
    runtime.post(late);
    Event e("x");
    bus.dispatchEvent(e);
    // Stepping a frame and running due calls gives the cleared listeners and the early call every
    // chance to show up in the log.
    runtime.stepFrame();
    runtime.runDue();
    EXPECT_EQ(log, (Log{"late"}));
    EXPECT_FALSE(sprite->hasEventListener(Event::ENTER_FRAME));
}

TEST(Subscriptions, CancelCallsKeepsTheListenersAndDestructionDropsBoth) {
    EventDispatcher bus;
    Log log;
    auto set = std::make_unique<Subscriptions>();
    set->add(bus.listen("x", [&](Event&) { log.push_back("bus"); }));
    auto call = set->bind([&] { log.push_back("call"); });
    set->cancelCalls();
    call();
    Event e("x");
    bus.dispatchEvent(e);
    EXPECT_EQ(log, (Log{"bus"}));

    // Bound after cancelCalls, so this one would still run if the set were not destroyed next.
    auto afterwards = set->bind([&] { log.push_back("gone"); });
    set.reset();
    // The callable outlives its set, so it must find out that the set is gone without touching it.
    afterwards();
    bus.dispatchEvent(e);
    EXPECT_EQ(log, (Log{"bus"}));
    EXPECT_FALSE(bus.hasEventListener("x"));
}

TEST(Subscriptions, ABoundCallbackTakesItsCallersArgumentsWhileTheSetHolds) {
    Log log;
    Subscriptions set;
    // The bound callable is stored under the caller's own signature, as a UI slot would be, and
    // forwards the arguments.
    std::function<void(const std::string&, int)> slot =
        set.bind([&](const std::string& what, int n) { log.push_back(what + std::to_string(n)); });
    std::function<void(std::string&)> writer = set.bind([](std::string& out) { out = "written"; });
    slot("tap", 1);
    std::string out;
    writer(out);
    EXPECT_EQ(out, "written") << "arguments are passed by reference where the slot takes them so";
    set.clear();
    slot("tap", 2);
    // Emptied first, so that a write through the ended slot would show.
    out.clear();
    writer(out);
    EXPECT_EQ(log, (Log{"tap1"}));
    EXPECT_EQ(out, "");
}

TEST(Subscriptions, StageListenersOfAnOwnerEndWithItOnTheSteppedLoop) {
    rt::Runtime runtime(1024, 768);
    auto& stage = runtime.stage();
    int enters = 0, exits = 0;
    // The optional lets the owner end in the middle of the test while the runtime and its stage
    // live on.
    std::optional<Subscriptions> owner(std::in_place);
    owner->add(stage.listen(Event::ENTER_FRAME, [&](Event&) { ++enters; }));
    owner->add(stage.listen(Event::EXIT_FRAME, [&](Event&) { ++exits; }));
    runtime.runFrames(2);
    owner.reset();
    // Two frames with the owner and two without: counts above 2 would mean that a listener
    // outlived it.
    runtime.runFrames(2);
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(exits, 2);
    EXPECT_FALSE(stage.hasEventListener(Event::ENTER_FRAME));
    EXPECT_FALSE(stage.hasEventListener(Event::EXIT_FRAME));
}

}  // namespace
