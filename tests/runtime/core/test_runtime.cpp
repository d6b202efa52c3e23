// The frame loop: phase order, broadcasts, frame clients, the clip registry, the construction
// context.
#include "runtime/core/clip_fixture.h"

namespace rt_test {
namespace {

using FrameLoopTest = RuntimeTest;

// A frame client that logs its tag and then runs an optional action, which lets a test change the
// client list while clients are being called. It is registered by address, so tests take it out
// before it leaves scope.
struct LoggingClient : rt::FrameClient {
    Log& log;
    std::string tag;
    std::function<void()> also;
    LoggingClient(Log& l, std::string t) : log(l), tag(std::move(t)) {}
    void onFrame(double) override {
        log.push_back(tag);
        if (also) also();
    }
};

// A sprite on the stage that logs a broadcast type.
std::shared_ptr<rt::Sprite> listener(rt::Stage& stage, Log& log, const char* type, const std::string& tag,
                                     std::function<void(rt::Event&)> also = {}) {
    auto s = rt::makeNamed<rt::Sprite>(tag);
    stage.addChild(s);
    // The callback copies the tag and the action but holds the log by reference, so the log must
    // outlive the sprite. It does not capture the sprite, so no ownership cycle keeps the object
    // alive.
    s->addEventListener(type, [&log, tag, also](rt::Event& e) {
        log.push_back(tag);
        if (also) also(e);
    });
    return s;
}

TEST_F(FrameLoopTest, PhasesRunInOrderAndQueuedWorkLandsWhereItBelongs) {
    LoggingClient client(log, "client");
    runtime.addFrameClient(&client);
    // The clip is born on frame 1, so its frame-2 script becomes due during the single frame run
    // below, after the clients and before exitFrame.
    auto clip = makeClip(timeline(2), nullptr, "clip", [&](rt::MovieClip& c) {
        c.addFrameScript(2, [&] {
            log.push_back("script");
            // A zero delay does not run the callback on the spot. It waits for the end of the same
            // frame, behind the render hook and the posted work.
            runtime.setTimeout(0, [&] { log.push_back("timer from script"); });
        });
    });
    auto enter = listener(stage, log, rt::Event::ENTER_FRAME, "enterFrame", [&](rt::Event&) {
        // Advancing runs after this listener: the clip has not moved yet.
        log.push_back("at frame " + std::to_string(clip->currentFrame()));
        runtime.post([&] { log.push_back("posted in enterFrame"); });
    });
    auto exit = listener(stage, log, rt::Event::EXIT_FRAME, "exitFrame");
    runtime.setRenderHook([&] { log.push_back("render"); });

    runtime.runFrames(1);
    // The posted call was queued first, during enterFrame, yet appears after render: queued work
    // is drained once the frame's own phases are over, posts ahead of due timers.
    EXPECT_EQ(log, (Log{"enterFrame", "at frame 1", "client", "script", "exitFrame", "render",
                        "posted in enterFrame", "timer from script"}));
    runtime.removeFrameClient(&client);
}

TEST_F(FrameLoopTest, StoppingTheEnterFrameNoticeNeverStarvesTheClients) {
    LoggingClient client(log, "client");
    runtime.addFrameClient(&client);
    auto a =
        listener(stage, log, rt::Event::ENTER_FRAME, "a", [](rt::Event& e) { e.stopImmediatePropagation(); });
    auto b = listener(stage, log, rt::Event::ENTER_FRAME, "b");
    runtime.stepFrame();
    EXPECT_EQ(log, (Log{"a", "b", "client"}));  // each object gets its own notice
    runtime.removeFrameClient(&client);
}

TEST_F(FrameLoopTest, BroadcastTakesASnapshotAndSkipsObjectsGoneSinceItBegan) {
    std::shared_ptr<rt::Sprite> c, late;
    auto a = listener(stage, log, rt::Event::ENTER_FRAME, "a", [&](rt::Event&) {
        // The stage and the local pointer both own c, so it has to leave the stage and the pointer
        // must be cleared before the object is really destroyed.
        if (c) stage.removeChild(c);
        c.reset();  // destroyed during the broadcast, before its turn
        // Guarded so that one newcomer is made in the first frame; without the check each frame
        // would replace it with another.
        if (!late) late = listener(stage, log, rt::Event::ENTER_FRAME, "late");
    });
    auto b = listener(stage, log, rt::Event::ENTER_FRAME, "b");
    c = listener(stage, log, rt::Event::ENTER_FRAME, "c");
    auto d = listener(stage, log, rt::Event::ENTER_FRAME, "d");
    runtime.stepFrame();
    EXPECT_EQ(log, (Log{"a", "b", "d"}));  // late waits for the next frame
    log.clear();
    runtime.stepFrame();
    EXPECT_EQ(log, (Log{"a", "b", "d", "late"}));  // registration order
}

TEST_F(FrameLoopTest, ListenerRemovedDuringTheBroadcastIsNotCalled) {
    rt::ListenerId bId = 0;
    std::shared_ptr<rt::Sprite> b;
    // The callback reads b and bId by reference, since both are set further down. This listener is
    // registered first and so runs before b's in the same broadcast.
    auto a = listener(stage, log, rt::Event::ENTER_FRAME, "a",
                      [&](rt::Event&) { b->removeEventListener(rt::Event::ENTER_FRAME, bId); });
    b = rt::makeNamed<rt::Sprite>("b");
    bId = b->addEventListener(rt::Event::ENTER_FRAME, [&](rt::Event&) { log.push_back("b"); });
    runtime.stepFrame();
    // In the second frame the callback removes the same id again, so removing a listener that is
    // already gone must do nothing.
    runtime.stepFrame();
    EXPECT_EQ(log, (Log{"a", "a"}));
}

TEST_F(FrameLoopTest, FrameClientsAddedOrRemovedDuringPhaseOne) {
    LoggingClient a(log, "a"), b(log, "b"), c(log, "c");
    // Runs while a is being called in the first frame: b is still waiting for its turn and must be
    // dropped, and c is new and must wait. The log therefore holds just "a", and c joins in the
    // second frame.
    a.also = [&] {
        runtime.removeFrameClient(&b);
        runtime.addFrameClient(&c);
    };
    runtime.addFrameClient(&a);
    runtime.addFrameClient(&b);
    runtime.addFrameClient(&a);  // twice: once
    runtime.stepFrame();
    EXPECT_EQ(log, (Log{"a"}));
    // Clears the action so the second frame does not change the list again.
    a.also = nullptr;
    runtime.stepFrame();
    EXPECT_EQ(log, (Log{"a", "a", "c"}));
    runtime.removeFrameClient(&a);
    runtime.removeFrameClient(&c);
}

// Twelve objects listen for the start of the frame; the first ends eight of them during the
// broadcast and makes two of those listen again: the two wait for the next frame and come last.
// Ending and listening again outside a frame keeps the order as well.
TEST_F(FrameLoopTest, BroadcastOrderHoldsThroughManyEndsAndReturns) {
    std::vector<std::shared_ptr<rt::Sprite>> objects;
    std::vector<rt::Subscription> tokens(12);
    // Assigning a new subscription replaces the one in the slot, so an object that listens again
    // takes a new place at the end of the order, not its old one.
    auto listenAs = [&](std::size_t i) {
        tokens[i] = objects[i]->listen(rt::Event::ENTER_FRAME,
                                       [this, i](rt::Event&) { log.push_back(std::to_string(i)); });
    };
    for (std::size_t i = 0; i < 12; ++i) objects.push_back(rt::make<rt::Sprite>());
    bool once = true;
    tokens[0] = objects[0]->listen(rt::Event::ENTER_FRAME, [&](rt::Event&) {
        log.push_back("0");
        // The exchange returns the old value and stores false, so the changes below happen in the
        // first frame and later calls stop after logging.
        if (!std::exchange(once, false)) return;
        // Ends 2 to 9 while the broadcast has yet to reach them, which leaves 0, 1, 10 and 11 for
        // this frame. Listening again as 5 and then 3 fixes that order for the next one.
        for (std::size_t i = 2; i < 10; ++i) tokens[i].reset();
        listenAs(5);
        listenAs(3);
    });
    for (std::size_t i = 1; i < 12; ++i) listenAs(i);
    runtime.stepFrame();
    EXPECT_EQ(log, (Log{"0", "1", "10", "11"}));
    log.clear();
    runtime.stepFrame();
    EXPECT_EQ(log, (Log{"0", "1", "10", "11", "5", "3"}));
    log.clear();
    tokens[1].reset();
    tokens[10].reset();
    tokens[11].reset();
    // With 1, 10 and 11 ended, 0, 5 and 3 remain, and 1 returns behind them, giving 0, 5, 3, 1.
    listenAs(1);
    runtime.stepFrame();
    EXPECT_EQ(log, (Log{"0", "5", "3", "1"}));
}

TEST_F(FrameLoopTest, EveryLivePlayingClipAdvancesOnTheDisplayOrNot) {
    auto onStage = makeClip(timeline(4));
    stage.addChild(onStage);
    auto offStage = makeClip(timeline(4));
    auto stopped = makeClip(timeline(4));
    stopped->stop();
    auto inDetachedTree = rt::make<rt::Sprite>();
    // The detached sprite is the sole owner of this clip, so the tree must be kept until the clip
    // is read back through getChildAt.
    inDetachedTree->addChild(makeClip(timeline(4)));
    runtime.runFrames(2);
    // Two frames take a playing clip from 1 to 3, whether it is on the stage, on its own or in a
    // detached tree; the stopped one stays at 1.
    EXPECT_EQ(onStage->currentFrame(), 3);
    EXPECT_EQ(offStage->currentFrame(), 3);
    EXPECT_EQ(stopped->currentFrame(), 1);
    EXPECT_EQ(std::static_pointer_cast<rt::MovieClip>(inDetachedTree->getChildAt(0))->currentFrame(), 3);
    EXPECT_EQ(runtime.frameCount(), 2u);
}

TEST_F(FrameLoopTest, ClipsBornDuringAFrameWaitForTheNext) {
    std::shared_ptr<rt::MovieClip> fromEnterFrame, fromScript;
    std::vector<std::shared_ptr<rt::MovieClip>> doomed;
    for (int i = 0; i < 4; ++i) doomed.push_back(makeClip(timeline(5)));
    auto enter = listener(stage, log, rt::Event::ENTER_FRAME, "enter", [&](rt::Event&) {
        doomed.clear();  // the registry's slots empty out before the newcomer comes
        if (!fromEnterFrame) fromEnterFrame = makeClip(timeline(5));
    });
    // Enters frame 2 in the first step, so its script makes a clip in the middle of that frame. In
    // the second step it moves on to 3 and the script does not run again.
    auto parent = makeClip(timeline(5), nullptr, "", [&](rt::MovieClip& c) {
        c.addFrameScript(2, [&] { fromScript = makeClip(timeline(5)); });
    });
    runtime.stepFrame();
    // This clip was made before the advancing phase of the same frame, yet it must still be on
    // frame 1: being born early in a frame does not earn a move in it.
    EXPECT_EQ(fromEnterFrame->currentFrame(), 1);
    EXPECT_EQ(fromScript->currentFrame(), 1);
    runtime.stepFrame();
    EXPECT_EQ(fromEnterFrame->currentFrame(), 2);
    EXPECT_EQ(fromScript->currentFrame(), 2);
}

TEST_F(FrameLoopTest, ClipsDestroyedDuringTheLoopAreSkipped) {
    // b's frame-2 script is due in phase 3 when a's script (earlier) destroys it; c is destroyed in
    // phase 1 before it would advance.
    std::shared_ptr<rt::MovieClip> b, c;
    auto enter = listener(stage, log, rt::Event::ENTER_FRAME, "enter", [&](rt::Event&) { c.reset(); });
    auto a = makeClip(timeline(3), nullptr, "", [&](rt::MovieClip& m) {
        m.addFrameScript(2, [&] {
            log.push_back("a2");
            b.reset();
        });
    });
    // Made after a, so a's script comes first in the script phase. By then b has already entered
    // frame 2 and its own script is due, but b is gone and "b" must not be logged.
    b = makeClip(timeline(3), nullptr, "", [&](rt::MovieClip& m) { logFrames(m, log, "b", {2}); });
    c = makeClip(timeline(3), nullptr, "", [&](rt::MovieClip& m) { logFrames(m, log, "c", {2}); });
    runtime.runFrames(3);
    EXPECT_EQ(log, (Log{"enter", "a2", "enter", "enter"}));
    // Three frames take a three-frame clip from 1 to 2 to 3 and back to 1, which shows that a kept
    // playing after its script destroyed b.
    EXPECT_EQ(a->currentFrame(), 1);
}

TEST_F(FrameLoopTest, ScriptsOfAFrameRunOnlyIfNoGoToMovedTheClipSince) {
    // a's frame-2 script sends b (which also entered frame 2 this frame) to frame 3: b's frame-3
    // script runs at once, its frame-2 script never.
    std::shared_ptr<rt::MovieClip> b;
    // The script looks b up when it runs, so b may still be null here. Making a first also puts
    // its script ahead of b's.
    auto a = makeClip(timeline(5), nullptr, "",
                      [&](rt::MovieClip& m) { m.addFrameScript(2, [&] { b->gotoAndStop(3); }); });
    b = makeClip(timeline(5), nullptr, "", [&](rt::MovieClip& m) { logFrames(m, log, "b", {2, 3}); });
    runtime.stepFrame();
    EXPECT_EQ(log, (Log{"b3"}));
    EXPECT_EQ(b->currentFrame(), 3);
}

TEST_F(FrameLoopTest, StepFrameInsideAFrameDoesNothing) {
    auto clip = makeClip(timeline(5), nullptr, "", [&](rt::MovieClip& m) {
        m.addFrameScript(2, [&] {
            // Both calls come from a script inside a running frame and must be ignored. If the
            // nested step ran, the count would reach 2 and the clip would move past frame 2; if
            // advance ran, the clock would leave 0.
            runtime.stepFrame();
            runtime.advance(100);
        });
    });
    runtime.stepFrame();
    EXPECT_EQ(runtime.frameCount(), 1u);
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_EQ(runtime.now(), 0);
}

// ---- construction context ----

struct NamedProbe : rt::Sprite {
    // The initializer runs after the Sprite base is built but before the object is handed back, so
    // it records what name() gives during construction. A name assigned afterwards would leave it
    // empty.
    std::string nameInConstructor = name();
};

TEST_F(FrameLoopTest, NameIsKnownInsideTheConstructorAndTakenOnce) {
    auto a = rt::makeNamed<NamedProbe>("hero");
    EXPECT_EQ(a->nameInConstructor, "hero");
    EXPECT_EQ(a->name(), "hero");
    // Built without a name right after a named one: it must see an empty string, or "hero" has
    // leaked into the next construction.
    auto b = rt::make<NamedProbe>();
    EXPECT_EQ(b->nameInConstructor, "");
}

TEST_F(FrameLoopTest, PendingPartsAreTakenSeparately) {
    auto tl = timeline(3);
    rt::ConstructionContext ctx;
    ctx.name = "n";
    ctx.hasName = true;
    ctx.timeline = tl;
    ctx.factory = &factory;
    rt::setPendingConstruction(ctx);
    auto name = rt::takePendingName();
    EXPECT_EQ(name.name, "n");
    EXPECT_TRUE(name.hasName);
    // The first take used up the name part alone, so a second take reports no name while still
    // showing the timeline that waits for its own take.
    auto again = rt::takePendingName();
    EXPECT_FALSE(again.hasName);
    EXPECT_EQ(again.timeline, tl);  // the timeline part is still pending
    auto t = rt::takePendingTimeline();
    EXPECT_EQ(t.timeline, tl);
    EXPECT_EQ(t.factory, &factory);
    // Taking the timeline clears it too, so the next object built does not inherit it.
    EXPECT_EQ(rt::takePendingTimeline().timeline, nullptr);
}

TEST_F(FrameLoopTest, FinishConstructionRegistersAndRunsFrameOneOnce) {
    int births = 0;
    auto tl = timeline(3);
    // Built directly and not through a helper, so registration and the frame-1 script are left to
    // finishConstruction. That allows the script to be added first and still run at birth.
    auto clip = std::make_shared<rt::MovieClip>(tl);
    clip->addFrameScript(1, [&] { ++births; });
    runtime.stepFrame();
    EXPECT_EQ(clip->currentFrame(), 1);  // not registered yet: does not advance
    rt::finishConstruction(clip);
    // The repeated call and the direct birth-script call must have no effect: births stays at 1,
    // and the next step moves the clip by one frame, to 2, not by two.
    rt::finishConstruction(clip);
    clip->runBirthScript();
    EXPECT_EQ(births, 1);
    runtime.stepFrame();
    EXPECT_EQ(clip->currentFrame(), 2);
    // A null pointer and an object that is not a clip are both accepted.
    rt::finishConstruction(nullptr);
    rt::finishConstruction(rt::make<rt::Shape>());
}

// Uses no fixture, because the first check needs a moment when no runtime exists at all.
TEST(RuntimeLifetime, CurrentIsTheNewestAndClipsMayOutliveIt) {
    EXPECT_EQ(rt::Runtime::currentOrNull(), nullptr);
    std::shared_ptr<rt::MovieClip> survivor;
    {
        rt::Runtime first(100, 100);
        EXPECT_EQ(&rt::Runtime::current(), &first);
        // makeClip is given no runtime, so the clip joins the current one, which is first. The
        // outer pointer keeps it alive when first is destroyed at the end of the block.
        survivor = makeClip(timeline(4));
        first.stage().addChild(survivor);
        first.stepFrame();
        EXPECT_EQ(survivor->currentFrame(), 2);
    }
    EXPECT_EQ(rt::Runtime::currentOrNull(), nullptr);
    rt::Runtime second(100, 100);
    second.stepFrame();
    EXPECT_EQ(survivor->currentFrame(), 2);  // not in this runtime's registry
    // The stage went away with the first runtime, so the clip must report no stage and not keep a
    // pointer to the old one.
    EXPECT_EQ(survivor->stage(), nullptr);
    survivor.reset();  // no stale deregistration
    // Runs a frame after the clip's destruction, so a registry disturbed by that destruction would
    // show up here.
    second.stepFrame();
}

}  // namespace
}  // namespace rt_test
