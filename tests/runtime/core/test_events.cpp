#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/event.h"
#include "runtime/core/runtime.h"

namespace {

using rt::Event;
using rt::EventDispatcher;
using rt::EventPhase;
using rt::ListenerOptions;

struct Owner : rt::Tracked {};

TEST(EventDispatch, ListenerRemovedMidDispatchStillCalledWhileOwnerLives) {
    EventDispatcher d;
    auto ownerB = std::make_unique<Owner>();
    std::vector<std::string> calls;
    d.addEventListener("x", [&](Event&) {
        calls.push_back("a");
        d.removeEventListener("x", ownerB.get());
    });
    d.addEventListener("x", [&](Event&) { calls.push_back("b"); }, {.owner = ownerB.get()});
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    d.dispatchEvent(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a"}));
}

TEST(EventDispatch, OwnerDestroyedMidDispatchIsNotCalled) {
    EventDispatcher d;
    auto ownerB = std::make_unique<Owner>();
    std::vector<std::string> calls;
    d.addEventListener("x", [&](Event&) {
        calls.push_back("a");
        ownerB.reset();
    });
    d.addEventListener("x", [&](Event&) { calls.push_back("b"); }, {.owner = ownerB.get()});
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(d.hasEventListener("x"));  // the anonymous one
}

TEST(EventDispatch, DeadOwnerNeverCalledAndNotCounted) {
    EventDispatcher d;
    int calls = 0;
    {
        Owner o;
        d.addEventListener("x", [&](Event&) { ++calls; }, {.owner = &o});
        EXPECT_TRUE(d.hasEventListener("x"));
    }
    EXPECT_FALSE(d.hasEventListener("x"));
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(calls, 0);
}

TEST(EventDispatch, ListenerAddedMidDispatchWaitsForNextDispatch) {
    EventDispatcher d;
    int late = 0;
    d.addEventListener("x", [&](Event&) { d.addEventListener("x", [&](Event&) { ++late; }); });
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(late, 0);
    d.dispatchEvent(e);
    EXPECT_EQ(late, 1);
}

TEST(EventDispatch, DispatcherDestroyedMidDispatchStops) {
    auto d = std::make_unique<EventDispatcher>();
    int after = 0;
    d->addEventListener("x", [&](Event&) { d.reset(); });
    d->addEventListener("x", [&](Event&) { ++after; });
    Event e("x");
    d->dispatchEvent(e);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(after, 0);
}

TEST(EventDispatch, IdentityIsOwnerSlotAndCapture) {
    EventDispatcher d;
    Owner o;
    int calls = 0;
    auto fn = [&](Event&) { ++calls; };
    auto id1 = d.addEventListener("x", fn, {.owner = &o});
    auto id2 = d.addEventListener("x", fn, {.owner = &o});
    EXPECT_EQ(id1, id2);
    d.addEventListener("x", fn, {.owner = &o, .slot = 1});
    d.addEventListener("x", fn);  // anonymous: each add is its own
    d.addEventListener("x", fn);
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(calls, 4);

    calls = 0;
    d.removeEventListener("x", &o, 1);
    d.removeEventListener("x", &o, 0, true);  // not registered with capture: nothing
    d.dispatchEvent(e);
    EXPECT_EQ(calls, 3);

    calls = 0;
    d.removeListenersOf(&o);
    d.dispatchEvent(e);
    EXPECT_EQ(calls, 2);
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
    EXPECT_EQ(order, "bdace");
    order.clear();
    d.removeEventListener("y", c);  // wrong type: nothing
    d.removeEventListener("x", c);
    d.dispatchEvent(e);
    EXPECT_EQ(order, "bdae");
}

TEST(EventDispatch, PreventDefaultOnlyWhenCancelable) {
    EventDispatcher d;
    d.addEventListener("x", [](Event& e) { e.preventDefault(); });
    Event plain("x");
    EXPECT_TRUE(d.dispatchEvent(plain));
    EXPECT_FALSE(plain.isDefaultPrevented());
    Event cancelable("x", false, true);
    EXPECT_FALSE(d.dispatchEvent(cancelable));
    EXPECT_TRUE(cancelable.isDefaultPrevented());
}

// Phases over a display chain root > mid > leaf.
class Phases : public ::testing::Test, public rt::Tracked {
  protected:
    rt::Runtime runtime{1024, 768};
    std::shared_ptr<rt::Sprite> root = rt::makeNamed<rt::Sprite>("root");
    std::shared_ptr<rt::Sprite> mid = rt::makeNamed<rt::Sprite>("mid");
    std::shared_ptr<rt::Sprite> leaf = rt::makeNamed<rt::Sprite>("leaf");
    std::vector<std::string> log;

    void SetUp() override {
        root->addChild(mid);
        mid->addChild(leaf);
        for (auto* o : {root.get(), mid.get(), leaf.get()}) {
            for (bool capture : {true, false}) {
                o->addEventListener("x",
                                    [this, o, capture](Event& e) {
                                        auto* ct = static_cast<rt::DisplayObject*>(e.currentTarget());
                                        EXPECT_EQ(ct, o);
                                        EXPECT_EQ(e.target(), leaf.get());
                                        const char* ph = e.eventPhase() == EventPhase::Capturing  ? "c"
                                                         : e.eventPhase() == EventPhase::AtTarget ? "t"
                                                                                                  : "b";
                                        log.push_back(o->name() + ":" + ph + (capture ? "C" : ""));
                                    },
                                    {.owner = this, .slot = capture ? 1 : 0, .useCapture = capture});
            }
        }
    }
};

struct PhaseOwner : rt::Tracked {};

TEST_F(Phases, CaptureTargetBubble) {
    Event e("x", true);
    leaf->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"root:cC", "mid:cC", "leaf:t", "mid:b", "root:b"}));
    EXPECT_EQ(e.eventPhase(), EventPhase::None);
}

