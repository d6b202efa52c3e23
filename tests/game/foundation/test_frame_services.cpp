// Next-frame queue, frame ticker, clip registry, step sequences, asset hand-over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation_fixture.h"
#include "game/control/ExternalClipController.h"
#include "game/control/FrameController.h"
#include "game/control/FrameTicker.h"
#include "game/control/MovieClipController.h"
#include "game/utils/FunctionSequence.h"
#include "runtime/core/movie_clip.h"

namespace tovina::testing {
namespace {

// Drives the per-frame services one step at a time and compares what has run after each step.
// Callbacks append names to local vectors or raise counters; world.runtime.stepFrame() lets queued
// calls and ticker objects run, while the sequence tests move the virtual clock with
// world.runtime.advance(). The queue and the ticker are shared instances that need the stage
// first, through init() or setStage(), and work handed to them earlier waits until then. Much of
// the checking concerns owners and objects that end while a frame is being worked through.
class FrameServicesTest : public FoundationTest {
  protected:
    rt::Stage& stage() { return world.runtime.stage(); }
};

TEST_F(FrameServicesTest, QueuedCallsRunInOrderAtTheNextFrameAndNestedOnesAFrameLater) {
    auto& fc = FrameController::getInstance();
    fc.init(stage());
    std::vector<std::string> calls;
    fc.addNextFrameFunction([&] { calls.push_back("a"); });
    fc.addNextFrameFunction([&] {
        calls.push_back("b");
        // Queued while the queue is being run, so it belongs to the next frame: the first step
        // gives a, b, c and the second adds nested. A call that queues itself again therefore runs
        // once a frame instead of looping inside one.
        fc.addNextFrameFunction([&] { calls.push_back("nested"); });
    });
    fc.addNextFrameFunction([&] { calls.push_back("c"); });
    EXPECT_TRUE(calls.empty());
    world.runtime.stepFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
    world.runtime.stepFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "nested"}));
    world.runtime.stepFrame();
    EXPECT_EQ(calls.size(), 4u);
    // An empty queue takes its listener off the stage, so this also shows that the third step had
    // nothing left to run.
    EXPECT_FALSE(stage().hasEventListener(rt::Event::EXIT_FRAME));
}

TEST_F(FrameServicesTest, QueuedArgumentsArriveInOrder) {
    auto& fc = FrameController::getInstance();
    fc.init(stage());
    std::string got;
    // The arguments are kept with the callable until the frame comes. 1, "x" and 3.0 give "1" +
    // "x" + "3"; the int cast is needed because std::to_string(3.0) would give 3.000000.
    fc.addNextFrameFunction(
        [&](int a, const std::string& b, double c) { got = std::to_string(a) + b + std::to_string(int(c)); },
        1, std::string("x"), 3.0);
    world.runtime.stepFrame();
    EXPECT_EQ(got, "1x3");
}

TEST_F(FrameServicesTest, CallsQueuedBeforeInitRunOnceTheStageIsGiven) {
    auto& fc = FrameController::getInstance();
    int n = 0;
    fc.addNextFrameFunction([&] { ++n; });
    // This frame passes while the queue has no stage. The call must neither run nor be lost, so
    // that init() and one more step bring n to exactly 1.
    world.runtime.stepFrame();
    EXPECT_EQ(n, 0);
    fc.init(stage());
    world.runtime.stepFrame();
    EXPECT_EQ(n, 1);
}

TEST_F(FrameServicesTest, TheQueueRunsAfterTheFrameScripts) {
    auto& fc = FrameController::getInstance();
    fc.init(stage());
    std::vector<std::string> order;
    auto timeline = std::make_shared<rt::Timeline>();
    timeline->totalFrames = 2;
    auto clip = rt::make<rt::MovieClip>(timeline);
    // One step takes the clip from frame 1 to frame 2, where this script runs. The queue works on
    // EXIT_FRAME, which comes after the frame scripts, so the script is logged first although the
    // call was queued before the step.
    clip->addFrameScript(2, [&] { order.push_back("script"); });
    stage().addChild(clip);
    fc.addNextFrameFunction([&] { order.push_back("queued"); });
    world.runtime.stepFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"script", "queued"}));
}

