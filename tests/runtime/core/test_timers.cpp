// Timers, posted calls, the virtual clock and the frame schedule.
#include <cmath>

#include "runtime/core/clip_fixture.h"

namespace rt_test {
namespace {

using TimersTest = RuntimeTest;

TEST_F(TimersTest, FireInDueOrderAndEqualTimesInCreationOrder) {
    // At rate 0 no frames are scheduled, so the timers alone decide what runs during advance().
    stage.setFrameRate(0);
    struct Case {
        double ms;
        const char* tag;
    };
    const Case cases[] = {{30, "c"}, {10, "a1"}, {20, "b"}, {10, "a2"}, {0, "z"}, {10, "a3"}};
    for (const Case& c : cases)
        runtime.setTimeout(c.ms, [this, c] {
            // Records the virtual time at the moment of the call, which shows that the clock
            // stands at each timer's due time and has not yet jumped to the end of the advance.
            log.push_back(std::string(c.tag) + "@" + std::to_string(int(runtime.now())));
        });
    // Of the six timers only the one due at 0 falls within the first 9 ms; the three due at 10
    // need the next advance.
    runtime.advance(9);
    EXPECT_EQ(log, (Log{"z@0"}));
    runtime.advance(100);
    EXPECT_EQ(log, (Log{"z@0", "a1@10", "a2@10", "a3@10", "b@20", "c@30"}));
    // The clock ends at the time asked for, 9 + 100, and not at the last timer's 30.
    EXPECT_DOUBLE_EQ(runtime.now(), 109);
}

TEST_F(TimersTest, ClearTimeoutCancelsAlsoFromAnotherTimer) {
    stage.setFrameRate(0);
    // Captured by reference because the id is not known until the second timer is set. Both timers
    // are due at 5 and "first" was created first, so it cancels a timer that is already due in the
    // same turn.
    rt::TimerId later = 0;
    runtime.setTimeout(5, [&] {
        log.push_back("first");
        runtime.clearTimeout(later);
    });
    later = runtime.setTimeout(5, [&] { log.push_back("later"); });
    rt::TimerId dropped = runtime.setTimeout(1, [&] { log.push_back("dropped"); });
    runtime.clearTimeout(dropped);
    runtime.clearTimeout(dropped);  // twice, and unknown ids: nothing
    runtime.clearTimeout(12345);
    runtime.advance(10);
    EXPECT_EQ(log, (Log{"first"}));
}

// At 10 the callback "a" adds a timer that is due at once and a posted call. "c" was created
// earlier for the same time and goes first, then "b" still at 10, and the posted call after the
// due timers.
TEST_F(TimersTest, ZeroDelayTimerFromCallbackRunsAfterItNeverInside) {
    stage.setFrameRate(0);
    runtime.setTimeout(10, [&] {
        log.push_back("a begin");
        runtime.setTimeout(0, [&] { log.push_back("b@" + std::to_string(int(runtime.now()))); });
        runtime.post([&] { log.push_back("posted"); });
        runtime.runDue();  // a nested turn does nothing
        log.push_back("a end");
    });
    runtime.setTimeout(10, [&] { log.push_back("c"); });
    runtime.advance(10);
    EXPECT_EQ(log, (Log{"a begin", "a end", "c", "b@10", "posted"}));
}

TEST_F(TimersTest, EndlessZeroDelayChainStillLetsTheClockMove) {
    stage.setFrameRate(0);
    int runs = 0;
    // The callable sets itself up again through a reference to its own variable, so the variable
    // has to live until advance() has returned.
    std::function<void()> again = [&] {
        ++runs;
        runtime.setTimeout(0, again);
    };
    runtime.setTimeout(0, again);
    int posts = 0;
    std::function<void()> repost = [&] {
        ++posts;
        runtime.post(repost);
    };
    runtime.post(repost);
    // If each link stayed at zero delay, the clock would never get past the current millisecond
    // and this call would not return. The bounds below are loose on purpose: several links may run
    // at one time, but not an unlimited number.
    runtime.advance(5);  // returns: from some depth on, each link waits a millisecond
    EXPECT_DOUBLE_EQ(runtime.now(), 5);
    EXPECT_GT(runs, 5);
    EXPECT_LT(runs, 100);
    EXPECT_GT(posts, 5);
    EXPECT_LT(posts, 100);
}

TEST_F(TimersTest, PostedCallsNeverRunInsideTheCaller) {
    bool ran = false;
    runtime.post([&] { ran = true; });
    EXPECT_FALSE(ran);
    // Advancing by 0 moves no time but still gives posted calls their turn.
    runtime.advance(0);
    EXPECT_TRUE(ran);

    // Posted during a frame script: after the frame's phases, before the next frame.
    auto clip = makeClip(timeline(3), nullptr, "", [&](rt::MovieClip& c) {
        // The clip starts on frame 1, so the first of the two frames enters frame 2 and runs this
        // script. "posted" has to wait for that frame's render, and comes before the script on
        // frame 3.
        c.addFrameScript(2, [&] {
            log.push_back("script");
            runtime.post([&] { log.push_back("posted"); });
            log.push_back("script end");
        });
        c.addFrameScript(3, [&] { log.push_back("next frame"); });
    });
    runtime.setRenderHook([&] { log.push_back("render"); });
    runtime.runFrames(2);
    EXPECT_EQ(log, (Log{"script", "script end", "render", "posted", "next frame", "render"}));
}

TEST_F(TimersTest, TimeoutIsCancelledWhenDestroyedOrRestarted) {
    stage.setFrameRate(0);
    {
        // Destroyed at the end of the block while still pending. The clock passes its due time of
        // 10 below without "destroyed" showing up.
        rt::Timeout t(10, [&] { log.push_back("destroyed"); });
        EXPECT_TRUE(t.pending());
    }
    rt::Timeout t(10, [&] { log.push_back("first"); });
    // Starting again replaces the pending call. At 15 the old due time has passed and nothing has
    // fired; at 25 only the call due at 20 has.
    t.start(20, [&] { log.push_back("second"); });
    runtime.advance(15);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(t.pending());
    runtime.advance(10);
    EXPECT_EQ(log, (Log{"second"}));
    EXPECT_FALSE(t.pending());
    t.cancel();  // after firing: nothing
}

TEST_F(TimersTest, TimeoutMayDestroyItsOwnerFromTheCallback) {
    stage.setFrameRate(0);
    auto owned = std::make_unique<rt::Timeout>();
    owned->start(5, [&] {
        // The callback destroys the Timeout that is running it and then still uses its captures.
        // The callable must therefore stay alive until it returns, even though its Timeout is
        // already gone.
        owned.reset();
        log.push_back("fired");
    });
    runtime.advance(5);
    EXPECT_EQ(log, (Log{"fired"}));
    EXPECT_EQ(owned, nullptr);
}

TEST_F(TimersTest, TimersRunBetweenFramesInTimeOrder) {
    // Frames at 33.3, 66.7, 100; a timer due exactly at a frame's time runs before that frame.
    stage.setFrameRate(30);
    runtime.setRenderHook([&] { log.push_back("frame" + std::to_string(runtime.frameCount())); });
    // Falls between the frames at 33.3 and 66.7, so it is logged between "frame1" and "frame2".
    runtime.setTimeout(50, [&] { log.push_back("t50"); });
    runtime.setTimeout(100, [&] { log.push_back("t100"); });
    runtime.advance(100);
    EXPECT_EQ(log, (Log{"frame1", "t50", "frame2", "t100", "frame3"}));
}

TEST_F(TimersTest, FrameIntervalFollowsTheStageRate) {
    struct Case {
        double fps;
        double ms;
        std::uint64_t frames;
    };
    // The rate gives the interval: 24 fps is 41.7 ms, so 500 ms hold 12 frames. At 10 fps the
    // first frame is due at 100, so 99 ms hold none, and rate 0 never makes one due.
    const Case cases[] = {{30, 1000, 30}, {60, 1000, 60}, {24, 500, 12}, {10, 99, 0}, {0, 5000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        stage.setFrameRate(c.fps);
        auto before = runtime.frameCount();
        runtime.advance(c.ms);
        // Back on a frame boundary for the next case.
        stage.setFrameRate(0);
        runtime.advance(0);
        EXPECT_EQ(runtime.frameCount() - before, c.frames);
    }
}

TEST_F(TimersTest, SmallStepsKeepTheScheduleWithoutDrift) {
    // Frames must be counted from their exact due times. If each interval began at the whole
    // millisecond where the last frame was noticed, 33.3 would become 34 and 3000 ms would give 88
    // frames, not 90.
    for (int i = 0; i < 3000; ++i) runtime.advance(1);
    EXPECT_EQ(runtime.frameCount(), 90u);
    EXPECT_DOUBLE_EQ(runtime.now(), 3000);
}

TEST_F(TimersTest, RateChangeCountsFromTheLastFrame) {
    runtime.runFrames(1);  // at 33.3
    // The new interval counts from the last frame, not from the moment of the change: 33.3 + 100.
    stage.setFrameRate(10);
    runtime.runFrames(1);
    EXPECT_NEAR(runtime.now(), 1000.0 / 30 + 100, 1e-9);
    stage.setFrameRate(0);
    // A full second without frames must not be made up for later. When the rate returns, the next
    // frame comes one interval of 1000 / 20 = 50 ms after that point.
    runtime.advance(1000);
    stage.setFrameRate(20);
    double resumed = runtime.now();
    runtime.runFrames(1);  // one full interval after frames came back
    EXPECT_NEAR(runtime.now() - resumed, 50, 1e-9);
}

TEST_F(TimersTest, RateZeroStopsFramesButNotTimersOrPostedCalls) {
    auto clip = makeClip(timeline(5));
    stage.setFrameRate(0);
    runtime.setTimeout(500, [&] {
        log.push_back("timer");
        runtime.post([&] { log.push_back("posted"); });
    });
    runtime.advance(1000);
    EXPECT_EQ(log, (Log{"timer", "posted"}));
    EXPECT_EQ(runtime.frameCount(), 0u);
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_EQ(stage.frameRate(), 0);

    // With rate 0 runFrames() still moves the clock, here by 100 ms, the length of three frames at
    // 30 fps: 1000 + 100 = 1100.
    runtime.runFrames(3);  // only the clock moves
    EXPECT_EQ(runtime.frameCount(), 0u);
    EXPECT_NEAR(runtime.now(), 1100, 1e-9);
}

TEST_F(TimersTest, RunFramesRunsExactlyThatManyFrames) {
    std::uint64_t fired = 0;
    // One timer every 7 ms from 5 on. Four frames end at 133.3, so the last to fire is at 131 and
    // (131 - 5) / 7 + 1 = 19 have run; the next, at 138, must not.
    for (int ms = 5; ms < 400; ms += 7) runtime.setTimeout(ms, [&] { ++fired; });
    runtime.runFrames(4);
    EXPECT_EQ(runtime.frameCount(), 4u);
    EXPECT_NEAR(runtime.now(), 4000.0 / 30, 1e-9);
    EXPECT_EQ(fired, 19u);  // 5, 12, ..., 131
}

// A stepped frame is outside the schedule: it counts as a frame but takes no virtual time.
TEST_F(TimersTest, StepFrameLeavesTheClockAlone) {
    runtime.stepFrame();
    runtime.stepFrame();
    EXPECT_EQ(runtime.frameCount(), 2u);
    EXPECT_EQ(runtime.now(), 0);
}

TEST_F(TimersTest, PumpReportsTheWaitUntilTheNextDueWork) {
    // Nothing is due yet, so the wait is the time to the first frame. pump() does not move the
    // virtual clock, which is why the timer set next is reported as a full 5 ms away.
    EXPECT_NEAR(runtime.pump(), 1000.0 / 30, 1e-9);
    runtime.setTimeout(5, [] {});
    EXPECT_NEAR(runtime.pump(), 5, 1e-9);
    stage.setFrameRate(0);
    // Runs the timer due at 5. With frames off there is then no next work to measure a wait to.
    runtime.advance(10);
    EXPECT_GT(runtime.pump(), 0);  // nothing due: a finite idle wait
    EXPECT_TRUE(std::isfinite(runtime.pump()));
}

// The test never advances this clock, so the time that passes is not known and only lower bounds
// are checked. A zero-delay timer and a posted call must both run in a single pump().
TEST(WallClockRuntime, PumpRunsWhatIsDueNow) {
    rt::Runtime r(100, 100, false);
    bool ran = false, posted = false;
    r.setTimeout(0, [&] { ran = true; });
    r.post([&] { posted = true; });
    double wait = r.pump();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(posted);
    EXPECT_GE(wait, 0);
    EXPECT_GE(r.now(), 0);
}

}  // namespace
}  // namespace rt_test