TEST_F(Phases, NonBubblingEventHasCaptureAndTargetOnly) {
    Event e("x", false);
    leaf->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"root:cC", "mid:cC", "leaf:t"}));
}

TEST_F(Phases, StopPropagationFinishesTheCurrentNodeOnly) {
    PhaseOwner o;
    mid->addEventListener("x", [](Event& e) { e.stopPropagation(); }, {.owner = &o, .useCapture = true});
    mid->addEventListener("x", [&](Event&) { log.push_back("mid:cC2"); },
                          {.owner = &o, .slot = 1, .useCapture = true});
    Event e("x", true);
    leaf->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"root:cC", "mid:cC", "mid:cC2"}));
}

TEST_F(Phases, StopImmediatePropagationSkipsTheRestOfTheNode) {
    PhaseOwner o;
    leaf->addEventListener("x", [](Event& e) { e.stopImmediatePropagation(); }, {.owner = &o, .priority = 1});
    Event e("x", true);
    leaf->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"root:cC", "mid:cC"}));
}

TEST_F(Phases, StopDuringBubbleLeavesUpperAncestors) {
    PhaseOwner o;
    mid->addEventListener("x", [](Event& e) { e.stopPropagation(); }, {.owner = &o, .priority = -1});
    Event e("x", true);
    leaf->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"root:cC", "mid:cC", "leaf:t", "mid:b"}));
}

TEST_F(Phases, AncestorDestroyedDuringDispatchIsSkipped) {
    // The target holds itself; the chain above goes away in the target's listener.
    PhaseOwner o;
    leaf->addEventListener("x",
                           [&](Event&) {
                               root->removeChild(mid);
                               mid.reset();
                           },
                           {.owner = &o});
    Event e("x", true);
    leaf->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"root:cC", "mid:cC", "leaf:t", "root:b"}));
}

TEST(EventBroadcast, EnterFrameListenersRegisterWithTheRuntime) {
    rt::Runtime runtime(1024, 768);
    auto s = rt::make<rt::Sprite>();  // off the display: still receives frames
    int frames = 0;
    Owner o;
    s->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; }, {.owner = &o});
    s->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; }, {.owner = &o, .slot = 1});
    runtime.stepFrame();
    EXPECT_EQ(frames, 2);
    s->removeEventListener(Event::ENTER_FRAME, &o, 0);
    runtime.stepFrame();
    EXPECT_EQ(frames, 3);
    s->removeListenersOf(&o);
    runtime.stepFrame();
    EXPECT_EQ(frames, 3);
    s->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; });
    s.reset();  // destroyed while registered
    runtime.stepFrame();
    EXPECT_EQ(frames, 3);
}

}  // namespace
