// Timeline clips: when frame scripts run, the birth rule, timeline children.
#include <algorithm>
#include <random>

#include "runtime/core/clip_fixture.h"
#include "runtime/core/frame_builder.h"

namespace rt_test {
namespace {

using ClipTest = RuntimeTest;

// Joins the child names from the bottom of the stack to the top, so one string comparison checks
// both which children are present and their order.
std::string names(const rt::DisplayObjectContainer& c) {
    std::string out;
    for (auto& ch : c.children()) out += (out.empty() ? "" : ",") + ch->name();
    return out;
}

// ---- frame scripts ----

struct ScriptCase {
    const char* what;
    std::function<void(rt::MovieClip&, rt::Runtime&)> act;
    // Scripts expected from act alone; the frame-1 script that runs at creation is checked and
    // cleared beforehand.
    Log scripts;
    int frame;
    bool playing;
};

TEST_F(ClipTest, FrameScriptsRunWhenThePlayheadEntersTheirFrame) {
    const ScriptCase cases[] = {
        {"playing on", [](rt::MovieClip&, rt::Runtime& r) { r.runFrames(3); }, {"f2", "f3", "f4"}, 4, true},
        {"wrapping from the last frame runs frame 1",
         [](rt::MovieClip& c, rt::Runtime& r) {
             // Entering 5 logs f5, then two frames wrap to 1 and go on to 2.
             c.gotoAndPlay(5);
             r.runFrames(2);
         },
         {"f5", "f1", "f2"},
         2,
         true},
        {"go-to to the frame shown runs nothing",
         [](rt::MovieClip& c, rt::Runtime&) {
             // All three calls aim at frame 1, where the clip already stands, so no script runs.
             // The play state still follows each call, and the last one leaves the clip stopped.
             c.gotoAndStop(1);
             c.gotoAndPlay(1);
             c.gotoAndStop("start");
         },
         {},
         1,
         false},
        {"go-to beyond the last frame clamps; a script beyond it never runs",
         [](rt::MovieClip& c, rt::Runtime& r) {
             // 10 clamps to 5 and logs f5, while the script registered on frame 10 stays silent.
             // 99 clamps to 5 as well, which is the frame shown, so that call only starts playback
             // and the next frame wraps to f1.
             c.gotoAndStop(10);
             c.gotoAndPlay(99);
             r.runFrames(1);
         },
         {"f5", "f1"},
         1,
         true},
        {"go-to below frame 1 clamps",
         [](rt::MovieClip& c, rt::Runtime&) {
             c.gotoAndStop(3);
             c.gotoAndStop(-4);
         },
         {"f3", "f1"},
         1,
         false},
        {"go-to to an unknown label is a no-op",
         [](rt::MovieClip& c, rt::Runtime&) {
             // A go-to that finds no label leaves the play state alone too: the clip stopped on 2
             // is not set playing by gotoAndPlay.
             c.gotoAndStop(2);
             c.gotoAndPlay("nowhere");
             c.gotoAndStop("");
         },
         {"f2"},
         2,
         false},
        {"go-to to a label", [](rt::MovieClip& c, rt::Runtime&) { c.gotoAndStop("mid"); }, {"f3"}, 3, false},
        {"next and previous frame stop the clip",
         [](rt::MovieClip& c, rt::Runtime& r) {
             // Each step enters a new frame and runs its script: 2, 3, then back to 2. The two
             // runtime frames that follow log nothing because stepping has stopped the clip.
             c.nextFrame();
             c.nextFrame();
             c.prevFrame();
             r.runFrames(2);
         },
         {"f2", "f3", "f2"},
         2,
         false},
        {"next frame at the end and previous frame at the start only stop",
         [](rt::MovieClip& c, rt::Runtime&) {
             // Neither step wraps: nextFrame on 5 and prevFrame on 1 keep the frame, so f5 and f1
             // are each logged once, by the go-tos.
             c.gotoAndPlay(5);
             c.nextFrame();
             c.gotoAndPlay(1);
             c.prevFrame();
         },
         {"f5", "f1"},
         1,
         false},
        {"a stopped clip stays",
         [](rt::MovieClip& c, rt::Runtime& r) {
             c.stop();
             r.runFrames(3);
             // play() alone runs no script and does not move the playhead; the first advance comes
             // with the next runtime frame.
             c.play();
             r.runFrames(1);
         },
         {"f2"},
         2,
         true},
    };
    for (const ScriptCase& k : cases) {
        SCOPED_TRACE(k.what);
        // Timeline and clip are made anew for each case, so every act starts on frame 1 of a
        // playing clip.
        auto tl = timeline(5);
        tl->labels = {{"start", 1}, {"mid", 3}};
        Log scripts;
        auto clip = makeClip(tl, nullptr, "", [&](rt::MovieClip& c) {
            logFrames(c, scripts, "f", {1, 2, 3, 4, 5, 10});
        });
        ASSERT_EQ(scripts, (Log{"f1"}));  // birth
        scripts.clear();
        k.act(*clip, runtime);
        EXPECT_EQ(scripts, k.scripts);
        EXPECT_EQ(clip->currentFrame(), k.frame);
        EXPECT_EQ(clip->isPlaying(), k.playing);
    }
}

TEST_F(ClipTest, GoToInsideAScriptRunsTheTargetScriptNestedBeforeReturning) {
    // Declared first because the scripts capture it by reference. They sit on frames 2 and 4, so
    // they first run after makeClip has returned and filled it.
    std::shared_ptr<rt::MovieClip> clip;
    clip = makeClip(timeline(6), nullptr, "", [&](rt::MovieClip& c) {
        c.addFrameScript(2, [&] {
            log.push_back("2 begin");
            clip->gotoAndStop(4);
            log.push_back("2 end on " + std::to_string(clip->currentFrame()));
        });
        c.addFrameScript(4, [&] {
            log.push_back("4 begin");
            clip->gotoAndPlay(5);
            log.push_back("4 end");
        });
        logFrames(c, log, "f", {5, 6});
    });
    runtime.stepFrame();
    EXPECT_EQ(log, (Log{"2 begin", "4 begin", "f5", "4 end", "2 end on 5"}));
    // The inner gotoAndPlay(5) decides the final state. The outer gotoAndStop(4) has to apply its
    // stop before it runs the script of frame 4, or it would undo that play on return.
    EXPECT_TRUE(clip->isPlaying());
    runtime.stepFrame();
    EXPECT_EQ(log.back(), "f6");
}

TEST_F(ClipTest, ScriptMayReplaceItselfWhileRunning) {
    std::shared_ptr<rt::MovieClip> clip;
    clip = makeClip(timeline(3), nullptr, "", [&](rt::MovieClip& c) {
        // The tag is stored inside the closure, so reading it after the replacement shows that the
        // running function was not destroyed with its slot.
        c.addFrameScript(2, [&, tag = std::string("first")] {
            clip->addFrameScript(2, [&] { log.push_back("second"); });
            log.push_back(tag);  // the running closure is still intact
        });
    });
    // Four frames visit 2, 3, 1 and 2: the old script runs on the first visit to frame 2 and its
    // replacement on the second.
    runtime.runFrames(4);
    EXPECT_EQ(log, (Log{"first", "second"}));
    // A null function removes the script.
    clip->addFrameScript(2, nullptr);
    EXPECT_FALSE(clip->hasFrameScript(2));
}

TEST_F(ClipTest, LabelsAtAndBeforeThePlayhead) {
    auto tl = timeline(6);
    tl->labels = {{"a", 1}, {"b", 3}, {"c", 3}, {"d", 5}};
    auto clip = makeClip(tl);
    struct Case {
        int frame;
        const char* label;
        const char* frameLabel;
    };
    // The current label is that of the nearest labelled frame at or before the playhead, so frame
    // 4 still reads "b". The frame label is empty unless the label sits on the frame itself. Where
    // b and c share frame 3, the one listed first wins.
    const Case cases[] = {{1, "a", "a"}, {2, "a", ""},  {3, "b", "b"},
                          {4, "b", ""},  {5, "d", "d"}, {6, "d", ""}};
    for (const Case& c : cases) {
        clip->gotoAndStop(c.frame);
        EXPECT_EQ(clip->currentLabel(), c.label) << c.frame;
        EXPECT_EQ(clip->currentFrameLabel(), c.frameLabel) << c.frame;
    }
    EXPECT_EQ(clip->frameOfLabel("c"), 3);
    // Frames count from 1, so 0 can stand for an unknown label.
    EXPECT_EQ(clip->frameOfLabel("x"), 0);
    EXPECT_EQ(clip->currentLabels().size(), 4u);
    EXPECT_EQ(makeClip(timeline(2))->currentLabel(), "");
}

TEST_F(ClipTest, PlayingSingleFrameClipDoesNotReenterItsFrame) {
    int runs = 0;
    auto clip =
        makeClip(timeline(1), nullptr, "", [&](rt::MovieClip& c) { c.addFrameScript(1, [&] { ++runs; }); });
    // Wrapping from frame 1 to frame 1 is not an entry, so the single run is the one from
    // creation, although the clip keeps playing.
    runtime.runFrames(5);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(clip->isPlaying());
    auto empty = rt::make<rt::MovieClip>();  // no timeline at all: one empty frame
    EXPECT_EQ(empty->totalFrames(), 1);
    runtime.runFrames(1);
    EXPECT_EQ(empty->currentFrame(), 1);
}

// ---- birth ----

struct CountingClip : rt::MovieClip {
    int births = 0;
    // Starts as true so that a false afterwards proves the script ran and found no parent.
    bool parentAtBirth = true;
    CountingClip() {
        addFrameScript(1, [this] {
            ++births;
            parentAtBirth = parent() != nullptr;
        });
    }
};

TEST_F(ClipTest, CodeMadeClipRunsFrameOneOnceAtTheEndOfItsCreation) {
    auto clip = rt::make<CountingClip>();
    EXPECT_EQ(clip->births, 1);
    EXPECT_FALSE(clip->parentAtBirth);  // before the caller added it
    stage.addChild(clip);
    // None of these calls may run the script a second time: the clip is already on frame 1 and its
    // birth script is spent.
    clip->play();
    clip->gotoAndPlay(1);
    clip->runBirthScript();
    EXPECT_EQ(clip->births, 1);
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_TRUE(clip->isPlaying());
}

TEST_F(ClipTest, UnfinishedClipRunsNothingOfFrameOne) {
    auto tl = timeline(3);
    tl->frameActions = {{1, {rt::FrameAction::InputOff}}};
    rt::ConstructionContext ctx;
    ctx.timeline = tl;
    // The context waits for the next clip to be constructed, which is how the timeline reaches
    // CountingClip although its constructor takes no arguments.
    rt::setPendingConstruction(ctx);
    // make_shared constructs without finishing, unlike rt::make, so the state between the two
    // steps can be seen here.
    auto clip = std::make_shared<CountingClip>();
    EXPECT_EQ(clip->births, 0);
    EXPECT_TRUE(clip->mouseEnabled());
    // Finishing runs both halves of frame 1: the InputOff action from the timeline data and the
    // script added in the constructor.
    rt::finishConstruction(clip);
    EXPECT_EQ(clip->births, 1);
    EXPECT_FALSE(clip->mouseEnabled());
}

TEST_F(ClipTest, GoToFromTheConstructorOvertakesTheBirthScript) {
    struct Jumper : rt::MovieClip {
        Log& log;
        explicit Jumper(Log& l) : rt::MovieClip(rt_test::timeline(4)), log(l) {
            // Both scripts are attached before the jump. Only f3 is logged, because the playhead
            // has left frame 1 by the time the birth script would be due.
            logFrames(*this, log, "f", {1, 3});
            gotoAndStop(3);
        }
    };
    auto clip = rt::make<Jumper>(log);
    EXPECT_EQ(log, (Log{"f3"}));
    EXPECT_EQ(clip->currentFrame(), 3);
}

// ---- data-level frame actions ----

TEST_F(ClipTest, FrameActionsRunOnEntryBeforeTheScript) {
    auto tl = timeline(5);
    tl->frameActions = {{1, {rt::FrameAction::InputOff, rt::FrameAction::ChildrenInputOff}},
                        {3, {rt::FrameAction::Stop}},
                        {4, {rt::FrameAction::Play}}};
    auto clip = makeClip(tl, nullptr, "", [&](rt::MovieClip& c) {
        // Logs the play state as the script sees it; "stopped" proves that the Stop action of
        // frame 3 was applied first.
        c.addFrameScript(3, [&] { log.push_back(c.isPlaying() ? "playing" : "stopped"); });
    });
    EXPECT_FALSE(clip->mouseEnabled());
    EXPECT_FALSE(clip->mouseChildren());
    // Frames 2 and 3 are reached, then the Stop action holds the clip for the other two steps.
    runtime.runFrames(4);
    EXPECT_EQ(log, (Log{"stopped"}));
    EXPECT_EQ(clip->currentFrame(), 3);
    // The action of the frame entered is applied after the go-to has set its own state, so Play
    // wins over gotoAndStop.
    clip->gotoAndStop(4);  // Play on frame 4
    EXPECT_TRUE(clip->isPlaying());
    runtime.runFrames(1);
    EXPECT_EQ(clip->currentFrame(), 5);
}

// ---- timeline children ----

Log* g_log = nullptr;

// A clip that reports, in its frame-1 script, what it knows at its birth.
struct Kid : rt::MovieClip {
    bool sawStageNotice = false;
    // Tests set this on one instance to tell it from a fresh one, which starts at 0.
    int state = 0;
    Kid() {
        addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event&) { sawStageNotice = true; });
        addFrameScript(1, [this] {
            // The factory builds these clips without arguments, so the log reaches them through a
            // global. It is null outside ChildrenTest, and the script then reports nothing.
            if (!g_log) return;
            g_log->push_back("birth " + name() + " in " + (parent() ? parent()->name() : "-") +
                             " x=" + std::to_string(int(x())) + " stage=" + (stage() ? "1" : "0") +
                             " notice=" + (sawStageNotice ? "1" : "0"));
        });
    }
};