TEST_F(FrameServicesTest, AnUnrelatedExitFrameListenerDoesNotHoldTheQueueBack) {
    auto& fc = FrameController::getInstance();
    fc.init(stage());
    int other = 0, queued = 0;
    // Stays on the stage through both frames, so the stage reports an EXIT_FRAME listener even
    // while the queue has none of its own. A queue that took that answer for itself would not
    // attach, and queued would stay 0.
    auto unrelated = stage().listen(rt::Event::EXIT_FRAME, [&](rt::Event&) { ++other; });
    fc.addNextFrameFunction([&] { ++queued; });
    world.runtime.stepFrame();
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(other, 1);
    fc.addNextFrameFunction([&] { ++queued; });
    world.runtime.stepFrame();
    EXPECT_EQ(queued, 2);
    EXPECT_EQ(other, 2);
}

TEST_F(FrameServicesTest, CallsQueuedForAnOwnerEndWithItsSetOrItsCancel) {
    auto& fc = FrameController::getInstance();
    fc.init(stage());
    std::vector<std::string> calls;
    // Four owners whose calls end differently: kept is left alone, cleared is emptied, cancelled
    // loses its queued calls, and the one behind gone is destroyed. Three of the four calls go,
    // which takes queued() from 4 to 1.
    rt::Subscriptions kept, cleared, cancelled;
    auto gone = std::make_unique<rt::Subscriptions>();
    int busCalls = 0;
    rt::EventDispatcher bus;
    // An ordinary listener in the same set as a queued call. It tells cancel() from clear(): the
    // later dispatch of x must still reach it and bring busCalls to 1.
    cancelled.add(bus.listen("x", [&](rt::Event&) { ++busCalls; }));
    fc.nextFrame(kept, [&] { calls.push_back("kept"); });
    fc.nextFrame(cleared, [&] { calls.push_back("cleared"); });
    fc.nextFrame(cancelled, [&] { calls.push_back("cancelled"); });
    fc.nextFrame(*gone, [&] { calls.push_back("gone"); });
    EXPECT_EQ(fc.queued(), 4u);
    cleared.clear();
    FrameController::cancel(cancelled);
    gone.reset();
    EXPECT_EQ(fc.queued(), 1u);
    // Calls queued after a clear or cancel run again.
    fc.nextFrame(cleared, [&] { calls.push_back("cleared later"); });
    world.runtime.stepFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"kept", "cleared later"}));
    rt::Event e("x");
    bus.dispatchEvent(e);
    EXPECT_EQ(busCalls, 1) << "cancel leaves the owner's listeners";
    EXPECT_EQ(fc.queued(), 0u);
    EXPECT_FALSE(stage().hasEventListener(rt::Event::EXIT_FRAME));
}

TEST_F(FrameServicesTest, AnOwnerClearedByAnEarlierCallOfTheSameFrameLosesItsLaterOnes) {
    auto& fc = FrameController::getInstance();
    fc.init(stage());
    std::vector<std::string> calls;
    rt::Subscriptions owner;
    fc.addNextFrameFunction([&] {
        calls.push_back("dispose");
        owner.clear();
    });
    // Queued behind the call that clears its owner, for the same frame. The frame is already being
    // worked through when owner.clear() runs, so an owned call has to be checked right before its
    // turn; a check made once at the start of the frame would let late run for a disposed owner.
    fc.nextFrame(owner, [&] { calls.push_back("late"); });
    world.runtime.stepFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"dispose"}));
}

// Ticker object that logs its tag and then runs an optional hook. Logging comes first, so the call
// is on record even if the hook removes or destroys something. The log is held by reference and
// must outlive the object, which is why the tests declare the vector first.
struct Updatable : IFrameUpdatable {
    Updatable(std::string tag, std::vector<std::string>& into) : name(std::move(tag)), log(into) {}
    void frameUpdate() override {
        log.push_back(name);
        // Calling an empty std::function throws, and most of these objects have no hook.
        if (onUpdate) onUpdate();
    }
    std::string name;
    std::vector<std::string>& log;
    std::function<void()> onUpdate;
};

