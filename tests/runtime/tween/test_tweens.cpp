/*
 * Checks the tween engine against a virtual clock that advances when a test asks for frames. The
 * fixture builds a runtime, and a test starts tweens through the instance that belongs to it, runs
 * frames, then compares property values, callback counts and isActive with figures worked out by
 * hand. The first tests fix the timing, easing and callback order; the later ones cover kills,
 * groups, owner sets, value tweens and the change from one runtime to the next. Callbacks capture
 * locals by reference, so those locals must outlive the frames that are run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/core/runtime.h"
#include "runtime/tween/tweens.h"

namespace {

using rt::Ease;
using rt::Prop;
using rt::Tweens;

// 10 frames per second: each runFrames(1) moves the virtual clock by 100 ms.
class TweensTest : public testing::Test {
  protected:
    // The member runtime is already built when the constructor body runs, so its stage can be
    // configured here. With 10 frames per second, a 0.5 s tween takes five frames.
    TweensTest() { runtime.stage().setFrameRate(10); }
    void frames(int n = 1) { runtime.runFrames(n); }
    // Looked up on each call and not cached, because the instance goes with the current runtime.
    Tweens& tw() { return Tweens::instance(); }
    std::shared_ptr<rt::Shape> shape() { return rt::make<rt::Shape>(); }

    // GoogleTest builds a new fixture for each test, so no tween or clock time carries over from
    // one test to another.
    rt::Runtime runtime{1024, 768, true};
};

TEST_F(TweensTest, LinearTweenMovesOnTheClockAndEndsExactly) {
    auto s = shape();
    int done = 0;
    auto id = tw().to(s, 1.0, {{Prop::X, 100}, {Prop::Y, -50}},
                      {.ease = Ease::Linear, .onComplete = [&] { ++done; }});
    EXPECT_TRUE(tw().isActive(id));
    EXPECT_EQ(s->x(), 0);  // nothing moves before the next frame
    frames(3);
    // Three 100 ms frames of a 1 s tween give progress 0.3: x is 100 * 0.3 = 30 and y is -50 * 0.3
    // = -15.
    EXPECT_NEAR(s->x(), 30, 1e-9);
    EXPECT_NEAR(s->y(), -15, 1e-9);
    frames(6);
    EXPECT_NEAR(s->x(), 90, 1e-9);
    EXPECT_EQ(done, 0);
    frames(1);
    // Compared exactly, without the tolerance used above: the last frame must land on the end
    // value itself, free of rounding from the interpolation.
    EXPECT_EQ(s->x(), 100);
    EXPECT_EQ(s->y(), -50);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(tw().isActive(id));
    // Running past the end shows that the completion is not called a second time.
    frames(5);
    EXPECT_EQ(done, 1);
}

TEST_F(TweensTest, OneSecondAtThirtyFramesEndsOnTheThirtiethFrame) {
    // A frame is now 33.33... ms, which no whole number of milliseconds can express. Rounding in
    // the summed steps must neither end the tween on frame 29 nor push it to frame 31.
    runtime.stage().setFrameRate(30);
    auto s = shape();
    int done = 0;
    tw().to(s, 1.0, {{Prop::X, 30}}, {.ease = Ease::Linear, .onComplete = [&] { ++done; }});
    frames(29);
    EXPECT_EQ(done, 0);
    EXPECT_NEAR(s->x(), 29, 1e-6);
    frames(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(s->x(), 30);
}

TEST_F(TweensTest, EasedTweenFollowsTheCurve) {
    auto s = shape();
    tw().to(s, 1.0, {{Prop::X, 100}}, {.ease = Ease::QuadOut});
    frames(5);
    // Halfway through, QuadOut gives 1 - (1 - 0.5)^2 = 0.75, so x is 75.
    EXPECT_NEAR(s->x(), 75, 1e-9);
    auto t = shape();
    tw().to(t, 1.0, {{Prop::X, 100}}, {.ease = Ease::CubicIn});
    frames(5);
    // CubicIn at the same point gives 0.5^3 = 0.125, so x is 12.5.
    EXPECT_NEAR(t->x(), 12.5, 1e-9);
}

TEST_F(TweensTest, EveryDisplayPropertyIsDriven) {
    struct Case {
        Prop prop;
        // The start is what a new shape reports by default, since the tween is given an end value
        // and no start.
        double start, end;
        // A pointer to the getter lets one loop read a different property for each row.
        double (rt::DisplayObject::*get)() const;
    };
    const Case cases[] = {
        {Prop::X, 0, 40, &rt::DisplayObject::x},
        {Prop::Y, 0, 40, &rt::DisplayObject::y},
        {Prop::Alpha, 1, 0, &rt::DisplayObject::alpha},
        {Prop::ScaleX, 1, 3, &rt::DisplayObject::scaleX},
        {Prop::ScaleY, 1, 0, &rt::DisplayObject::scaleY},
        {Prop::Rotation, 0, 90, &rt::DisplayObject::rotation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.prop));
        auto s = shape();
        tw().to(s, 0.4, {{c.prop, c.end}}, {.ease = Ease::Linear});
        frames(2);
        // 0.4 s is four frames, so two frames reach the midpoint: scaleX from 1 to 3 reads 2,
        // alpha from 1 to 0 reads 0.5.
        EXPECT_NEAR(((*s).*c.get)(), (c.start + c.end) / 2, 1e-9);
        frames(2);
        EXPECT_EQ(((*s).*c.get)(), c.end);
    }
}

TEST_F(TweensTest, DelayWaitsAndStartValuesAreReadWhenItHasPassed) {
    auto s = shape();
    int done = 0;
    // Delay and duration add up to 0.8 s, so the tween ends on the eighth frame.
    tw().to(s, 0.5, {{Prop::X, 100}}, {.ease = Ease::Linear, .delay = 0.3, .onComplete = [&] { ++done; }});
    frames(2);  // 200 ms: still waiting
    EXPECT_EQ(s->x(), 0);
    s->setX(50);  // moved during the delay: the tween starts from here
    frames(1);    // 300 ms: delay over, progress 0
    EXPECT_NEAR(s->x(), 50, 1e-9);
    frames(1);
    // The first 100 ms after the delay are a fifth of the duration: 50 + (100 - 50) * 0.2 = 60. A
    // start value read at creation would give 20 instead.
    EXPECT_NEAR(s->x(), 60, 1e-9);
    frames(3);
    EXPECT_EQ(done, 0);
    frames(1);
    EXPECT_EQ(s->x(), 100);
    EXPECT_EQ(done, 1);
}

TEST_F(TweensTest, CompletionGetsItsArgumentsAfterTheEndValueIsSet) {
    auto s = shape();
    std::vector<std::string> log;
    // A value outside the tween's way from 0 to 7, so the check below can't pass unless the
    // completion ran.
    double xAtCompletion = -1;
    auto finish = [&](const std::string& who, int n) {
        log.push_back(who + std::to_string(n));
        xAtCompletion = s->x();
    };
    int updates = 0;
    tw().to(s, 0.3, {{Prop::X, 7}},
            {.ease = Ease::SineIn,
             .onComplete = [finish] { finish("slide", 3); },
             .onUpdate = [&] { ++updates; }});
    frames(3);
    EXPECT_EQ(log, std::vector<std::string>{"slide3"});
    EXPECT_EQ(xAtCompletion, 7);
    // The frame that ends the tween also calls onUpdate, so 0.3 s gives three updates and not two.
    EXPECT_EQ(updates, 3);
}

TEST_F(TweensTest, ZeroDurationEndsOnTheNextUpdate) {
    auto s = shape();
    int done = 0;
    // Even with no duration nothing is written inside to() itself: the value and the completion
    // both wait for the next frame, as the two checks before frames(1) show.
    tw().to(s, 0, {{Prop::Alpha, 0}}, {.onComplete = [&] { ++done; }});
    EXPECT_EQ(s->alpha(), 1);
    EXPECT_EQ(done, 0);
    frames(1);
    EXPECT_EQ(s->alpha(), 0);
    EXPECT_EQ(done, 1);
}

TEST_F(TweensTest, TweenMadeInACompletionStartsOnTheNextUpdate) {
    auto s = shape();
    // Declared outside the completion because the id is assigned there, during a frame, and is
    // needed afterwards.
    rt::TweenId second{};
    int secondUpdates = 0;
    tw().to(s, 0.2, {{Prop::X, 10}}, {.ease = Ease::Linear, .onComplete = [&] {
                                          second = tw().to(
                                              s, 0.2, {{Prop::X, 30}},
                                              {.ease = Ease::Linear, .onUpdate = [&] { ++secondUpdates; }});
                                      }});
    frames(2);
    EXPECT_EQ(s->x(), 10);
    EXPECT_EQ(secondUpdates, 0);  // not updated in the frame it was made
    EXPECT_TRUE(tw().isActive(second));
    frames(1);
    EXPECT_EQ(secondUpdates, 1);
    // The second tween starts from the 10 the first one left, and one of its two frames has
    // passed: 10 + (30 - 10) * 0.5 = 20.
    EXPECT_NEAR(s->x(), 20, 1e-9);
    frames(1);
    EXPECT_EQ(s->x(), 30);
    EXPECT_FALSE(tw().isActive(second));
}

TEST_F(TweensTest, OverlappingTweensUpdateInCreationOrder) {
    auto s = shape();
    tw().to(s, 1.0, {{Prop::X, 100}}, {.ease = Ease::Linear});
    tw().to(s, 0.5, {{Prop::X, -100}}, {.ease = Ease::Linear});
    // Frame 1: the first sets 10, the second starts from 10 and wins.
    frames(1);
    // That is -12. Had the second tween read its start at creation, it would have started from 0
    // and given -20.
    EXPECT_NEAR(s->x(), 10 + (-100 - 10) * 0.2, 1e-9);
    frames(4);
    // On frame 5 the first tween writes 50, then the second writes its end value over it, so the
    // later write is the one seen.
    EXPECT_EQ(s->x(), -100);  // the later one, ended
    frames(1);
    EXPECT_NEAR(s->x(), 60, 1e-9);  // the earlier one goes on to its own end
    frames(4);
    EXPECT_EQ(s->x(), 100);
}

TEST_F(TweensTest, KillDropsTheCompletion) {
    auto s = shape();
    int done = 0;
    auto id = tw().to(s, 0.5, {{Prop::X, 100}}, {.ease = Ease::Linear, .onComplete = [&] { ++done; }});
    frames(2);
    tw().kill(id);
    EXPECT_FALSE(tw().isActive(id));
    // Two of five frames have run, so x is about 40. It must neither jump to the end value nor
    // return to the start.
    double x = s->x();
    frames(10);
    EXPECT_EQ(s->x(), x);  // left where it was
    EXPECT_EQ(done, 0);
}

TEST_F(TweensTest, TweenKilledInsideItsOwnUpdateEndsThere) {
    auto s = shape();
    int done = 0, updates = 0;
    // Captured by reference, because the callback is built before to() returns the id it has to
    // kill.
    rt::TweenId id{};
    id = tw().to(s, 0.3, {{Prop::X, 30}},
                 {.ease = Ease::Linear,
                  .onComplete = [&] { ++done; },
                  .onUpdate =
                      [&] {
                          // The third update falls on the last frame of a 0.3 s tween, when x is
                          // already at its end. The kill comes between that update and the
                          // completion, which must then be dropped.
                          if (++updates == 3) tw().kill(id);
                      }});
    frames(5);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(done, 0);
}

TEST_F(TweensTest, KillTweensOfTargetLeavesOthersRunning) {
    auto a = shape(), b = shape();
    int doneA = 0, doneB = 0;
    tw().to(a, 0.5, {{Prop::X, 100}}, {.onComplete = [&] { ++doneA; }});
    // Still in its 200 ms delay when the kill comes after one frame, so tweens that have not begun
    // to write are covered too: alpha stays at 1.
    tw().to(a, 0.5, {{Prop::Alpha, 0}}, {.delay = 0.2, .onComplete = [&] { ++doneA; }});
    tw().to(b, 0.5, {{Prop::X, 100}}, {.onComplete = [&] { ++doneB; }});
    frames(1);
    EXPECT_TRUE(tw().hasTweensOf(a.get()));
    tw().killTweensOf(a.get());
    EXPECT_FALSE(tw().hasTweensOf(a.get()));
    double ax = a->x();
    frames(10);
    EXPECT_EQ(a->x(), ax);
    EXPECT_EQ(a->alpha(), 1);
    EXPECT_EQ(doneA, 0);
    // The tween of b was started alongside the others and must reach its end unaffected.
    EXPECT_EQ(b->x(), 100);
    EXPECT_EQ(doneB, 1);
}

TEST_F(TweensTest, KillTweensOfOnePropertyKeepsTheRest) {
    auto s = shape();
    int done = 0, doneY = 0;
    tw().to(s, 0.4, {{Prop::X, 40}, {Prop::Y, 40}}, {.ease = Ease::Linear, .onComplete = [&] { ++done; }});
    tw().to(s, 0.4, {{Prop::Y, 80}}, {.ease = Ease::Linear, .onComplete = [&] { ++doneY; }});
    frames(1);
    // Takes y out of both tweens. The first keeps running with x; the second has no property left
    // and ends without its completion.
    tw().killTweensOf(s.get(), Prop::Y);
    // Frame 1 sets y to 10 by the first tween, then the second starts from there: 10 + (80 - 10) *
    // 0.25 = 27.5. This value must stay.
    double y = s->y();
    frames(3);
    EXPECT_EQ(s->x(), 40);
    EXPECT_EQ(s->y(), y);
    EXPECT_EQ(done, 1);   // still had x: it ran to its end
    EXPECT_EQ(doneY, 0);  // had only y: killed
}

TEST_F(TweensTest, GroupCompletesOnceAfterItsLastMember) {
    auto a = shape(), b = shape();
    std::vector<std::string> log;
    auto ta = tw().to(a, 0.2, {{Prop::X, 10}}, {.onComplete = [&] { log.push_back("a"); }});
    auto tb = tw().to(b, 0.4, {{Prop::X, 10}}, {.onComplete = [&] { log.push_back("b"); }});
    // A group moves nothing itself. It waits for tweens that are already running and calls back
    // once they have ended.
    auto g = tw().group({ta, tb}, [&] { log.push_back("group"); });
    frames(2);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_TRUE(tw().isActive(g));
    frames(2);
    // The group's callback comes in the same frame as the last member's completion, and after it.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "group"}));
    EXPECT_FALSE(tw().isActive(g));
    frames(5);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(TweensTest, GroupKills) {
    using Act = void (*)(Tweens&, rt::TweenId shorter, rt::TweenId longer, rt::GroupId g);
    struct Case {
        const char* name;
        int killAfterFrames;  // the shorter member ends after 3 frames, the longer after 5
        // A plain function pointer is enough, since the lambdas in the table capture nothing and
        // get the ids as arguments.
        Act act;
        bool groupCompletes;
        int memberCompletions;
    };
    // The rule behind the rows: a killed member leaves the group waiting for the others, but
    // killing the last one running ends the group without its callback. Killing a group also kills
    // the members still running.
    const Case cases[] = {
        {"kill the group", 1, [](Tweens& t, rt::TweenId, rt::TweenId, rt::GroupId g) { t.killGroup(g); },
         false, 0},
        {"kill the group after a member ended", 4,
         [](Tweens& t, rt::TweenId, rt::TweenId, rt::GroupId g) { t.killGroup(g); }, false, 1},
        {"kill the last running member", 4,
         [](Tweens& t, rt::TweenId, rt::TweenId longer, rt::GroupId) { t.kill(longer); }, false, 1},
        {"kill a member while another runs", 1,
         [](Tweens& t, rt::TweenId, rt::TweenId longer, rt::GroupId) { t.kill(longer); }, true, 1},
        {"kill every tween", 1, [](Tweens& t, rt::TweenId, rt::TweenId, rt::GroupId) { t.killAll(); }, false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = shape(), b = shape();
        int members = 0, group = 0;
        auto ta = tw().to(a, 0.3, {{Prop::X, 10}}, {.onComplete = [&] { ++members; }});
        auto tb = tw().to(b, 0.5, {{Prop::X, 10}}, {.onComplete = [&] { ++members; }});
        auto g = tw().group({ta, tb}, [&] { ++group; });
        frames(c.killAfterFrames);
        // With killAfterFrames at 4 the shorter member has already completed on frame 3, which is
        // why those rows expect one member completion.
        c.act(tw(), ta, tb, g);
        // Longer than the five frames the longer member needs, so a completion that wrongly
        // survived the kill would show up.
        frames(10);
        EXPECT_EQ(group, c.groupCompletes ? 1 : 0);
        EXPECT_EQ(members, c.memberCompletions);
        EXPECT_FALSE(tw().isActive(g));
    }
}

TEST_F(TweensTest, GroupWithoutRunningMembersCompletesOnTheNextUpdate) {
    int group = 0;
    // No tween has been made in this test, so the id matches nothing. The group must still
    // complete, on the next frame and not inside group().
    tw().group({rt::TweenId{12345}}, [&] { ++group; });
    EXPECT_EQ(group, 0);
    frames(1);
    EXPECT_EQ(group, 1);
    frames(1);
    EXPECT_EQ(group, 1);
}

TEST_F(TweensTest, DestroyedTargetEndsItsTweensSilently) {
    auto s = shape();
    // Kept to ask about the tweens after the shape is gone. It is used as a key and not
    // dereferenced.
    rt::Shape* raw = s.get();
    int done = 0, group = 0;
    auto id = tw().to(s, 0.5, {{Prop::X, 100}}, {.onComplete = [&] { ++done; }});
    tw().group({id}, [&] { ++group; });
    frames(1);
    // Drops the test's reference to the shape. The tween must not keep its target alive, or it
    // would run on and complete.
    s.reset();
    frames(10);
    EXPECT_FALSE(tw().isActive(id));
    EXPECT_FALSE(tw().hasTweensOf(raw));
    EXPECT_EQ(done, 0);
    // Losing its last member this way ends the group without its callback, just as a kill does.
    EXPECT_EQ(group, 0);
}

TEST_F(TweensTest, TweensStartedForAnOwnerEndWithItsSet) {
    enum class End { Clear, CancelCalls, Destroy };
    struct Case {
        const char* name;
        End end;
        bool inLastUpdate;  // a's own update at its end value ends the set, else the test at 40
    };
    const Case cases[] = {{"clear", End::Clear, false},
                          {"cancel calls", End::CancelCalls, false},
                          {"destroy", End::Destroy, false},
                          {"clear in a's last update", End::Clear, true},
                          {"cancel calls in a's last update", End::CancelCalls, true},
                          {"destroy in a's last update", End::Destroy, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_unique<rt::Subscriptions>();
        // The shape free belongs to neither the owner nor the group, so its tween must complete in
        // every row.
        auto a = shape(), b = shape(), free = shape();
        std::vector<std::string> log;
        // Called either from the test body or from inside a's onUpdate. In the second case the
        // owner's tweens are killed, or the owner itself is destroyed, while the frame's updates
        // are still going on.
        auto endSet = [&] {
            switch (c.end) {
                case End::Clear:
                    owner->clear();
                    break;
                case End::CancelCalls:
                    owner->cancelCalls();
                    break;
                case End::Destroy:
                    owner.reset();
                    break;
            }
        };
        // Not started for the owner, but a running member of the owner's group: it goes with it.
        // Made first, it is updated before a in each frame.
        auto tb = tw().to(b, 0.5, {{Prop::X, 100}},
                          {.ease = Ease::Linear, .onComplete = [&] { log.push_back("b"); }});
        auto ta = tw().to(*owner, a, 0.5, {{Prop::X, 100}},
                          {.ease = Ease::Linear,
                           .onComplete = [&] { log.push_back("a"); },
                           .onUpdate =
                               [&] {
                                   // An exact comparison works because the last frame writes the
                                   // end value itself, so this fires in the fifth frame.
                                   if (c.inLastUpdate && a->x() == 100) endSet();
                               }});
        auto g = tw().group(*owner, {ta, tb}, [&] { log.push_back("group"); });
        tw().to(free, 0.5, {{Prop::X, 100}}, {.onComplete = [&] { log.push_back("free"); }});
        frames(2);
        // Two of five frames have passed, so x is 100 * 0.4 = 40.
        EXPECT_NEAR(a->x(), 40, 1e-9);
        if (c.inLastUpdate) {
            frames(3);  // b ends, then a reaches 100 and its update ends the set
            EXPECT_EQ(a->x(), 100);
            EXPECT_EQ(b->x(), 100);
            EXPECT_EQ(log, (std::vector<std::string>{"b", "free"})) << "a's completion never comes";
        } else {
            endSet();
        }
        EXPECT_FALSE(tw().isActive(ta)) << "killed at once, not only at the next update";
        EXPECT_FALSE(tw().isActive(g));
        EXPECT_FALSE(tw().hasTweensOf(a.get()));
        frames(10);
        if (c.inLastUpdate) {
            EXPECT_EQ(log, (std::vector<std::string>{"b", "free"}));
        } else {
            EXPECT_NEAR(a->x(), 40, 1e-9) << "not updated again";
            EXPECT_NEAR(b->x(), 40, 1e-9);
            // The tween of b is missing from the log although it was not started for the owner:
            // the owner's group took it along.
            EXPECT_EQ(log, std::vector<std::string>{"free"});
        }

        // The set goes on: what it starts afterwards runs.
        if (!owner) continue;
        int again = 0;
        tw().to(*owner, a, 0.2, {{Prop::X, 0}}, {.onComplete = [&] { ++again; }});
        // A group without members completes on the next frame, so together with the tween's
        // completion the count is 2.
        tw().group(*owner, {}, [&] { ++again; });
        frames(3);
        EXPECT_EQ(a->x(), 0);
        EXPECT_EQ(again, 2);
    }
}

TEST_F(TweensTest, AnOwnerClearedInsideAnUpdateDropsItsLaterCompletions) {
    rt::Subscriptions owner;
    auto a = shape(), b = shape();
    std::vector<std::string> log;
    // The first to end clears the owner in its completion; the second, due in the same frame, is
    // then dropped, and so is their group.
    auto ta = tw().to(owner, a, 0.2, {{Prop::X, 1}}, {.onComplete = [&] {
                          log.push_back("a");
                          owner.clear();
                      }});
    auto tb = tw().to(owner, b, 0.2, {{Prop::X, 1}}, {.onComplete = [&] { log.push_back("b"); }});
    tw().group(owner, {ta, tb}, [&] { log.push_back("group"); });
    frames(5);
    // Both tweens are due on frame 2. The first is updated first, and its completion kills the
    // second before that one can complete.
    EXPECT_EQ(log, std::vector<std::string>{"a"});
}

TEST_F(TweensTest, NullTargetMakesNoTween) {
    int done = 0;
    auto id = tw().to(nullptr, 0.1, {{Prop::X, 1}}, {.onComplete = [&] { ++done; }});
    // A null target is answered with an id that stands for no tween, not with an exception.
    EXPECT_EQ(id, rt::TweenId::None);
    frames(3);
    EXPECT_EQ(done, 0);
}

TEST_F(TweensTest, NonFiniteEndValueIsRefused) {
    auto s = shape();
    // The exception comes from the call itself, so a bad end value never gets as far as a frame.
    EXPECT_THROW(tw().to(s, 1, {{Prop::X, std::nan("")}}), std::invalid_argument);
    // The numbers here are finite. What is missing is both a getter and a start value, which
    // leaves nothing to start from; the owner is null as well.
    EXPECT_THROW(tw().value(
                     {}, [](double) {}, nullptr, std::nullopt, 1, 1),
                 std::invalid_argument);
}

// A getter/setter pair, like a sound channel's volume.
struct Channel : rt::Tracked {
    double volume = 1;
    // One entry for each setter call, so a test can count how often a tween wrote.
    std::vector<double> writes;
    void setVolume(double v) {
        volume = v;
        writes.push_back(v);
    }
};

TEST_F(TweensTest, ValueTweenDrivesAGetterSetterPair) {
    auto ch = std::make_unique<Channel>();
    ch->volume = 0.8;
    int done = 0;
    Channel* c = ch.get();
    // The getter supplies the start value because none is given, and c is the object whose
    // lifetime the tween follows.
    tw().value([c] { return c->volume; }, [c](double v) { c->setVolume(v); }, c, std::nullopt, 0, 0.4,
               {.ease = Ease::Linear, .onComplete = [&] { ++done; }});
    frames(2);
    EXPECT_NEAR(ch->volume, 0.4, 1e-9);
    frames(2);
    EXPECT_EQ(ch->volume, 0);
    EXPECT_EQ(done, 1);
    // Four frames, four writes: starting the tween calls the setter no extra time.
    EXPECT_EQ(ch->writes.size(), 4u);
}

TEST_F(TweensTest, ValueTweenFromAGivenStart) {
    Channel ch;
    ch.volume = 0.9;
    // No getter is needed when the start is given. The 0.0 replaces the current 0.9, so halfway
    // the volume is 0.5.
    tw().value(nullptr, [&](double v) { ch.setVolume(v); }, &ch, 0.0, 1.0, 0.2, {.ease = Ease::Linear});
    frames(1);
    EXPECT_NEAR(ch.volume, 0.5, 1e-9);
    frames(1);
    EXPECT_EQ(ch.volume, 1);
}

TEST_F(TweensTest, ValueTweenEndsSilentlyWhenItsOwnerDies) {
    auto ch = std::make_unique<Channel>();
    // Points into the channel, so it may be read only until ch.reset() below.
    auto* writes = &ch->writes;
    int done = 0;
    Channel* c = ch.get();
    auto id = tw().value([c] { return c->volume; }, [c](double v) { c->setVolume(v); }, c, std::nullopt, 0,
                         0.5, {.onComplete = [&] { ++done; }});
    frames(1);
    EXPECT_EQ(writes->size(), 1u);
    ch.reset();  // the setter would now write into freed memory
    frames(10);
    EXPECT_FALSE(tw().isActive(id));
    EXPECT_EQ(done, 0);
}

TEST_F(TweensTest, KillTweensOfAnOwnerStopsItsValueTweens) {
    Channel ch;
    int done = 0;
    tw().value([&] { return ch.volume; }, [&](double v) { ch.setVolume(v); }, &ch, std::nullopt, 0, 0.5,
               {.onComplete = [&] { ++done; }});
    frames(1);
    // The owner passed to value() is the key here, as the target is for a tween of display
    // properties.
    tw().killTweensOf(&ch);
    frames(10);
    EXPECT_EQ(ch.writes.size(), 1u);
    EXPECT_EQ(done, 0);
}

// Doesn't use the fixture, whose own runtime would already exist beside the two built here.
TEST(TweensRuntime, EachRuntimeHasItsOwnTweens) {
    int done = 0;
    {
        rt::Runtime first(640, 480, true);
        auto s = rt::make<rt::Shape>();
        Tweens::instance().to(s, 1, {{Prop::X, 1}}, {.onComplete = [&] { ++done; }});
        first.runFrames(2);
    }
    rt::Runtime second(640, 480, true);
    // Taken after the second runtime is built, since the instance belongs to a runtime and one
    // from the first would be gone.
    Tweens& t = Tweens::instance();
    auto s = rt::make<rt::Shape>();
    auto id = t.to(s, 0.1, {{Prop::X, 5}});
    // No frame rate is set here, so the count is generous: 60 frames cover 0.1 s at any rate up to
    // 600 per second.
    second.runFrames(60);
    EXPECT_EQ(s->x(), 5);
    EXPECT_FALSE(t.isActive(id));
    EXPECT_EQ(done, 0);  // the first runtime's tween went with it
}

}  // namespace