// Reports, in its frame-1 script, the children its parent has by then.
struct Peek : rt::MovieClip {
    Peek() {
        addFrameScript(1, [this] {
            if (g_log && parent()) g_log->push_back("peek sees " + names(*parent()));
        });
    }
};

struct ChildrenTest : ClipTest {
    ChildrenTest() {
        // Points at the fixture's own log, so the destructor has to clear it again, or clips of a
        // later test would write to a dead object.
        g_log = &log;
        factory.define<Kid>("Kid");
        factory.define<Peek>("Peek");
        factory.define<rt::Shape>("Shape");
    }
    ~ChildrenTest() override { g_log = nullptr; }
    std::shared_ptr<Kid> kid(rt::MovieClip& c, const std::string& name) { return c.child<Kid>(name); }
};

// Reads its own name and its frame-1 children before its body ends.
struct Owner : rt::MovieClip {
    std::string nameSeen;
    bool kidSeen = false;
    Owner() {
        nameSeen = name();
        kidSeen = getChildByName("kid") != nullptr;
        // Marks the constructor body in the log, so that its place relative to the children's
        // births can be compared.
        if (g_log) g_log->push_back("Owner body");
    }
};

TEST_F(ChildrenTest, NameAndFrameOneChildrenAreThereBeforeTheDerivedConstructorBody) {
    auto tl = timeline(2);
    auto p = placement("Kid", "kid", 1, 2);
    p.keys = {key(1, 40, 5)};
    tl->placements = {p};
    auto owner = makeAs<Owner>(tl, &factory, "owner");
    EXPECT_EQ(owner->nameSeen, "owner");
    EXPECT_TRUE(owner->kidSeen);
    // The kid was made, named, placed and added (no stage yet) before its frame-1 script.
    EXPECT_EQ(log, (Log{"birth kid in owner x=40 stage=0 notice=0", "Owner body"}));
    EXPECT_EQ(kid(*owner, "kid")->y(), 5);
}

