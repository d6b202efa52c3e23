// The button family: tap-sound registration and requests, the tap sequence of each kind, the hit
// area, the propagation rule through nested buttons, greyed buttons, holds and disposal.
#include <gtest/gtest.h>

#include "game/events/GameButtonEvent.h"
#include "game/kit/clip_kit.h"
#include "game/params/InteractiveParams.h"
#include "game/view/buttons/ClickAndHold.h"
#include "game/view/buttons/MultiFrameButton.h"
#include "game/view/buttons/PlayStopButton.h"
#include "game/view/buttons/SimpleTouchButton.h"
#include "game/view/buttons/TwoFrameButton.h"

namespace kit_test {
namespace {

using tovina::ClickAndHold;
using tovina::CoreTapButton;
using tovina::GameButtonEvent;
using tovina::GameSoundEvent;
using tovina::MultiFrameButton;
using tovina::PlayStopButton;
using tovina::SimpleTouchButton;
using tovina::TwoFrameButton;
using Names = std::vector<std::string>;

// Exposes what frame scripts and subclasses use.
template <class B>
class Probe : public B {
  public:
    using B::frameID;
    using B::playSound;
    using B::repeat;
    using B::sound;
    using B::stopAllSounds;
    using B::stopSound;
};

// What reaches the button's owner: its callbacks, its GameButtonEvents and the raw presses that
// get past it.
struct Seen {
    // A complete tap on a working button adds one to `taps`, one to `ups` and two to `events`,
    // since press and release each send a GameButtonEvent. `presses` stays at 0 as long as the
    // button keeps the raw press to itself.
    int taps = 0, ups = 0, events = 0, presses = 0;
};

// The holder stands between the stage and the button under test. Its listeners count what bubbles
// past the button, so a press that the button stops leaves no mark there.
class ButtonTest : public ClipKitTest {
  protected:
    ButtonTest() {
        holder = rt::make<rt::Sprite>();
        stage().addChild(holder);
        holder->addEventListener(GameButtonEvent::BUTTON_CLICKED, [this](rt::Event&) { ++seen.events; });
        holder->addEventListener(tovina::InteractiveParams::classState().DOWN,
                                 [this](rt::Event&) { ++seen.presses; });
    }

    // Both callbacks are set from outside, as an owner would do it, and take the common base type,
    // so one helper serves the different kinds of tap button.
    template <class B>
    void watch(B& b) {
        b.onTapFunction = [this](CoreTapButton&) { ++seen.taps; };
        b.onUpFunction = [this](CoreTapButton&) { ++seen.ups; };
    }
    // The painted square covers 100 to 150 on both axes of the stage, which is what the fixed
    // pointer position 110, 110 relies on. The button joins the display last, with its drawing and
    // position ready.
    template <class B>
    std::shared_ptr<B> put(std::shared_ptr<B> b) {
        paint(*b);
        b->setX(100);
        b->setY(100);
        holder->addChild(b);
        return b;
    }

    // A talk clip: registers "tovina"/"00" on frame 1, one segment per variant, each ending with
    // repeat.
    std::shared_ptr<Probe<PlayStopButton>> talkClip(bool registers = true) {
        // The label suffix is the variant number: variant 1 starts at frame 10 and variant 2 at
        // frame 20, while plain "fps30" on frame 1 is the default segment.
        auto b = build<Probe<PlayStopButton>>(timeline(30, {{"fps30", 1}, {"fps30_1", 10}, {"fps30_2", 20}}),
                                              [registers](Probe<PlayStopButton>& c) {
                                                  // The script holds the clip by reference. A shared
                                                  // pointer here would make the clip own itself
                                                  // through its own script and keep it alive for ever.
                                                  c.addFrameScript(1, [&c, registers] {
                                                      c.stop();
                                                      // Running this script again does no harm, since
                                                      // `sound` does not add a name that is already in the
                                                      // list.
                                                      if (registers) c.sound("Tovina", "00");
                                                  });
                                                  // Each of these frames closes a segment: 9 is the
                                                  // last before label 10, 19 the last before label 20.
                                                  for (int f : {9, 19, 29})
                                                      c.addFrameScript(f, [&c] { c.repeat(); });
                                              });
        watch(*b);
        return put(b);
    }

