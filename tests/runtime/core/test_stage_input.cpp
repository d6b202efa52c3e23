/*
 * Drives a Stage with synthetic pointer, key, resize and orientation calls and checks which
 * objects hear which events, in what order and with what coordinates. The fixture builds a small
 * tree of filled boxes; its listeners append to one log, which the tests drain between steps.
 * Pointer state carries over from call to call, so the order of presses, moves and releases within
 * a test matters. The trace tests at the end use sinks that are registered globally and must be
 * removed again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/runtime.h"
#include "runtime/core/trace.h"

namespace {

using rt::Event;
using rt::InputMode;
using rt::MouseEvent;
using rt::Sprite;

// The rectangle is drawn from the local origin and the sprite is then moved, so "left" at (10,10)
// with size 50 is hit from 10 to 60 on both stage axes.
std::shared_ptr<Sprite> box(const std::string& name, double x, double y, double w, double h) {
    auto s = rt::makeNamed<Sprite>(name);
    s->graphics().beginFill(0x336699);
    s->graphics().drawRect(0, 0, w, h);
    s->setX(x);
    s->setY(y);
    return s;
}

// Stage with  panel(0,0 200x200) > { left(10,10 50x50), right(100,10 50x50) }  and "other" at 300.
class Input : public ::testing::Test {
  protected:
    rt::Runtime runtime{1024, 768};
    rt::Stage& stage = runtime.stage();
    std::shared_ptr<Sprite> panel = box("panel", 0, 0, 200, 200);
    std::shared_ptr<Sprite> left = box("left", 10, 10, 50, 50);
    std::shared_ptr<Sprite> right = box("right", 100, 10, 50, 50);
    std::shared_ptr<Sprite> other = box("other", 300, 0, 100, 100);
    std::vector<std::string> log;
    // Declared last and so destroyed first: the listeners end before the log they write to and the
    // objects they point at.
    rt::Subscriptions subs;

    void SetUp() override {
        panel->addChild(left);
        panel->addChild(right);
        stage.addChild(panel);
        stage.addChild(other);
    }
    // Logs "currentTarget:type" (plus the touch id when not 0) for what reaches each object.
    void listen(std::initializer_list<const char*> types) {
        // The listeners capture these raw pointers; the fixture's shared pointers keep the objects
        // alive for as long as the subscriptions last.
        for (rt::DisplayObject* o : std::initializer_list<rt::DisplayObject*>{&stage, panel.get(), left.get(),
                                                                              right.get(), other.get()}) {
            for (const char* t : types) {
                subs.add(o->listen(t, [this, o](Event& e) {
                    // The cast is unchecked, so only types dispatched as MouseEvent may be passed
                    // to listen.
                    auto& m = static_cast<MouseEvent&>(e);
                    std::string who = o == &stage ? "stage" : o->name();
                    log.push_back(who + ":" + e.type() +
                                  (m.touchPointID ? "#" + std::to_string(m.touchPointID) : ""));
                }));
            }
        }
    }
    // Leaves the log empty, so each expectation sees only what came in since the previous take.
    std::vector<std::string> take() { return std::exchange(log, {}); }
    using L = std::vector<std::string>;
};

TEST_F(Input, ClickGoesToTheReleaseTargetOnlyWhenPressedThere) {
    listen({MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK});
    stage.pointerDown(20, 20);
    stage.pointerUp(25, 25);
    // Each event runs from the target up through its parents to the stage, and the click starts
    // only after the release has bubbled all the way.
    EXPECT_EQ(take(), (L{"left:mouseDown", "panel:mouseDown", "stage:mouseDown", "left:mouseUp",
                         "panel:mouseUp", "stage:mouseUp", "left:click", "panel:click", "stage:click"}));
    stage.pointerDown(20, 20);
    stage.pointerUp(110, 20);  // released on right: no click anywhere
    EXPECT_EQ(take(), (L{"left:mouseDown", "panel:mouseDown", "stage:mouseDown", "right:mouseUp",
                         "panel:mouseUp", "stage:mouseUp"}));
    // Both children end at y = 60, so a point at y = 150 falls through to the panel.
    stage.pointerDown(80, 150);  // panel's own shape
    stage.pointerUp(90, 150);
    EXPECT_EQ(take().back(), "stage:click");
}

TEST_F(Input, TapOnEmptyStageTargetsTheStage) {
    stage.setInputMode(InputMode::Touch);
    listen({MouseEvent::TOUCH_TAP});
    // The boxes reach no further than x = 400, so nothing but the stage itself is under this
    // point.
    stage.pointerDown(800, 700);
    stage.pointerUp(801, 700);
    EXPECT_EQ(take(), (L{"stage:touchTap"}));
}

TEST_F(Input, LocalCoordinatesFollowTheCurrentTarget) {
    std::vector<std::pair<double, double>> seen;
    // Moves left along with its parent, to stage x = 110. The press at (115,12) is then (5,2) in
    // left and (15,12) in panel.
    panel->setX(100);
    for (auto* o : {left.get(), panel.get()})
        o->addEventListener(MouseEvent::CLICK, [&](Event& e) {
            // One event object bubbles through both listeners, so the local coordinates have to be
            // worked out anew for each current target.
            auto& m = static_cast<MouseEvent&>(e);
            seen.push_back({m.localX, m.localY});
        });
    stage.pointerDown(115, 12);
    stage.pointerUp(115, 12);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<double, double>{5, 2}));    // left
    EXPECT_EQ(seen[1], (std::pair<double, double>{15, 12}));  // panel
}

TEST_F(Input, RollOutGoesToEachObjectLeftDeepestFirstWithoutBubbling) {
    listen({MouseEvent::ROLL_OUT});
    // The first move only sets what is under the pointer; there is nothing to roll out of yet.
    stage.pointerMove(20, 20);   // over left
    stage.pointerMove(110, 20);  // left -> right: panel is not left
    EXPECT_EQ(take(), (L{"left:rollOut"}));
    stage.pointerMove(310, 20);  // right -> other
    // The pointer leaves right and also its parent, as other lies outside the panel. The stage
    // contains both places and is not left.
    EXPECT_EQ(take(), (L{"right:rollOut", "panel:rollOut"}));
    stage.pointerMove(320, 20);  // same target: nothing
    stage.pointerDown(320, 20);
    stage.pointerMove(800, 600);  // while pressed
    EXPECT_EQ(take(), (L{"other:rollOut"}));
    // The roll-out already came during the drag, so the release must not repeat it.
    stage.pointerUp(800, 600);
    EXPECT_TRUE(take().empty());
}

TEST_F(Input, TouchReleaseRollsOutOfEverythingUnderTheFinger) {
    stage.setInputMode(InputMode::Touch);
    listen(
        {MouseEvent::TOUCH_BEGIN, MouseEvent::TOUCH_END, MouseEvent::TOUCH_TAP, MouseEvent::TOUCH_ROLL_OUT});
    stage.pointerDown(20, 20, 3);
    stage.pointerUp(20, 20, 3);
    // A lifted finger is over nothing any more, so the roll-outs follow the tap, deepest object
    // first. The stage gets none.
    EXPECT_EQ(take(), (L{"left:touchBegin#3", "panel:touchBegin#3", "stage:touchBegin#3", "left:touchEnd#3",
                         "panel:touchEnd#3", "stage:touchEnd#3", "left:touchTap#3", "panel:touchTap#3",
                         "stage:touchTap#3", "left:touchRollOut#3", "panel:touchRollOut#3"}));
}

TEST_F(Input, SeveralTouchHoldsKeepTheirOwnPressTargets) {
    stage.setInputMode(InputMode::Touch);
    std::vector<std::string> taps;
    std::vector<bool> primaries;
    for (auto* o : {left.get(), right.get(), other.get()})
        o->addEventListener(MouseEvent::TOUCH_TAP, [&taps, o](Event& e) {
            // Counts a tap only on the object it was aimed at, not one that bubbled up to it.
            if (e.target() == o)
                taps.push_back(o->name() + "#" + std::to_string(static_cast<MouseEvent&>(e).touchPointID));
        });
    stage.addEventListener(MouseEvent::TOUCH_BEGIN, [&](Event& e) {
        primaries.push_back(static_cast<MouseEvent&>(e).isPrimaryTouchPoint);
    });
    stage.pointerDown(20, 20, 1);   // left
    stage.pointerDown(110, 20, 2);  // right
    stage.pointerDown(310, 20, 7);  // other
    stage.pointerMove(120, 30, 2);
    stage.pointerUp(120, 30, 2);  // right, where 2 began
    // The release point is on right, so a tap here would mean that hold 1 had taken over the press
    // target of hold 2.
    stage.pointerUp(110, 20, 1);  // 1 began on left: no tap
    stage.pointerUp(311, 20, 7);
    EXPECT_EQ(taps, (std::vector<std::string>{"right#2", "other#7"}));
    // Holds 2 and 7 begin while hold 1 is still down, so only the first press is primary.
    EXPECT_EQ(primaries, (std::vector<bool>{true, false, false}));
}

// A press is primary when no other hold is down, however many there are; a second press of the
// one hold still down keeps it primary.
TEST_F(Input, PrimaryWhenNoOtherHoldIsDown) {
    stage.setInputMode(InputMode::Touch);
    std::vector<bool> primaries;
    stage.addEventListener(MouseEvent::TOUCH_BEGIN, [&](Event& e) {
        primaries.push_back(static_cast<MouseEvent&>(e).isPrimaryTouchPoint);
    });
    stage.pointerDown(20, 20, 4);
    stage.pointerDown(20, 20, 4);
    for (int id = 100; id < 1100; ++id) stage.pointerDown(310, 20, id);
    // Hold 4 is already down, but so are a thousand others, which makes this press not primary.
    stage.pointerDown(20, 20, 4);
    for (int id = 100; id < 1100; ++id) stage.pointerUp(310, 20, id);
    // The others are released by now, so hold 4 is alone again.
    stage.pointerDown(20, 20, 4);
    stage.pointerUp(20, 20, 4);
    stage.pointerDown(20, 20, 5);
    // Two presses of 4, a thousand others, then 4 twice and 5 once: 2 + 1000 + 3 = 1005.
    ASSERT_EQ(primaries.size(), 1005u);
    EXPECT_TRUE(primaries[0] && primaries[1]);
    // The range covers indexes 2 to 1002: the thousand other holds and the press of 4 made while
    // they were down.
    EXPECT_EQ(std::count(primaries.begin() + 2, primaries.begin() + 1003, true), 0);
    EXPECT_TRUE(primaries[1003] && primaries[1004]);
}

TEST_F(Input, TapNeedsThePressTargetUnderTheReleasePoint) {
    int clicks = 0;
    left->addEventListener(MouseEvent::CLICK, [&](Event&) { ++clicks; });
    stage.pointerDown(20, 20);
    panel->removeChild(left);
    panel->addChild(left);  // the same object back in place
    stage.pointerUp(20, 20);
    // The press target is matched by identity at the release, so leaving the tree for a moment in
    // between does not cancel the click.
    EXPECT_EQ(clicks, 1);
    stage.pointerDown(20, 20);
    panel->removeChild(left);
    // With left gone the release lands on the panel, which was not the press target.
    stage.pointerUp(20, 20);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Input, ShowAllMapsDevicePixelsToDesignPixels) {
    stage.resizeScreen(2048, 1536);
    stage.setDesignSize(1024, 768);
    // The design size alone changes nothing yet; the stage reports device pixels until ShowAll is
    // set.
    EXPECT_EQ(stage.stageWidth(), 2048);
    stage.setScaleMode(rt::ScaleMode::ShowAll);
    EXPECT_EQ(stage.stageWidth(), 1024);
    EXPECT_EQ(stage.stageHeight(), 768);
    EXPECT_EQ(stage.fullScreenWidth(), 2048);
    // 2048 / 1024 and 1536 / 768 are both 2, so the scale is even and no offset is needed to
    // centre the picture.
    EXPECT_EQ(stage.deviceTransform(), (rt::Matrix{2, 0, 0, 2, 0, 0}));
    double sx = 0, sy = 0;
    other->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event& e) {
        sx = static_cast<MouseEvent&>(e).stageX;
        sy = static_cast<MouseEvent&>(e).stageY;
    });
    // Taken as design pixels, x = 700 would miss other, which spans 300 to 400, so the listener
    // also proves that hit testing uses mapped coordinates.
    stage.pointerDown(700, 100);  // design (350, 50): on other
    EXPECT_EQ(sx, 350);
    EXPECT_EQ(sy, 50);
    EXPECT_EQ(stage.lastPointer(), (rt::Point{350, 50}));
    stage.setScaleMode(rt::ScaleMode::NoScale);
    EXPECT_EQ(stage.deviceTransform(), rt::Matrix{});
}

TEST_F(Input, ResizeIsDispatchedOnTheStage) {
    int resizes = 0;
    stage.addEventListener(Event::RESIZE, [&](Event&) {
        ++resizes;
        // The new size must be in place before the event goes out, since listeners lay themselves
        // out from it.
        EXPECT_EQ(stage.fullScreenWidth(), 800);
    });
    stage.resizeScreen(800, 600);
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(stage.stageHeight(), 600);
}

TEST_F(Input, KeysGoToTheFocusAndBubble) {
    std::vector<std::string> seen;
    left->addEventListener(rt::KeyboardEvent::KEY_DOWN, [&](Event&) { seen.push_back("left"); });
    stage.addEventListener(rt::KeyboardEvent::KEY_DOWN, [&](Event& e) {
        seen.push_back("stage");
        if (static_cast<rt::KeyboardEvent&>(e).keyCode == rt::Keys::BACK) e.preventDefault();
    });
    // The result is false when a listener prevented the default action. Only BACK on key down does
    // so here, so MENU and the release of BACK return true.
    EXPECT_FALSE(stage.keyDown(rt::Keys::BACK));
    EXPECT_TRUE(stage.keyDown(rt::Keys::MENU));
    EXPECT_TRUE(stage.keyUp(rt::Keys::BACK));
    // Without a focus the keys go straight to the stage and left hears nothing. The key up leaves
    // no entry, as only KEY_DOWN is listened to.
    EXPECT_EQ(seen, (std::vector<std::string>{"stage", "stage"}));
    seen.clear();
    stage.setFocus(left.get());
    EXPECT_FALSE(stage.keyDown(rt::Keys::BACK));
    EXPECT_EQ(seen, (std::vector<std::string>{"left", "stage"}));
    panel->removeChild(left);  // leaving the stage drops the focus
    EXPECT_EQ(stage.focus(), nullptr);
}

TEST_F(Input, OrientationChangeCanBeVetoed) {
    std::vector<std::string> seen;
    // Captured by reference, so changing it later turns the same listener from refusing to
    // allowing.
    bool veto = true;
    stage.addEventListener(rt::OrientationEvent::ORIENTATION_CHANGING, [&](Event& e) {
        auto& o = static_cast<rt::OrientationEvent&>(e);
        seen.push_back("changing:" + o.beforeOrientation + ">" + o.afterOrientation);
        if (veto) e.preventDefault();
    });
    stage.addEventListener(rt::OrientationEvent::ORIENTATION_CHANGE, [&](Event& e) {
        auto& o = static_cast<rt::OrientationEvent&>(e);
        seen.push_back("change:" + o.beforeOrientation + ">" + o.afterOrientation);
    });
    // A refused request returns false, keeps the old orientation and sends no ORIENTATION_CHANGE.
    EXPECT_FALSE(stage.requestOrientation(rt::Orientation::ROTATED_RIGHT));
    EXPECT_EQ(stage.orientation(), rt::Orientation::ROTATED_LEFT);
    veto = false;
    EXPECT_TRUE(stage.requestOrientation(rt::Orientation::ROTATED_RIGHT));
    EXPECT_EQ(stage.orientation(), rt::Orientation::ROTATED_RIGHT);
    EXPECT_EQ(seen, (std::vector<std::string>{"changing:rotatedLeft>rotatedRight",
                                              "changing:rotatedLeft>rotatedRight",
                                              "change:rotatedLeft>rotatedRight"}));
}

TEST(TraceTest, RateAndTraceRecordsReachTheSinks) {
    rt::Runtime runtime(1024, 768);
    std::vector<std::pair<std::string, nlohmann::json>> got;
    int id = rt::Trace::addSink([&](const std::string& k, const nlohmann::json& f) {
        got.push_back({k, f});
    });
    runtime.stage().setFrameRate(60);
    runtime.stage().setFrameRate(0);
    rt::trace("VERSION: 1");
    // Removed before the assertions: ASSERT_EQ returns early on failure and would leave a global
    // sink writing to a destroyed vector.
    rt::Trace::removeSink(id);
    rt::trace("unseen");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, "rate");
    EXPECT_EQ(got[0].second["fps"], 60);
    // A rate of zero is accepted and recorded like any other.
    EXPECT_EQ(got[1].second["fps"], 0);
    EXPECT_EQ(runtime.stage().frameRate(), 0);
    EXPECT_EQ(got[2].first, "trace");
    EXPECT_EQ(got[2].second["msg"], "VERSION: 1");
}

TEST(TraceTest, SinkRemovedBySinkIsNotCalledForThatRecord) {
    int second = 0, secondId = 0;
    // Captures secondId by reference because the second sink gets its id only after this one is
    // registered.
    int first = rt::Trace::addSink(
        [&](const std::string&, const nlohmann::json&) { rt::Trace::removeSink(secondId); });
    secondId = rt::Trace::addSink([&](const std::string&, const nlohmann::json&) { ++second; });
    rt::trace("x");
    rt::Trace::removeSink(first);
    // The first sink runs earlier and removes the second while the record is still being handed
    // out, so the second must be skipped even though it was registered when the record was sent.
    EXPECT_EQ(second, 0);
}

}  // namespace