TEST_F(ChildrenTest, ChildBornWhileTheLoopAdvancesRunsFrameOneBeforeItsParentsScript) {
    // kid (with a grandchild of its own) appears on frame 2 of a clip on the stage, with two siblings;
    // all of the frame's children exist before the first of their frame-1 scripts runs.
    auto kidTl = timeline(3);
    kidTl->placements = {placement("Kid", "grand", 1, 3)};
    factory.define<Kid>("KidWithGrand", kidTl);
    auto tl = timeline(3);
    auto p = placement("KidWithGrand", "kid", 2, 3);
    p.keys = {key(2, 12)};
    // The last argument is the depth. It puts peek and sibling above kid, and the births below
    // follow the same order.
    tl->placements = {p, placement("Peek", "peek", 2, 2, 1), placement("Kid", "sibling", 2, 2, 2)};
    auto parent = makeClip(tl, &factory, "parent", [&](rt::MovieClip& c) {
        c.addFrameScript(2, [&] {
            log.push_back(std::string("parent 2, kid ") + (c.getChildByName("kid") ? "here" : "missing"));
        });
    });
    stage.addChild(parent);
    runtime.stepFrame();
    // Deepest first: grand runs before kid. Peek already sees sibling, whose own birth comes
    // later, which shows that all children are in place before the first script. The parent's
    // script closes the frame.
    EXPECT_EQ(log, (Log{"birth grand in kid x=0 stage=1 notice=1",  // once kid is on the stage, before it
                        "birth kid in parent x=12 stage=1 notice=1", "peek sees kid,peek,sibling",
                        "birth sibling in parent x=0 stage=1 notice=1", "parent 2, kid here"}));
    // Born this frame: the kid advances from the next one.
    auto k = kid(*parent, "kid");
    EXPECT_EQ(k->currentFrame(), 1);
    runtime.stepFrame();
    EXPECT_EQ(k->currentFrame(), 2);
}

