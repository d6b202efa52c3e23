/*
 * Checks which listeners an event reaches, and in what order, while those listeners add, end or
 * destroy things around them. The first tests drive a bare EventDispatcher by hand and compare a
 * counter or log string. The Phases fixture builds a three-level display chain whose listeners
 * write to one log, so a test adds a listener and reads the event's path from that log. The last
 * test goes through a Runtime, whose stepFrame delivers the frame event. A token from listen ends
 * its listener when reset or destroyed, so tests hold tokens for as long as the listener should
 * live.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/event.h"
#include "runtime/core/runtime.h"

namespace {

using rt::Event;
using rt::EventDispatcher;
using rt::EventPhase;
using rt::ListenerOptions;

TEST(EventDispatch, ListenerAddedMidDispatchWaitsForNextDispatch) {
    EventDispatcher d;
    int late = 0;
    d.addEventListener("x", [&](Event&) { d.addEventListener("x", [&](Event&) { ++late; }); });
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(late, 0);
    // The outer listener runs again and adds a second inner one, which also has to wait: the count
    // is 1, not 2.
    d.dispatchEvent(e);
    EXPECT_EQ(late, 1);
}

TEST(EventDispatch, DispatcherDestroyedMidDispatchStops) {
    auto d = std::make_unique<EventDispatcher>();
    int after = 0;
    // The dispatcher dies while its own dispatchEvent is still on the stack, so the loop may not
    // touch its members once this listener returns.
    d->addEventListener("x", [&](Event&) { d.reset(); });
    d->addEventListener("x", [&](Event&) { ++after; });
    Event e("x");
    d->dispatchEvent(e);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(after, 0);
}

// A listener of an inner dispatch destroys the outer dispatch's target (and maybe its own): each
// dispatch stops at the dispatcher that is gone, the one still there goes on.
TEST(EventDispatch, DispatcherDestroyedInANestedDispatch) {
    for (bool innerToo : {false, true}) {
        SCOPED_TRACE(innerToo);
        auto outer = std::make_unique<EventDispatcher>();
        auto inner = std::make_unique<EventDispatcher>();
        std::string log;
        // After the inner dispatch this closure still appends to its captured log although outer,
        // which stored it, is gone. The running callback therefore has to outlive its dispatcher.
        outer->addEventListener("x", [&](Event&) {
            Event y("y");
            inner->dispatchEvent(y);
            log += "x1 ";
        });
        outer->addEventListener("x", [&](Event&) { log += "x2 "; });
        inner->addEventListener("y", [&](Event&) {
            outer.reset();
            if (innerToo) inner.reset();
            log += "y1 ";
        });
        inner->addEventListener("y", [&](Event&) { log += "y2 "; });
        Event x("x");
        outer->dispatchEvent(x);
        // With only outer gone, inner finishes its list (y1, y2) and x1 resumes, but x2 is
        // dropped. With both gone, y2 is dropped as well.
        EXPECT_EQ(log, innerToo ? "y1 x1 " : "y1 y2 x1 ");
    }
}

TEST(EventDispatch, RemoveByIdAndPriorityOrder) {
    EventDispatcher d;
    std::string order;
    d.addEventListener("x", [&](Event&) { order += "a"; });
    d.addEventListener("x", [&](Event&) { order += "b"; }, {.priority = 5});
    auto c = d.addEventListener("x", [&](Event&) { order += "c"; });
    d.addEventListener("x", [&](Event&) { order += "d"; }, {.priority = 5});
    d.addEventListener("x", [&](Event&) { order += "e"; }, {.priority = -1});
    Event e("x");
    d.dispatchEvent(e);
    // Higher priorities go first and ties keep registration order: b and d at 5, a and c at the
    // default, e at -1.
    EXPECT_EQ(order, "bdace");
    order.clear();
    d.removeEventListener("y", c);  // wrong type: nothing
    d.removeEventListener("x", c);
    d.dispatchEvent(e);
    EXPECT_EQ(order, "bdae");
}

// Rounds of listeners added at three priorities and ended at random places: each dispatch calls
// them by priority, then in registration order, whatever holes the removals left.
TEST(EventDispatch, OrderHoldsThroughRoundsOfAdditionsAndRemovals) {
    EventDispatcher d;
    struct Live {
        int tag, priority;
        // Erasing an entry from the vector ends its listener through this token. The erase also
        // moves later tokens down, and those moves must keep their listeners alive.
        rt::Subscription token;
    };
    std::vector<Live> live;  // registration order
    std::vector<int> calls;
    // The fixed seed replays the same rounds on each run, so a failing round can be reproduced.
    std::mt19937 rng(22);
    int next = 0;
    for (int round = 0; round < 12; ++round) {
        for (int n = int(rng() % 40); n > 0; --n) {
            int tag = next++, priority = int(rng() % 3) - 1;
            live.push_back(
                {tag, priority,
                 d.listen("x", [&calls, tag](Event&) { calls.push_back(tag); }, {.priority = priority})});
        }
        // The count runs from 0 to the full size, so a round may empty the list. At least n
        // entries remain before each erase, which keeps the inner modulo from dividing by zero.
        for (int n = int(rng() % (live.size() + 1)); n > 0; --n)
            live.erase(live.begin() + std::ptrdiff_t(rng() % live.size()));
        std::vector<const Live*> order;
        for (auto& l : live) order.push_back(&l);
        // The sort has to be stable, since live is in registration order and that order decides
        // between equal priorities.
        std::stable_sort(order.begin(), order.end(),
                         [](const Live* a, const Live* b) { return a->priority > b->priority; });
        std::vector<int> expected;
        for (auto* l : order) expected.push_back(l->tag);
        calls.clear();
        Event e("x");
        d.dispatchEvent(e);
        EXPECT_EQ(calls, expected) << "round " << round;
        EXPECT_EQ(d.hasEventListener("x"), !live.empty());
    }
}

// The first listener ends most of the others before their turn: those reset by their living owner
// are still called, in order, those whose token was destroyed are not; neither in the next dispatch.
TEST(EventDispatch, MostListenersEndedMidDispatch) {
    EventDispatcher d;
    std::string calls;
    std::vector<rt::Subscription> reset, destroyed;
    rt::Subscription first = d.listen("x", [&](Event&) {
        calls += "F";
        for (auto& t : reset) t.reset();
        destroyed.clear();
    });
    rt::Subscription kept = d.listen("x", [&](Event&) { calls += "k"; });
    // Both kinds alternate in the listener list, so the dispatch has to step over a dead entry
    // between every two that still run.
    for (int i = 0; i < 10; ++i) {
        reset.push_back(d.listen("x", [&calls, i](Event&) { calls += char('a' + i); }));
        destroyed.push_back(d.listen("x", [&](Event&) { calls += "!"; }));
    }
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(calls, "Fkabcdefghij");
    calls.clear();
    // F runs again and resets tokens that have already ended, so a second reset must do nothing.
    d.dispatchEvent(e);
    EXPECT_EQ(calls, "Fk");
}

TEST(EventDispatch, TypesApartAndExtremePriorities) {
    EventDispatcher d;
    std::string calls;
    // A type that merely starts with "x" must not count as "x", neither in the query nor in the
    // dispatch.
    rt::Subscription longer = d.listen("xy", [&](Event&) { calls += "?"; });
    EXPECT_FALSE(d.hasEventListener("x"));
    // INT_MIN and INT_MAX catch an ordering done by subtraction, which would overflow between
    // these two.
    rt::Subscription low = d.listen("x", [&](Event&) { calls += "l"; }, {.priority = INT_MIN});
    rt::Subscription mid = d.listen("x", [&](Event&) { calls += "m"; });
    rt::Subscription high = d.listen("x", [&](Event&) { calls += "h"; }, {.priority = INT_MAX});
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(calls, "hml");
    high.reset();
    mid.reset();
    EXPECT_TRUE(d.hasEventListener("x"));
    low.reset();
    EXPECT_FALSE(d.hasEventListener("x"));
    EXPECT_TRUE(d.hasEventListener("xy"));
}

// A listener destroys its dispatcher, then ends another listener's token: nothing is touched.
TEST(EventDispatch, TokenEndedAfterItsDispatcherDiedMidDispatch) {
    auto d = std::make_unique<EventDispatcher>();
    // Declared ahead of the first listener so that its closure can refer to it; it stays empty
    // until the second listen call below.
    rt::Subscription other;
    int after = 0;
    rt::Subscription first = d->listen("x", [&](Event&) {
        d.reset();
        // This token outlives its dispatcher, so its reset has to notice that and still leave the
        // token empty.
        other.reset();
    });
    other = d->listen("x", [&](Event&) { ++after; });
    Event e("x");
    d->dispatchEvent(e);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(other);
}

TEST(EventDispatch, PreventDefaultOnlyWhenCancelable) {
    EventDispatcher d;
    d.addEventListener("x", [](Event& e) { e.preventDefault(); });
    Event plain("x");
    // dispatchEvent returns false only if the default was prevented. A plain event ignores
    // preventDefault, so the result stays true.
    EXPECT_TRUE(d.dispatchEvent(plain));
    EXPECT_FALSE(plain.isDefaultPrevented());
    Event cancelable("x", false, true);
    EXPECT_FALSE(d.dispatchEvent(cancelable));
    EXPECT_TRUE(cancelable.isDefaultPrevented());
}

// Phases over a display chain root > mid > leaf.
class Phases : public ::testing::Test, public rt::Tracked {
  protected:
    // Declared before the sprites, so it is built first and destroyed after them.
    rt::Runtime runtime{1024, 768};
    std::shared_ptr<rt::Sprite> root = rt::makeNamed<rt::Sprite>("root");
    std::shared_ptr<rt::Sprite> mid = rt::makeNamed<rt::Sprite>("mid");
    std::shared_ptr<rt::Sprite> leaf = rt::makeNamed<rt::Sprite>("leaf");
    std::vector<std::string> log;

    void SetUp() override {
        root->addChild(mid);
        mid->addChild(leaf);
        for (auto* o : {root.get(), mid.get(), leaf.get()}) {
            // Each node gets a capture listener and a normal one, so a log entry shows both the
            // phase and which of the two ran.
            for (bool capture : {true, false}) {
                o->addEventListener("x",
                                    [this, o, capture](Event& e) {
                                        auto* ct = static_cast<rt::DisplayObject*>(e.currentTarget());
                                        EXPECT_EQ(ct, o);
                                        EXPECT_EQ(e.target(), leaf.get());
                                        // An entry reads name, phase letter, then C for a capture
                                        // listener: "mid:cC" is mid's capture listener on the way
                                        // down, "mid:b" its normal one on the way up.
                                        const char* ph = e.eventPhase() == EventPhase::Capturing  ? "c"
                                                         : e.eventPhase() == EventPhase::AtTarget ? "t"
                                                                                                  : "b";
                                        log.push_back(o->name() + ":" + ph + (capture ? "C" : ""));
                                    },
                                    {.useCapture = capture});
            }
        }
    }
};

TEST_F(Phases, CaptureTargetBubble) {
    Event e("x", true);
    leaf->dispatchEvent(e);
    // No "leaf:tC" appears: at the target the capture listener is not called.
    EXPECT_EQ(log, (std::vector<std::string>{"root:cC", "mid:cC", "leaf:t", "mid:b", "root:b"}));
    EXPECT_EQ(e.eventPhase(), EventPhase::None);
}

TEST_F(Phases, NonBubblingEventHasCaptureAndTargetOnly) {
    Event e("x", false);
    leaf->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"root:cC", "mid:cC", "leaf:t"}));
}

TEST_F(Phases, StopPropagationFinishesTheCurrentNodeOnly) {
    // Registered after the fixture's listener at equal priority, so mid:cC is logged first. The
    // cC2 listener still runs because the node is finished before the event stops.
    mid->addEventListener("x", [](Event& e) { e.stopPropagation(); }, {.useCapture = true});
    mid->addEventListener("x", [&](Event&) { log.push_back("mid:cC2"); }, {.useCapture = true});
    Event e("x", true);
    leaf->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"root:cC", "mid:cC", "mid:cC2"}));
}

TEST_F(Phases, StopImmediatePropagationSkipsTheRestOfTheNode) {
    // Priority 1 puts this ahead of the fixture's listener on leaf, which is why even "leaf:t" is
    // missing.
    leaf->addEventListener("x", [](Event& e) { e.stopImmediatePropagation(); }, {.priority = 1});
    Event e("x", true);
    leaf->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"root:cC", "mid:cC"}));
}

TEST_F(Phases, StopDuringBubbleLeavesUpperAncestors) {
    mid->addEventListener("x", [](Event& e) { e.stopPropagation(); }, {.priority = -1});
    Event e("x", true);
    leaf->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"root:cC", "mid:cC", "leaf:t", "mid:b"}));
}

TEST_F(Phases, AncestorDestroyedDuringDispatchIsSkipped) {
    // The target holds itself; the chain above goes away in the target's listener.
    leaf->addEventListener("x", [&](Event&) {
        // The child list of root and the fixture's pointer both own mid, so both must let go
        // before it is destroyed. The path was settled earlier: root still gets its bubble call
        // although leaf no longer hangs below it.
        root->removeChild(mid);
        mid.reset();
    });
    Event e("x", true);
    leaf->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"root:cC", "mid:cC", "leaf:t", "root:b"}));
}

TEST(EventBroadcast, EnterFrameListenersRegisterWithTheRuntime) {
    rt::Runtime runtime(1024, 768);
    auto s = rt::make<rt::Sprite>();  // off the display: still receives frames
    int frames = 0;
    rt::Subscription first = s->listen(Event::ENTER_FRAME, [&](Event&) { ++frames; });
    rt::Subscription second = s->listen(Event::ENTER_FRAME, [&](Event&) { ++frames; });
    runtime.stepFrame();
    EXPECT_EQ(frames, 2);
    // The sprite must stay registered while one of its two listeners remains: the next frame adds
    // 1 to the 2 already counted.
    first.reset();
    runtime.stepFrame();
    EXPECT_EQ(frames, 3);
    second.reset();
    runtime.stepFrame();
    EXPECT_EQ(frames, 3);
    // No token is held here, so the listener lasts until the sprite dies. A registration left
    // behind would make the next frame call into a destroyed object.
    s->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; });
    s.reset();  // destroyed while registered
    runtime.stepFrame();
    EXPECT_EQ(frames, 3);
}

}  // namespace