TEST_F(FrameServicesTest, TickerCallsTheLastRegisteredFirstAndEachOnce) {
    auto& ticker = FrameTicker::getInstance();
    ticker.setStage(stage());
    std::vector<std::string> log;
    Updatable a("a", log), b("b", log), never("never", log);
    ticker.addListener(&a);
    ticker.addListener(&b);
    // a is registered already and keeps its first place; a second entry would make the count 3 and
    // call it twice. The null pointer and the unregistered object change nothing either. The walk
    // goes from the newest entry to the oldest, hence b before a.
    ticker.addListener(&a);
    ticker.addListener(nullptr);
    ticker.removeListener(&never);
    EXPECT_EQ(ticker.listenersCount(), 2);
    world.runtime.stepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
}

// The stage listener follows the list: the first object in attaches it, the last one out detaches
// it, and a later add has to attach it again, which the final step proves by calling a.
TEST_F(FrameServicesTest, TickerListensToTheStageOnlyWhileItHasListeners) {
    auto& ticker = FrameTicker::getInstance();
    ticker.setStage(stage());
    std::vector<std::string> log;
    Updatable a("a", log);
    EXPECT_FALSE(stage().hasEventListener(rt::Event::ENTER_FRAME));
    ticker.addListener(&a);
    EXPECT_TRUE(stage().hasEventListener(rt::Event::ENTER_FRAME));
    ticker.removeListener(&a);
    EXPECT_FALSE(stage().hasEventListener(rt::Event::ENTER_FRAME));
    EXPECT_EQ(ticker.listenersCount(), 0);
    ticker.addListener(&a);
    EXPECT_TRUE(ticker.hasListener());
    world.runtime.stepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(FrameServicesTest, ListenersAddedBeforeTheStageStartOnceItIsGiven) {
    auto& ticker = FrameTicker::getInstance();
    std::vector<std::string> log;
    Updatable a("a", log);
    ticker.addListener(&a);
    // No stage is known yet, so a is registered but gets no frame. setStage() must then attach for
    // objects that are already waiting, not just for later ones.
    world.runtime.stepFrame();
    EXPECT_TRUE(log.empty());
    ticker.setStage(stage());
    world.runtime.stepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(FrameServicesTest, SelfRemovalLeavesTheOthersOfThatFrame) {
    auto& ticker = FrameTicker::getInstance();
    ticker.setStage(stage());
    std::vector<std::string> log;
    Updatable a("a", log), b("b", log), c("c", log);
    // Changes the list while the ticker is at b. The first frame runs c, b, a, so a must not be
    // skipped when b's entry goes; the second runs c, a, which makes five entries in the log.
    b.onUpdate = [&] { ticker.removeListener(&b); };
    ticker.addListener(&a);
    ticker.addListener(&b);
    ticker.addListener(&c);
    world.runtime.stepFrame();
    world.runtime.stepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a", "c", "a"}));
}

TEST_F(FrameServicesTest, AListenerDestroyedDuringATickIsNotCalled) {
    auto& ticker = FrameTicker::getInstance();
    ticker.setStage(stage());
    std::vector<std::string> log;
    auto a = std::make_unique<Updatable>("a", log);
    Updatable b("b", log);
    ticker.addListener(a.get());
    ticker.addListener(&b);
    // b is the newest entry and runs first, so it destroys a before a's turn in the same frame.
    // The ticker must notice this without a removeListener() call, or it would call into freed
    // memory.
    b.onUpdate = [&] { a.reset(); };
    world.runtime.stepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
    EXPECT_EQ(ticker.listenersCount(), 1);
}

TEST_F(FrameServicesTest, TheTickerStopsTheStartOfFrameNoticeForOtherStageListeners) {
    auto& ticker = FrameTicker::getInstance();
    ticker.setStage(stage());
    std::vector<std::string> log;
    Updatable a("a", log);
    ticker.addListener(&a);
    bool other = false;
    // Added after the ticker has attached, so its turn comes later. The ticker ends the event
    // before it gets here: a is updated once and other stays false. Code that needs each frame has
    // to go through the ticker.
    stage().addEventListener(rt::Event::ENTER_FRAME, [&](rt::Event&) { other = true; });
    world.runtime.stepFrame();
    EXPECT_FALSE(other);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(FrameServicesTest, ATickerTokenRemovesItsObjectAndADestroyedOneIsNotCalledLaterInTheFrame) {
    auto& ticker = FrameTicker::getInstance();
    ticker.setStage(stage());
    std::vector<std::string> log;
    Updatable a("a", log), b("b", log);
    // listen() registers like addListener() but ties the entry to the returned token. This token
    // sits behind a pointer so that the hook below can end it in the middle of a tick.
    auto heldA = std::make_unique<rt::Subscription>(ticker.listen(&a));
    rt::Subscription heldB = ticker.listen(&b);
    EXPECT_EQ(ticker.listenersCount(), 2);
    b.onUpdate = [&] { heldA.reset(); };  // a's owner drops its token, a itself lives on
    world.runtime.stepFrame();
    // The object a is alive, yet it is not called: losing the registration counts at once, even
    // within a frame that has already started.
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
    EXPECT_EQ(ticker.listenersCount(), 1);
    heldB.reset();
    EXPECT_EQ(ticker.listenersCount(), 0);
    EXPECT_FALSE(ticker.hasListener());
    EXPECT_FALSE(stage().hasEventListener(rt::Event::ENTER_FRAME));
}

TEST_F(FrameServicesTest, AListenerThatDiesUnregisteredLeavesTheStageAtTheNextTick) {
    auto& ticker = FrameTicker::getInstance();
    ticker.setStage(stage());
    std::vector<std::string> log;
    auto a = std::make_unique<Updatable>("a", log);
    ticker.addListener(a.get());
    // a dies while still registered. The count leaves dead objects out straight away; the next
    // step then finds nobody to call, and after it hasListener() is false.
    a.reset();
    EXPECT_EQ(ticker.listenersCount(), 0);
    world.runtime.stepFrame();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(ticker.hasListener());
}

// Makes a five-frame clip that is already playing, so a test can see a stop without calling play()
// first. The tests hold the returned pointer for as long as they need the clip, since add() is
// handed a plain reference.
std::shared_ptr<rt::MovieClip> playingClip() {
    auto timeline = std::make_shared<rt::Timeline>();
    timeline->totalFrames = 5;
    return rt::make<rt::MovieClip>(timeline);
}

TEST_F(FrameServicesTest, ClipRegistryStopsAndPlaysTogether) {
    auto a = playingClip(), b = playingClip();
    MovieClipController::add(*a);
    MovieClipController::add(*b);
    EXPECT_EQ(MovieClipController::count(), 2);
    EXPECT_TRUE(a->isPlaying());
    // Acts on both clips and also sets the shared flag that playing() reports, so the flag and the
    // clips are checked side by side.
    MovieClipController::stop();
    EXPECT_FALSE(MovieClipController::playing());
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    MovieClipController::play();
    EXPECT_TRUE(MovieClipController::playing());
    EXPECT_TRUE(a->isPlaying() && b->isPlaying());
}

// What clean() does to the clips depends on the last call to the registry, not on each clip's own
// state. After play() it stops them as it lets them go; after stop() it leaves them as they are,
// so a clip restarted by hand keeps playing.
TEST_F(FrameServicesTest, CleanAfterPlayStopsEveryClipAfterStopLeavesThemAlone) {
    auto a = playingClip();
    MovieClipController::add(*a);
    MovieClipController::play();
    MovieClipController::clean();
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(MovieClipController::count(), 0);

    auto b = playingClip();
    MovieClipController::add(*b);
    MovieClipController::stop();
    b->play();  // played by hand after the registry stopped
    MovieClipController::clean();
    EXPECT_TRUE(b->isPlaying());
}

TEST_F(FrameServicesTest, StopAtAddStopsAClipAtOnceAndDeadClipsAreSkipped) {
    // This switch outweighs the registry's state: play() was called last, and still the clip is
    // stopped as it is added.
    MovieClipController::classState().stopAtAdd = true;
    MovieClipController::play();
    auto a = playingClip();
    MovieClipController::add(*a);
    EXPECT_FALSE(a->isPlaying());
    // Leaves the registry with an entry whose clip is gone. play(), stop() and clean() must each
    // pass over it; with no clip left to compare, reaching the end is the check.
    a.reset();
    MovieClipController::play();
    MovieClipController::stop();
    MovieClipController::clean();
    SUCCEED();
}

TEST_F(FrameServicesTest, SequenceTimingOnTheVirtualClock) {
    std::vector<std::pair<std::string, double>> at;
    FunctionSequence seq;
    // Delays are given in seconds, the clock counts milliseconds. The start delay comes before the
    // first step and a step's own delay is waited out after it: f at 500, g at 500 + 1000 = 1500,
    // done at 1500 + 500 = 2000.
    seq.startDelay = 0.5;
    seq.add([&] { at.push_back({"f", world.runtime.now()}); }, 1);
    seq.add([&] { at.push_back({"g", world.runtime.now()}); }, 0.5);
    seq.onComplete = [&] { at.push_back({"done", world.runtime.now()}); };
    seq.start();
    world.runtime.advance(2500);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0], (std::pair<std::string, double>{"f", 500}));
    EXPECT_EQ(at[1], (std::pair<std::string, double>{"g", 1500}));
    EXPECT_EQ(at[2], (std::pair<std::string, double>{"done", 2000}));
    EXPECT_EQ(seq.size(), 0u);  // disposed after completion
}

TEST_F(FrameServicesTest, SequenceDelaysAreWholeMilliseconds) {
    FunctionSequence seq;
    // Fractions of a millisecond are cut off, not rounded: 1.5 ms becomes 1 and 2999.9 ms becomes
    // 2999. A negative delay becomes 0, and a pause takes its own place in the list.
    seq.add([] {}, 0.0015);
    seq.addPause(2.9999);
    seq.add([] {}, -1);
    EXPECT_EQ(seq.delays(), (std::vector<int>{1, 2999, 0}));
}

TEST_F(FrameServicesTest, StartAfterTheFirstStepAndPauseEndTheChain) {
    int f = 0, g = 0;
    FunctionSequence seq;
    seq.add([&] { ++f; }, 1);
    seq.add([&] { ++g; }, 0);
    seq.start();
    seq.start();  // pending: ignored
    // Ten milliseconds are enough for f, while g is due 1000 ms after it. The pause falls into
    // that wait and ends it for good, so the 5000 ms that follow bring nothing.
    world.runtime.advance(10);
    EXPECT_EQ(f, 1);
    seq.start();  // the first step ran: nothing
    seq.pause();
    world.runtime.advance(5000);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(g, 0);
}

TEST_F(FrameServicesTest, SequenceWithoutStepsOrEndedInsideAStepIsSafe) {
    FunctionSequence empty;
    bool done = false;
    empty.onComplete = [&] { done = true; };
    // A chain without steps does not report completion, so code that waits for onComplete has to
    // add at least one step.
    empty.start();
    world.runtime.advance(100);
    EXPECT_FALSE(done);

    int after = 0;
    FunctionSequence disposed;
    // Ends the sequence from inside its own running step. Nothing of the step list may be used
    // once this returns, and the second step, due 100 ms later, must not come.
    disposed.add([&] { disposed.dispose(); }, 0.1);
    disposed.add([&] { ++after; }, 0.1);
    disposed.start();
    world.runtime.advance(1000);
    EXPECT_EQ(after, 0);

    auto owned = std::make_unique<FunctionSequence>();
    // Goes further than dispose(): the sequence object itself is destroyed while its step runs, so
    // its members may not be touched after the call.
    owned->add([&] { owned.reset(); }, 0.1);
    owned->add([&] { ++after; }, 0.1);
    owned->start();
    world.runtime.advance(1000);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(owned);
}

TEST_F(FrameServicesTest, ACompletedChainWithoutAutoDisposeKeepsItsSteps) {
    FunctionSequence seq;
    // Keeps the step in the list after completion, but the chain still counts as run: the second
    // start() does nothing and done stays 1.
    seq.autoDispose = false;
    int done = 0;
    seq.add([] {}, 0);
    seq.onComplete = [&] { ++done; };
    seq.start();
    world.runtime.advance(10);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(seq.size(), 1u);
    seq.start();
    world.runtime.advance(10);
    EXPECT_EQ(done, 1);
}

// Has no content to offer, because the test compares nothing but its address.
struct Assets : IScreenController {
    std::shared_ptr<rt::DisplayObjectContainer> getExternalContent(const std::string&) override {
        return nullptr;
    }
};

TEST_F(FrameServicesTest, AssetHandOverHoldsTheScreenController) {
    Assets assets;
    auto& hand = ExternalClipController::getInstance();
    EXPECT_EQ(hand.screenController(), nullptr);
    // The hand-over is given the address of a local object, so it cannot own it, and the pointer
    // is of no use once the test has ended.
    hand.setScreenController(&assets);
    EXPECT_EQ(ExternalClipController::getInstance().screenController(), &assets);
}

}  // namespace
}  // namespace tovina::testing