// Reports, in its frame-1 script, the chain of its ancestors.
struct Deep : rt::MovieClip {
    bool sawStageNotice = false;
    Deep() {
        addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event&) { sawStageNotice = true; });
        addFrameScript(1, [this] {
            std::string chain;
            for (auto* p = parent(); p; p = p->parent())
                chain += "/" + (p->name().empty() ? "stage" : p->name());
            if (g_log) g_log->push_back(name() + chain + (sawStageNotice ? " notice" : ""));
        });
    }
};

TEST_F(ChildrenTest, ChildrenOfAPlacedChildRunFrameOneOnceItHasBeenAddedDeepestFirst) {
    // A layer placed on frame 2 holds a tap clip that holds an inner one, all on their frame 1
    // (the catalogue nests tap clips inside layer clips).
    auto tapTl = timeline(2);
    // Three levels are nested by definition: Layer places Tap and Tap places a plain Deep, each
    // from frame 1. Placing one layer therefore brings in the whole subtree at once.
    tapTl->placements = {placement("Deep", "inner", 1, 2)};
    factory.define<Deep>("Tap", tapTl);
    auto layerTl = timeline(2);
    layerTl->placements = {placement("Tap", "tap", 1, 2)};
    factory.define<Deep>("Layer", layerTl);
    factory.define<Deep>("Deep");
    struct Case {
        const char* what;
        bool onStage;  // the loop places the layer; else a go-to from code does
        Log expected;
    };
    // Each chain reaches up to parent, so even the innermost script runs only after the layer has
    // been attached. Both ways of reaching frame 2 give the same order and differ only in the
    // stage and its notice.
    const Case cases[] = {
        {"played on, on the stage",
         true,
         {"inner/tap/layer/parent/stage notice", "tap/layer/parent/stage notice", "layer/parent/stage notice",
          "parent 2"}},
        {"go-to from code, off the stage",
         false,
         {"inner/tap/layer/parent", "tap/layer/parent", "layer/parent", "parent 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        auto tl = timeline(3);
        tl->placements = {placement("Layer", "layer", 2, 3)};
        auto parent = makeClip(tl, &factory, "parent",
                               [&](rt::MovieClip& clip) { logFrames(clip, log, "parent ", {2}); });
        if (c.onStage) {
            stage.addChild(parent);
            runtime.stepFrame();
            // Without this the stage would keep the clip alive beyond the end of its case.
            stage.removeChild(parent.get());
        } else {
            parent->gotoAndStop(2);
        }
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(ChildrenTest, GoToFromCodeBuildsTheFrameAndRunsBirthsBeforeReturning) {
    auto tl = timeline(4);
    tl->placements = {placement("Kid", "kid", 3, 4)};
    auto parent =
        makeClip(tl, &factory, "parent", [&](rt::MovieClip& c) { logFrames(c, log, "parent ", {3}); });
    parent->gotoAndStop(3);
    // Everything is logged by the time gotoAndStop returns, with no runtime step: first the
    // child's birth, then the parent's script for frame 3. The skipped frame 2 leaves no trace.
    EXPECT_EQ(log, (Log{"birth kid in parent x=0 stage=0 notice=0", "parent 3"}));
    EXPECT_NE(parent->getChildByName("kid"), nullptr);
}

TEST_F(ChildrenTest, FrameOnlyChildrenAreDestroyedOnLeavingAndMadeFreshOnReturn) {
    auto tl = timeline(5);
    tl->placements = {placement("Kid", "kid", 2, 3), placement("Kid", "first", 1, 1)};
    auto parent = makeClip(tl, &factory, "parent");
    stage.addChild(parent);
    // The notices bubble, so one listener on the parent hears about every child, and the event's
    // target is the child itself.
    parent->addEventListener(rt::Event::REMOVED, [&](rt::Event& e) {
        log.push_back("removed " + static_cast<rt::DisplayObject*>(e.target())->name());
    });
    parent->addEventListener(rt::Event::ADDED, [&](rt::Event& e) {
        log.push_back("added " + static_cast<rt::DisplayObject*>(e.target())->name());
    });
    // Held weakly, because a shared pointer here would keep the child alive and hide whether the
    // timeline destroyed it.
    std::weak_ptr<Kid> firstKid = kid(*parent, "first");
    ASSERT_FALSE(firstKid.expired());
    log.clear();

    runtime.stepFrame();  // frame 2
    std::weak_ptr<Kid> old = kid(*parent, "kid");
    // Marks this instance; the kid made on the next pass must show 0 again.
    old.lock()->state = 7;
    EXPECT_TRUE(firstKid.expired());
    runtime.runFrames(2);  // frames 3, 4
    EXPECT_EQ(parent->getChildByName("kid"), nullptr);
    EXPECT_TRUE(old.expired());
    runtime.runFrames(3);  // 5, 1, 2
    auto fresh = kid(*parent, "kid");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->state, 0);
    // Every frame change first removes the children whose span has ended, then adds the new ones,
    // then runs their births. Staying within the span from 2 to 3 logs nothing.
    EXPECT_EQ(log, (Log{"removed first", "added kid", "birth kid in parent x=0 stage=1 notice=1",
                        "removed kid", "added first", "birth first in parent x=0 stage=1 notice=1",
                        "removed first", "added kid", "birth kid in parent x=0 stage=1 notice=1"}));
}

TEST_F(ChildrenTest, ChildThatCodeRemovedOrMovedIsNotPutBackWithinItsSpan) {
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved" : "removed");
        auto tl = timeline(6);
        auto p = placement("Kid", "kid", 1, 4);
        // The keys give x = 0, 10, 20 and 30 on frames 1 to 4, so the value tells at which frame
        // the timeline last set it.
        p.keys = {key(1, 0), key(4, 30)};  // animated: code that took it keeps its own transform
        tl->placements = {p};
        auto parent = makeClip(tl, &factory, "parent");
        auto elsewhere = rt::makeNamed<rt::Sprite>("elsewhere");
        std::weak_ptr<Kid> taken = kid(*parent, "kid");
        runtime.stepFrame();  // frame 2
        if (moved)
            elsewhere->addChild(taken.lock());
        else
            parent->removeChild(taken.lock());
        // After a removal the parent held the last owner, so the kid is destroyed. After a move,
        // elsewhere owns it.
        EXPECT_EQ(taken.expired(), !moved);
        runtime.stepFrame();     // 3
        parent->gotoAndPlay(2);  // a go-to within the span does not bring it back either
        runtime.stepFrame();     // 3
        EXPECT_EQ(parent->getChildByName("kid"), nullptr);
        if (moved) {
            EXPECT_EQ(elsewhere->getChildByName("kid"), taken.lock());
            // A kid still driven by the timeline would stand at 20 on frame 3; 10 is what it had
            // on frame 2.
            EXPECT_EQ(taken.lock()->x(), 10);  // as it was when taken
        }
        runtime.runFrames(4);  // 4, 5, 6, 1: left the span and came back
        auto fresh = kid(*parent, "kid");
        ASSERT_NE(fresh, nullptr);
        // Re-entering the span makes a new object, even while the old one lives on in another
        // container.
        EXPECT_NE(fresh, taken.lock());
        if (moved) {
            EXPECT_EQ(elsewhere->numChildren(), 1);  // the old parent never touches it
        }
    }
}

TEST_F(ChildrenTest, TimelineChildrenStandInDepthOrderBelowCodeAddedOnes) {
    auto tl = timeline(4);
    tl->placements = {placement("Shape", "bottom", 2, 3, 1), placement("Shape", "mid", 3, 3, 5),
                      placement("Shape", "top", 1, 3, 10)};
    auto parent = makeClip(tl, &factory, "parent");
    parent->addChild(rt::makeNamed<rt::Shape>("code"));
    struct Case {
        int frame;
        const char* order;
    };
    // The rows follow the playhead, one step each, from frame 1 through 4 and round to 1 again. On
    // 4 all spans have ended and only the child from code is left; on 1 top returns and goes below
    // it.
    const Case cases[] = {{2, "bottom,top,code"}, {3, "bottom,mid,top,code"}, {4, "code"}, {1, "top,code"}};
    for (const Case& c : cases) {
        runtime.stepFrame();
        ASSERT_EQ(parent->currentFrame(), c.frame);
        EXPECT_EQ(names(*parent), c.order) << c.frame;
    }
}

// Thirty placements at random depths (some shared, listed out of depth order) over random spans of
// a looping timeline: after every frame the timeline children stand by depth, then placement
// order, under the child that code added.
TEST_F(ChildrenTest, ManyPlacementsComingAndGoingStayInDepthOrder) {
    std::mt19937 rng(11);
    auto tl = timeline(12);
    for (int i = 0; i < 30; ++i) {
        int first = 1 + int(rng() % 12);
        // A span covers one to six frames and is cut off at the last frame of the timeline.
        int last = std::min(12, first + int(rng() % 6));
        // Thirty placements share eight depths, so ties are certain. The name is the index in the
        // placement list, which lets the expected order be written straight from indices.
        tl->placements.push_back(placement("Shape", std::to_string(i), first, last, int(rng() % 8)));
    }
    auto parent = makeClip(tl, &factory, "parent");
    parent->addChild(rt::makeNamed<rt::Shape>("code"));
    // Thirty steps pass through the twelve frames two and a half times, so the wrap back to frame
    // 1 is covered as well.
    for (int step = 0; step < 30; ++step) {
        const int frame = parent->currentFrame();
        std::vector<std::size_t> present;
        for (std::size_t i = 0; i < tl->placements.size(); ++i) {
            const rt::Placement& p = tl->placements[i];
            if (frame >= p.firstFrame && frame <= p.lastFrame) present.push_back(i);
        }
        // Stable, because present is in placement order and that order decides between equal
        // depths.
        std::stable_sort(present.begin(), present.end(), [&](std::size_t x, std::size_t y) {
            return tl->placements[x].depth < tl->placements[y].depth;
        });
        std::string expected;
        for (std::size_t i : present) expected += std::to_string(i) + ",";
        EXPECT_EQ(names(*parent), expected + "code") << "frame " << frame;
        runtime.stepFrame();
    }
}

// Code reorders the timeline children; a child that comes back goes below the first timeline child
// of a greater depth as they stand now.
TEST_F(ChildrenTest, ReturningChildAfterCodeReorderedTheTimelineChildren) {
    struct Case {
        const char* what;
        std::function<void(rt::MovieClip&)> reorder;
        const char* before;
        const char* after;
    };
    // b has depth 2 and goes directly below the first child of a greater depth, counted from the
    // bottom. In "a,d,c" that is d, giving "a,b,d,c". In "c,d,a" it is c at the very bottom, so b
    // even lands below a, whose depth is only 1.
    const Case cases[] = {
        {"swapped", [](rt::MovieClip& m) { m.swapChildren(m.getChildByName("c"), m.getChildByName("d")); },
         "a,d,c", "a,b,d,c"},
        {"re-added on top", [](rt::MovieClip& m) { m.addChild(m.getChildByName("a")); }, "c,d,a", "b,c,d,a"},
        {"moved down", [](rt::MovieClip& m) { m.setChildIndex(m.getChildByName("d"), 0); }, "d,a,c",
         "b,d,a,c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tl = timeline(3);
        tl->placements = {placement("Shape", "a", 1, 3, 1), placement("Shape", "b", 2, 3, 2),
                          placement("Shape", "c", 1, 3, 3), placement("Shape", "d", 1, 3, 4)};
        auto parent = makeClip(tl, &factory, "parent");
        c.reorder(*parent);
        EXPECT_EQ(names(*parent), c.before);
        runtime.stepFrame();
        EXPECT_EQ(names(*parent), c.after);
    }
}

// A child that code put among the timeline children is passed over: a later arrival still goes
// below the first timeline child of a greater depth (z comes first, so b's slot is sought while
// the timeline children stand in depth order).
TEST_F(ChildrenTest, ArrivalsPassOverACodeAddedChildAmongTheTimelineChildren) {
    struct Case {
        int at;  // where code adds X on frame 1
        const char* before;
        const char* after;
    };
    // X has no depth and cannot serve as the mark: b goes directly below c wherever X stands. z is
    // deeper than all the others and goes directly above d, the topmost timeline child, so X stays
    // on top only in the last row.
    const Case cases[] = {{0, "X,a,c,d", "X,a,b,c,d,z"},
                          {1, "a,X,c,d", "a,X,b,c,d,z"},
                          {2, "a,c,X,d", "a,b,c,X,d,z"},
                          {3, "a,c,d,X", "a,b,c,d,z,X"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        auto tl = timeline(3);
        tl->placements = {placement("Shape", "a", 1, 3, 1), placement("Shape", "c", 1, 3, 3),
                          placement("Shape", "d", 1, 3, 5), placement("Shape", "z", 2, 3, 9),
                          placement("Shape", "b", 2, 3, 2)};
        auto parent = makeClip(tl, &factory, "parent");
        parent->addChildAt(rt::makeNamed<rt::Shape>("X"), c.at);
        EXPECT_EQ(names(*parent), c.before);
        runtime.stepFrame();
        EXPECT_EQ(names(*parent), c.after);
    }
}

// Code swaps c and d, before the frame or from the notice of the first arrival: b's slot is found
// out of depth order, and x, arriving after b, still goes below d as they stand.
TEST_F(ChildrenTest, ArrivalsAfterCodeSwappedTimelineChildrenGoBelowTheirGreaterDepth) {
    for (bool fromNotice : {false, true}) {
        SCOPED_TRACE(fromNotice ? "from b's added notice" : "before the frame");
        auto tl = timeline(3);
        tl->placements = {placement("Shape", "a", 1, 3, 1), placement("Shape", "b", 2, 3, 2),
                          placement("Shape", "c", 1, 3, 4), placement("Shape", "x", 2, 3, 5),
                          placement("Shape", "d", 1, 3, 6)};
        auto parent = makeClip(tl, &factory, "parent");
        // A raw pointer, since a shared one captured in the clip's own listener would keep the
        // clip alive for ever.
        rt::MovieClip* m = parent.get();
        auto swap = [m] { m->swapChildren(m->getChildByName("c"), m->getChildByName("d")); };
        if (fromNotice) {
            parent->addEventListener(rt::Event::ADDED, [swap](rt::Event& e) {
                // x raises the same notice when it arrives. Without the name check it would swap c
                // and d back.
                if (static_cast<rt::DisplayObject*>(e.target())->name() == "b") swap();
            });
            EXPECT_EQ(names(*parent), "a,c,d");
        } else {
            swap();
            EXPECT_EQ(names(*parent), "a,d,c");
        }
        runtime.stepFrame();
        // Both ways meet at "a,b,d,c" before x is placed: either b goes below d in the swapped
        // order, or b goes below c and the swap follows. x has depth 5, so it passes b and stops
        // below d at 6, though c at 4 now stands higher.
        EXPECT_EQ(names(*parent), "a,b,x,d,c");
    }
}

// A placement without keys leaves the child as made; a sprite's frame and a clip's first frame
// both place it.
TEST_F(ChildrenTest, PlacementWithoutKeysIsBuiltBySpritesAndClipsAlike) {
    auto tl = timeline(1);
    tl->placements = {placement("Shape", "keyed", 1, 1), placement("Shape", "bare", 1, 1)};
    // The placement helper supplies one key by default; it is edited for the first child and
    // cleared for the second.
    tl->placements[0].keys[0].x = 5;
    tl->placements[1].keys.clear();
    auto clip = makeClip(tl, &factory, "clip");
    auto sprite = rt::makeNamed<rt::Sprite>("sprite");
    rt::buildStillFrame(*sprite, *tl, factory);
    // Both pointers are cast to the shared base because a braced list in a range-for needs a
    // single element type.
    for (const rt::DisplayObjectContainer* box : {static_cast<rt::DisplayObjectContainer*>(clip.get()),
                                                  static_cast<rt::DisplayObjectContainer*>(sprite.get())}) {
        SCOPED_TRACE(box->name());
        EXPECT_EQ(names(*box), "keyed,bare");
        ASSERT_EQ(box->numChildren(), 2);
        EXPECT_EQ(box->getChildAt(0)->x(), 5);
        EXPECT_EQ(box->getChildAt(1)->x(), 0);
    }
}

TEST_F(ChildrenTest, AnimatedPlacementsFollowTheirKeysSingleKeysSetOnce) {
    auto tl = timeline(6);
    auto moving = placement("Shape", "moving", 1, 5);
    // The span and the keys both run from frame 1 to 5, so each frame is a quarter of the way from
    // a to b.
    rt::PlacementKey a = key(1, 0, 100), b = key(5, 100, 0);
    b.alpha = 0;
    b.rotation = 90;
    b.visible = false;
    moving.keys = {a, b};
    auto still = placement("Shape", "still", 1, 6);
    still.keys = {key(1, 10, 20)};
    tl->placements = {moving, still};
    auto parent = makeClip(tl, &factory, "parent");
    // A single key is applied when the child is placed and not again, so this value has to survive
    // the steps below.
    parent->getChildByName("still")->setX(99);
    struct Case {
        int frame;
        double x, y, alpha, rotation;
        bool visible;
    };
    // On frame 2 a quarter is done: x is 25, y 75, alpha 0.75 and rotation 22.5. Visibility is not
    // blended; it keeps the value of a until the frame of b is reached.
    const Case cases[] = {{2, 25, 75, 0.75, 22.5, true},
                          {3, 50, 50, 0.5, 45, true},
                          {4, 75, 25, 0.25, 67.5, true},
                          {5, 100, 0, 0, 90, false}};
    for (const Case& c : cases) {
        runtime.stepFrame();
        auto m = parent->getChildByName("moving");
        EXPECT_DOUBLE_EQ(m->x(), c.x) << c.frame;
        EXPECT_DOUBLE_EQ(m->y(), c.y) << c.frame;
        EXPECT_DOUBLE_EQ(m->alpha(), c.alpha) << c.frame;
        EXPECT_DOUBLE_EQ(m->rotation(), c.rotation) << c.frame;
        EXPECT_EQ(m->visible(), c.visible) << c.frame;
    }
    EXPECT_EQ(parent->getChildByName("still")->x(), 99);
    parent->gotoAndStop(3);  // a go-to from code sets the keyed transform too
    EXPECT_DOUBLE_EQ(parent->getChildByName("moving")->x(), 50);
}

TEST_F(ChildrenTest, HitAreaAndMaskPlacements) {
    auto tl = timeline(3);
    auto area = placement("Shape", "area", 1, 2);
    area.isHitArea = true;
    auto mask = placement("Shape", "m", 1, 2);
    mask.isMask = true;
    tl->placements = {area, mask};
    auto parent = makeClip(tl, &factory, "parent");
    // The clip exposes its hit area as a raw pointer, so leaving the span has to clear it, or it
    // would dangle once the child is destroyed.
    EXPECT_EQ(parent->hitArea(), parent->getChildByName("area").get());
    EXPECT_EQ(parent->mask(), parent->getChildByName("m"));
    parent->gotoAndStop(3);
    EXPECT_EQ(parent->hitArea(), nullptr);
    EXPECT_EQ(parent->mask(), nullptr);
}

TEST_F(ChildrenTest, UnmadePlacementsAreSkippedAndNotRetriedWithinTheSpan) {
    auto tl = timeline(4);
    // No maker is defined for "Ghost", so the factory is asked and yields nothing. The kid listed
    // after it is still made.
    tl->placements = {placement("Ghost", "ghost", 1, 2), placement("", "blank", 1, 4),
                      placement("Kid", "kid", 1, 4)};
    // Without a factory no placement can be made, and the clip simply stays empty.
    auto noFactory = makeClip(tl);
    EXPECT_EQ(noFactory->numChildren(), 0);
    auto parent = makeClip(tl, &factory, "parent");
    EXPECT_EQ(names(*parent), "kid");
    // Frame 2 still lies in the ghost's span, and the count of 1 shows that the failed attempt is
    // remembered. Leaving the span forgets it, so the return to frame 1 asks once more.
    runtime.runFrames(1);
    EXPECT_EQ(factory.calls["Ghost"], 1);
    runtime.runFrames(3);  // 3, 4, 1: out of the span and back
    EXPECT_EQ(factory.calls["Ghost"], 2);
    EXPECT_EQ(factory.calls.count(""), 0u);
}

// Sends its new parent to frame 4 from its frame-1 script, or from its "added" notice.
struct Mover : rt::MovieClip {
    explicit Mover(bool onAdded) {
        auto move = [this] {
            // The cast yields null when there is no parent yet or it is not a clip, and then
            // nothing is moved.
            if (auto* p = dynamic_cast<rt::MovieClip*>(parent())) p->gotoAndStop(4);
        };
        if (onAdded)
            addEventListener(rt::Event::ADDED, [move](rt::Event&) { move(); });
        else
            addFrameScript(1, move);
    }
};

TEST_F(ChildrenTest, ChildThatMovesItsParentWhilePlacedLeavesOneConsistentFrame) {
    struct Case {
        const char* what;
        bool onAdded;
        bool byPlaying;  // phase 2 of the loop, else a go-to from code
    };
    const Case cases[] = {{"birth script, go-to", false, false},
                          {"added notice, go-to", true, false},
                          {"birth script, playing", false, true},
                          {"added notice, playing", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // Replaced in every case so that the factory builds a Mover with that case's flag.
        // make_shared leaves the birth script unrun until the clip is placed.
        factory.makers["Mover"] = [&c] { return std::make_shared<Mover>(c.onAdded); };
        auto tl = timeline(4);
        // late shares frame 2 with the mover but stands above it, so the jump to frame 4 happens
        // before its birth is due.
        tl->placements = {placement("Mover", "mover", 2, 2), placement("Kid", "late", 2, 2, 1),
                          placement("Kid", "four", 4, 4, 2)};
        auto parent = makeClip(tl, &factory, "parent", [&](rt::MovieClip& m) {
            logFrames(m, log, "parent ", {2, 4});
        });
        // The parent is never put on the stage, yet stepFrame advances it; that is why four
        // reports stage=0 in both variants.
        if (c.byPlaying)
            runtime.stepFrame();
        else
            parent->gotoAndStop(2);
        EXPECT_EQ(parent->currentFrame(), 4);
        EXPECT_EQ(names(*parent), "four");
        // Neither late's birth nor "parent 2" is logged. The nested go-to finishes frame 4
        // completely, and the outer change has to notice on return that the playhead has moved and
        // drop the rest of frame 2.
        EXPECT_EQ(log, (Log{"birth four in parent x=0 stage=0 notice=0", "parent 4"}));
        runtime.stepFrame();  // stopped on 4: nothing more runs
        EXPECT_EQ(log.size(), 2u);
    }
}

}  // namespace
}  // namespace rt_test