    void tapButton() { tap(110, 110); }

    std::shared_ptr<rt::Sprite> holder;
    Seen seen;
};

TEST_F(ButtonTest, TapSoundsRegisterGroupFirstLowerCasedWithoutDuplicates) {
    auto b = build<Probe<CoreTapButton>>(timeline(1));
    EXPECT_FALSE(b->sounds.has_value());
    // An empty group falls back to "default", and a given one is lower-cased before it is kept.
    b->sound("", "a");
    EXPECT_EQ(b->soundGroup(), "default");
    b->sound("Tovina", "b");
    EXPECT_EQ(b->soundGroup(), "tovina");
    // The name "a" is already listed, so the list stays as it is, but the group still changes: the
    // last call sets the group for the whole button.
    b->sound("Demo", "a");
    EXPECT_EQ(b->soundGroup(), "demo");
    EXPECT_EQ(*b->sounds, (Names{"a", "b"}));
    b->setSoundName("c");
    b->setSoundName("c");
    EXPECT_EQ(*b->sounds, (Names{"a", "b", "c"}));
    EXPECT_EQ(b->soundGroup(), "demo");
    // Setting the whole list skips the duplicate check and keeps empty entries, because positions
    // in it carry meaning, as in the two-frame button. Setting the group directly likewise keeps
    // its capitals.
    b->setSounds({"", "x", "x"});
    EXPECT_EQ(*b->sounds, (Names{"", "x", "x"}));
    b->setSoundGroup("MiXed");
    EXPECT_EQ(b->soundGroup(), "MiXed");
    EXPECT_TRUE(sound.requests.empty());  // registering plays nothing
}

TEST_F(ButtonTest, PlaySoundNeedsTheDisplayAListAndANonEmptyEntry) {
    auto b = build<Probe<CoreTapButton>>(timeline(1));
    // The 5 is a marker: it stays as long as no answer from the sound side is written into
    // `frameID`.
    b->frameID = 5;
    b->setSounds({"", "x"});
    // This sets the group. "x" is already in the list, so index 1 still points to it.
    b->sound("Kot", "x");
    sound.answer("x", {2});

    b->playSound(1);  // off the display
    EXPECT_TRUE(sound.requests.empty());
    EXPECT_EQ(b->frameID, 5);

    holder->addChild(b);
    // Index 0 is the empty entry, 2 is one past the end and -1 lies before the start. Each must be
    // dropped without a request, which also leaves the queued answer 2 for the valid call below.
    for (int index : {0, 2, -1}) b->playSound(index);
    EXPECT_TRUE(sound.requests.empty());
    EXPECT_EQ(b->frameID, 5);

    b->playSound(1);
    ASSERT_EQ(sound.requests.size(), 1u);
    EXPECT_EQ(sound.requests[0].name, "x");
    EXPECT_EQ(sound.requests[0].group, "kot");
    EXPECT_TRUE(sound.requests[0].bubbles);
    EXPECT_EQ(b->frameID, 2);

    // Stops go out off the display too; stopping them all includes the "" entry.
    holder->removeChild(b);
    sound.clear();
    b->stopSound(1);
    // Stopping the empty entry by its index sends nothing, unlike `stopAllSounds`, which sends a
    // request for each entry.
    b->stopSound(0);
    EXPECT_EQ(sound.stopped(), Names{"x"});
    EXPECT_TRUE(sound.requests[0].bubbles);
    sound.clear();
    b->stopAllSounds();
    EXPECT_EQ(sound.stopped(), (Names{"", "x"}));
    EXPECT_EQ(sound.requests[0].group, "kot");
}

TEST_F(ButtonTest, PlayStopButtonPlaysTheSegmentOfTheVariantThenRests) {
    auto b = talkClip();
    // The first request is answered with variant 1 and the second with variant 2, so the two taps
    // lead to frames 10 and 20.
    sound.answer("00", {1, 2});

    press(110, 110);
    ASSERT_EQ(sound.played(), Names{"00"});
    EXPECT_EQ(sound.requests[0].group, "tovina");
    EXPECT_TRUE(sound.requests[0].bubbles);
    EXPECT_EQ(b->currentFrame(), 10);
    EXPECT_TRUE(b->playing);
    EXPECT_EQ(seen.taps, 1);
    // The press alone has sent one event; the release adds the second.
    EXPECT_EQ(seen.events, 1);
    EXPECT_EQ(seen.presses, 0);  // stopped at the button
    release(110, 110);
    EXPECT_EQ(seen.ups, 1);
    EXPECT_EQ(seen.events, 2);

    // Nine steps from frame 10 reach 19, where `repeat` sends the clip back to rest on frame 1 and
    // clears `playing`, so that the next press can start a segment again.
    frames(9);  // frame 19: repeat
    EXPECT_EQ(b->currentFrame(), 1);
    EXPECT_FALSE(b->isPlaying());
    EXPECT_FALSE(b->playing);

    tapButton();
    EXPECT_EQ(b->currentFrame(), 20);

    // Pressed while its segment plays: no request and no new segment, but the callback and event.
    frames(2);
    tapButton();
    EXPECT_EQ(sound.played().size(), 2u);
    EXPECT_EQ(b->currentFrame(), 22);
    EXPECT_EQ(seen.taps, 3);
    // Three taps with two events each make 6, though the third asked for no sound. Owners hear of
    // a tap whether or not it starts a segment.
    EXPECT_EQ(seen.events, 6);
}

TEST_F(ButtonTest, PlayStopButtonWhoseSoundMerelyContinuesPlaysNoSegment) {
    auto b = talkClip();
    // The answer -1 means no variant was started. The request has gone out, but the button stays
    // on frame 1, while the callback and both events still come.
    sound.answer("00", {-1});
    tapButton();
    EXPECT_EQ(sound.played(), Names{"00"});
    EXPECT_EQ(b->currentFrame(), 1);
    EXPECT_FALSE(b->isPlaying());
    EXPECT_FALSE(b->playing);
    EXPECT_EQ(seen.taps, 1);
    EXPECT_EQ(seen.events, 2);
}

TEST_F(ButtonTest, PlayStopButtonWithoutSoundsPlaysItsDefaultSegment) {
    auto b = talkClip(false);
    tapButton();
    EXPECT_TRUE(sound.requests.empty());
    // With no list there is no request and so no answer: `frameID` stays 0 and the button plays
    // the plain "fps30" segment, which begins on frame 1.
    EXPECT_EQ(b->frameID, 0);
    EXPECT_TRUE(b->isPlaying());
    EXPECT_EQ(b->currentFrame(), 1);
    frames(1);
    EXPECT_EQ(b->currentFrame(), 2);  // from frame 1 on: the jump to it ran no `stop`
}

TEST_F(ButtonTest, GreyedButtonNeverActsAlsoAfterRejoiningTheDisplay) {
    auto b = talkClip();
    b->setEnabled(false);
    tapButton();
    // Rejoining the display must not bring the button's press handling back while it is disabled,
    // so the second tap is made after a round trip.
    holder->removeChild(b);
    holder->addChild(b);
    tapButton();
    EXPECT_TRUE(sound.requests.empty());
    EXPECT_FALSE(b->isPlaying());
    // The counters can't go below 0, so a sum of 0 proves that each of them is 0.
    EXPECT_EQ(seen.taps + seen.ups + seen.events, 0);
    EXPECT_EQ(seen.presses, 2);  // a greyed button does not swallow the press

    b->setEnabled(true);
    tapButton();
    EXPECT_EQ(sound.played(), Names{"00"});
    EXPECT_EQ(seen.taps, 1);
}

TEST_F(ButtonTest, InactiveButtonStopsItsSegmentAndSendsNoEvents) {
    auto b = talkClip();
    sound.answer("00", {1});
    tapButton();
    frames(3);
    ASSERT_EQ(b->currentFrame(), 13);
    // Turning the button inactive puts it on the first frame of the running segment, 10 and not
    // the rest frame 1, and stops it there. It also switches `dispatch` off.
    b->setActive(false);
    EXPECT_FALSE(b->dispatch);
    EXPECT_EQ(b->currentFrame(), 10);
    EXPECT_FALSE(b->isPlaying());
    EXPECT_FALSE(b->playing);
    // The first tap has already sent its events, so the check is that the count stays the same.
    // The callback still runs, which is why `taps` goes to 2.
    int events = seen.events;
    tapButton();
    EXPECT_EQ(seen.events, events);
    EXPECT_EQ(seen.taps, 2);
}

// Entry 0 of the list belongs to state 1 and entry 1 to state 2. A switch first concerns the state
// being left, whose sound is stopped, and then the new one, whose sound is played.
TEST_F(ButtonTest, TwoFrameButtonTogglesWithASoundForEachSwitch) {
    auto b = build<TwoFrameButton>(timeline(2), [](TwoFrameButton& c) {
        c.addFrameScript(1, [&c] {
            c.stop();
            c.setSounds({"to1", "to2"});
        });
    });
    watch(*b);
    put(b);

    tapButton();
    EXPECT_EQ(sound.stopped(), Names{"to1"});
    EXPECT_EQ(sound.played(), Names{"to2"});
    EXPECT_EQ(b->state(), 2u);
    EXPECT_EQ(b->currentFrame(), 2);
    EXPECT_EQ(seen.taps, 1);

    sound.clear();
    tapButton();
    EXPECT_EQ(sound.stopped(), Names{"to2"});
    EXPECT_EQ(sound.played(), Names{"to1"});
    EXPECT_EQ(b->currentFrame(), 1);

    sound.clear();
    // The button is already in state 1, so setting it again must not restart or stop a sound.
    b->setState(1);
    EXPECT_TRUE(sound.requests.empty());
    // `showState` changes the frame without a play request, unlike `setState` or a tap.
    b->showState(2);
    EXPECT_TRUE(sound.played().empty());
    EXPECT_EQ(b->currentFrame(), 2);

    // A silent switch; rejoining shows the state's frame.
    b->setSounds({"", "to2"});
    sound.clear();
    b->setState(1);
    EXPECT_TRUE(sound.played().empty());
    b->showState(2);
    holder->removeChild(b);
    // Moving the clip by hand while it is off the display sets its frame apart from its state.
    // Rejoining must bring frame 2 back from the state.
    b->gotoAndStop(1);
    holder->addChild(b);
    EXPECT_EQ(b->currentFrame(), 2);
}

TEST_F(ButtonTest, GreyedTwoFrameButtonDoesNotSwitch) {
    auto b = build<TwoFrameButton>(timeline(2));
    // The sounds are set so that an unwanted switch would show up as a request as well as a
    // changed state.
    b->setSounds({"to1", "to2"});
    watch(*b);
    put(b);
    b->setEnabled(false);
    tapButton();
    EXPECT_EQ(b->state(), 1u);
    EXPECT_TRUE(sound.requests.empty());
    EXPECT_EQ(seen.presses, 1);
}

class MultiFrameTest : public ButtonTest {
  protected:
    // Steps 1..4, 5..8, 9..12 (wrapping to the rest on frame 1); step 2 brings its own area.
    std::shared_ptr<MultiFrameButton> stepper() {
        // The factory is a fixture member because the clip gets a plain pointer to it, and the
        // area is first needed on frame 4, after this function has returned.
        factory.defineSquare("box");
        auto b = build<MultiFrameButton>(
            timeline(12, {}, {place("box", "area", 4, 7)}),
            [](MultiFrameButton& c) {
                c.addFrameScript(1, [&c] {
                    c.stop();
                    c.setSounds({"a", "b", "c"});
                });
                c.addFrameScript(4, [&c] { c.stop(); });
                c.addFrameScript(8, [&c] { c.stop(); });
            },
            "", &factory);
        watch(*b);
        return put(b);
    }
    Factory factory;
};

TEST_F(MultiFrameTest, EachPressPlaysTheNextStepAndTheNextSound) {
    auto b = stepper();
    // Were `id` used as the index, 7 would lie outside the three sounds and nothing would play.
    b->id = 7;  // the owner's number does not pick the sound
    tapButton();
    frames(3);
    EXPECT_EQ(b->currentFrame(), 4);
    EXPECT_FALSE(b->isPlaying());
    // The step's stop applied the frame's hit area.
    auto area = b->area();
    ASSERT_TRUE(area);
    EXPECT_EQ(b->hitArea(), area.get());
    EXPECT_FALSE(area->visible());

    // The hit area is now the 40 by 40 square, which covers 100 to 140 on the stage, so the tap at
    // 110 still lands.
    tapButton();
    frames(4);
    EXPECT_EQ(b->currentFrame(), 8);
    tapButton();
    // Frame 8 to 12 takes four steps, and the fifth wraps to frame 1, whose script stops the clip.
    // The next press therefore counts as step 1 and plays "a" again.
    frames(5);  // runs to the end and wraps to the rest on frame 1
    EXPECT_EQ(b->currentFrame(), 1);
    EXPECT_FALSE(b->isPlaying());
    tapButton();
    EXPECT_EQ(sound.played(), (Names{"a", "b", "c", "a"}));
    EXPECT_EQ(b->step(), 1);
    EXPECT_EQ(b->id, 7);
    EXPECT_EQ(seen.taps, 4);
}

TEST_F(MultiFrameTest, PressWhileAStepRunsIsIgnoredButItsReleaseIsReported) {
    auto b = stepper();
    tapButton();
    // One step leads to frame 2, short of the stop on frame 4, so the step is still running when
    // the second press comes.
    frames(1);
    // The first tap has raised the counters, so the later checks compare with this copy.
    Seen before = seen;
    press(110, 110);
    EXPECT_EQ(sound.played(), Names{"a"});
    EXPECT_EQ(seen.taps, before.taps);
    EXPECT_EQ(seen.events, before.events);
    EXPECT_EQ(seen.presses, 0);  // stopped all the same
    release(110, 110);
    EXPECT_EQ(seen.ups, before.ups + 1);
    EXPECT_EQ(seen.events, before.events + 1);
}

class HoldTest : public ButtonTest {
  protected:
    // Rests on frame 1; the held segment starts at "fps30" (frame 5) and loops from frame 6.
    std::shared_ptr<Probe<ClickAndHold>> holdClip() {
        auto b = build<Probe<ClickAndHold>>(timeline(10, {{"fps30", 5}}), [](Probe<ClickAndHold>& c) {
            c.addFrameScript(1, [&c] {
                c.stop();
                c.setSoundName("buzz");
            });
            c.addFrameScript(10, [&c] { c.repeat(); });
        });
        // A hold reports through its own pair of callbacks, so the counters of `watch` are not
        // used here.
        b->touchBegin = [this](ClickAndHold&) { ++begins; };
        b->touchEnd = [this](ClickAndHold&) { ++ends; };
        put(b);
        // Joining the display leaves the clip on frame 5, the first of its segment, so it is set
        // to its rest frame by hand before a test starts.
        b->gotoAndStop(1);
        return b;
    }
    int begins = 0, ends = 0;
};

TEST_F(HoldTest, HoldPlaysAndLoopsUntilRelease) {
    auto b = holdClip();
    press(110, 110);
    EXPECT_TRUE(b->isClicked);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(b->currentFrame(), 5);
    EXPECT_TRUE(b->isPlaying());
    EXPECT_EQ(sound.played(), Names{"buzz"});
    EXPECT_EQ(seen.presses, 0);

    // Five steps lead from 5 to 10, where `repeat` jumps to 6 at once. From there four steps reach
    // 10 again, so later rounds are one step shorter than the first.
    frames(5);  // frame 10: repeat goes on after the default segment's first frame
    EXPECT_EQ(b->currentFrame(), 6);
    frames(4);
    EXPECT_EQ(b->currentFrame(), 6);

    release(110, 110);
    EXPECT_FALSE(b->isClicked);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(b->currentFrame(), 1);
    EXPECT_FALSE(b->isPlaying());
    EXPECT_EQ(sound.stopped(), Names{"buzz"});
    EXPECT_EQ(seen.events, 0);  // no GameButtonEvent

    press(110, 110);  // listening for press again
    EXPECT_EQ(begins, 2);
}

TEST_F(HoldTest, DraggingOffTheButtonEndsTheHold) {
    auto b = holdClip();
    press(110, 110);
    // The pointer leaves the square while still down, which ends the hold just as a release would.
    // The real release afterwards finds no hold, so `ends` stays at 1.
    stage().pointerMove(600, 600);
    EXPECT_FALSE(b->isClicked);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(b->currentFrame(), 1);
    EXPECT_EQ(sound.stopped(), Names{"buzz"});
    release(600, 600);
    EXPECT_EQ(ends, 1);
}

TEST_F(HoldTest, WithDispatchOffAPressOnlyReportsItself) {
    auto b = holdClip();
    // With `dispatch` off, `touchBegin` is still called, but no hold begins: there is no sound, no
    // segment and no `isClicked`, and so the release has nothing to end.
    b->dispatch = false;
    press(110, 110);
    EXPECT_EQ(begins, 1);
    EXPECT_FALSE(b->isClicked);
    EXPECT_EQ(b->currentFrame(), 1);
    EXPECT_TRUE(sound.requests.empty());
    release(110, 110);
    EXPECT_EQ(ends, 0);
}

TEST_F(HoldTest, ReleaseEndsTheHoldEvenWhenDispatchWasSwitchedOffMeanwhile) {
    auto b = holdClip();
    press(110, 110);
    // Ending a hold depends on the hold having begun, not on the flag at that moment. Otherwise
    // the sound and the loop would run on with no release left to stop them.
    b->dispatch = false;
    release(110, 110);
    EXPECT_FALSE(b->isClicked);
    EXPECT_EQ(b->currentFrame(), 1);
    EXPECT_FALSE(b->isPlaying());
    EXPECT_EQ(sound.stopped(), Names{"buzz"});
    EXPECT_EQ(ends, 1);
}

TEST_F(HoldTest, LeavingTheDisplayWhileHeldStopsItsSoundsAndRejoiningRests) {
    auto b = holdClip();
    press(110, 110);
    // Leaving the display clears the hold and stops the sound but does not call `touchEnd`: `ends`
    // is still 0 further down.
    holder->removeChild(b);
    EXPECT_FALSE(b->isClicked);
    EXPECT_EQ(sound.stopped(), Names{"buzz"});

    holder->addChild(b);
    // Rejoining puts the clip on the first frame of its segment, stopped, and not on frame 1,
    // where a release would have put it.
    EXPECT_EQ(b->currentFrame(), 5);
    EXPECT_FALSE(b->isPlaying());
    sound.clear();
    stage().pointerMove(600, 600);  // a stale roll-out ends nothing
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(sound.requests.empty());
    press(110, 110);
    EXPECT_EQ(begins, 2);
    EXPECT_TRUE(b->isClicked);
}

TEST_F(ButtonTest, SimpleTouchButtonActsOnlyWhileShown) {
    auto b = build<SimpleTouchButton>(timeline(1));
    watch(*b);
    put(b);
    EXPECT_DOUBLE_EQ(b->alpha(), 0.3);
    tapButton();
    EXPECT_EQ(seen.taps + seen.ups + seen.events, 0);

    // Positions are cut to whole numbers towards zero: -3.7 becomes -3 and -20.5 becomes -20.
    // Setting the start also moves the button there.
    b->endPosition(-3.7, 8.2);
    b->startPosition(100.7, -20.5);
    EXPECT_EQ(b->start, (rt::Point{100, -20}));
    EXPECT_EQ(b->end, (rt::Point{-3, 8}));
    EXPECT_DOUBLE_EQ(b->x(), 100);
    EXPECT_DOUBLE_EQ(b->y(), -20);
    // With `false` as the third argument the start is stored but the button stays where it is.
    b->startPosition(5.9, 5.9, false);
    EXPECT_DOUBLE_EQ(b->x(), 100);
    // The button was left at y -20, where a tap at 110, 110 would miss it. This brings it back
    // under the pointer.
    b->startPosition(100, 100);

    b->setShow(true);
    EXPECT_DOUBLE_EQ(b->alpha(), 1);
    // Showing the button just sets the target of its move. No frame is stepped before the tap, so
    // the button still stands at 100, 100.
    ASSERT_TRUE(b->tweenTo);
    EXPECT_EQ(*b->tweenTo, b->end);
    tapButton();
    EXPECT_EQ(seen.taps, 1);
    EXPECT_EQ(seen.events, 2);

    b->setShow(false);
    EXPECT_DOUBLE_EQ(b->alpha(), 0.3);
    EXPECT_EQ(*b->tweenTo, b->start);
    tapButton();
    EXPECT_EQ(seen.taps, 1);

    // Leaving the display makes it inactive.
    b->setShow(true);
    holder->removeChild(b);
    holder->addChild(b);
    EXPECT_DOUBLE_EQ(b->alpha(), 0.3);
    tapButton();
    EXPECT_EQ(seen.taps, 1);
}

TEST_F(ButtonTest, SimpleTouchButtonSkinIsReplacedWhole) {
    auto b = build<SimpleTouchButton>(timeline(1));
    auto first = rt::make<rt::Sprite>();
    // The skin is given as a function that makes it. This one hands back a known sprite so that
    // its parent can be followed after the swap.
    b->setSkinClass([&first] { return first; });
    EXPECT_EQ(b->skinClip(), first);
    EXPECT_EQ(first->parent(), b.get());
    b->setSkinClass([] { return rt::make<rt::Shape>(); });
    // The old skin must leave the button, or skins would pile up with each change; the child count
    // of 1 confirms it.
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(b->numChildren(), 1);
    EXPECT_NE(b->skinClip(), first);
}

TEST_F(ButtonTest, AreaChildBecomesTheHitAreaAndPlainChildrenStopTakingInput) {
    Factory factory;
    factory.defineSquare("box");
    factory.define<rt::Sprite>("art");
    factory.define<PlayStopButton>("nested");
    auto b = build<PlayStopButton>(timeline(1, {},
                                            {place("art", "art", 1, 1, 1), place("box", "area", 1, 1, 2),
                                             place("nested", "inner", 1, 1, 3)}),
                                   {}, "", &factory);
    watch(*b);
    // The button is placed without `put`, whose 50 by 50 square would lie under the point 145, 145
    // that has to miss.
    b->setX(100);
    b->setY(100);
    holder->addChild(b);

    auto area = b->area();
    ASSERT_TRUE(area);
    EXPECT_EQ(b->hitArea(), area.get());
    EXPECT_FALSE(area->visible());
    // A plain child that took input could become the target of a press meant for the button. A
    // nested button keeps its input because it has to react by itself.
    EXPECT_FALSE(b->child<rt::Sprite>("art")->mouseEnabled());
    EXPECT_TRUE(b->child<PlayStopButton>("inner")->mouseEnabled());

    // The area covers 100 to 140 on the stage, so 120 is inside and 145 outside. Being hidden does
    // not stop it from taking the press.
    tap(120, 120);  // inside the hidden area
    EXPECT_EQ(seen.taps, 1);
    tap(145, 145);  // the button draws nothing there
    EXPECT_EQ(seen.taps, 1);
}

struct NestCase {
    const char* what;
    bool stepper;  // the inner button is a MultiFrameButton
    // Both flags are set on the inner button. `outerReached` tells whether the outer button's own
    // tap callback must run as a result.
    bool propagateEvents, bubbles;
    bool outerReached;
};

TEST_F(ButtonTest, NestedButtonsDoNotTriggerTheButtonsAroundThem) {
    const std::vector<NestCase> cases = {
        {"stopped at the inner button", false, false, false, false},
        {"propagateEvents lets it on", false, true, false, true},
        {"bubbles lets it on", false, false, true, true},
        {"a stepper looks at bubbles alone", true, true, false, false},
        {"a stepper with bubbles lets it on", true, false, true, true},
    };
    for (const NestCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto outer = build<PlayStopButton>(timeline(1));
        std::shared_ptr<CoreTapButton> inner;
        if (c.stepper)
            inner = build<MultiFrameButton>(timeline(1));
        else
            inner = build<PlayStopButton>(timeline(1));
        paint(*inner);
        // The inner square lies at 110 to 160 on the stage and the outer one at 100 to 150, so the
        // press at 115 is over both and the inner button, being on top, gets it first.
        inner->setX(10);
        inner->setY(10);
        inner->propagateEvents = c.propagateEvents;
        inner->bubbles = c.bubbles;
        outer->addChild(inner);
        int innerTaps = 0, outerTaps = 0, innerEvents = 0;
        inner->onTapFunction = [&](CoreTapButton&) { ++innerTaps; };
        outer->onTapFunction = [&](CoreTapButton&) { ++outerTaps; };
        // When the outer button is reached it sends events of its own. Comparing the sender adds 1
        // for the inner button and 0 for any other.
        rt::Subscription clicks = holder->listen(GameButtonEvent::BUTTON_CLICKED, [&](rt::Event& e) {
            innerEvents += static_cast<GameButtonEvent&>(e).button == inner.get();
        });
        // The counters belong to the fixture and would carry over from the case before.
        seen = {};
        put(outer);

        press(115, 115);
        EXPECT_EQ(innerTaps, 1);
        EXPECT_EQ(outerTaps, c.outerReached ? 1 : 0);
        EXPECT_EQ(seen.presses, 0);  // the outer button stops it in any case
        // This is checked before the release, which would send a second event.
        EXPECT_EQ(innerEvents, 1);   // the button event itself travels up
        release(115, 115);
        // Each case puts its buttons at the same place, so the old pair has to go before the next
        // one is tapped.
        holder->removeChild(outer);
    }
}

TEST_F(ButtonTest, DisposedButtonStopsItsSoundsAndListensNoMore) {
    auto b = talkClip();
    b->setSounds({"a", "", "b"});
    b->dispose();
    // Disposal sends a stop for each entry in list order, the empty one included, as
    // `stopAllSounds` does.
    EXPECT_EQ(sound.stopped(), (Names{"a", "", "b"}));
    EXPECT_TRUE(b->destroyed());
    // The callbacks are emptied so that a disposed button no longer holds on to whatever its owner
    // captured in them.
    EXPECT_FALSE(b->onTapFunction);
    EXPECT_FALSE(b->onUpFunction);
    sound.clear();
    tapButton();
    EXPECT_TRUE(sound.requests.empty());
    EXPECT_EQ(seen.taps + seen.events, 0);
    // The press now gets through to the holder: the button still lies under the pointer but no
    // longer stops it.
    EXPECT_EQ(seen.presses, 1);
}

}  // namespace
}  // namespace kit_test
