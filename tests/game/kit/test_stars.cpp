// Hidden stars, the star button and the star bar: numbering from the instance name, set-up on
// the first join and on "resetStars", finds saved at once, demo-only stars, disposal, the bar
// filling from the left, and the classes made from a movie through the class space.
#include <gtest/gtest.h>

#include "game/events/StarEvent.h"
#include "game/kit/clip_kit.h"
#include "game/model/StarsParam.h"
#include "game/params/ExternalLinks.h"
#include "game/params/InteractiveParams.h"
#include "game/view/ProgramClasses.h"
#include "game/view/buttons/PlayStopButton.h"
#include "game/view/components/NavigationStarsBar.h"
#include "game/view/components/Star.h"
#include "game/view/components/TheStarButton.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/movie_format.h"

namespace kit_test {
namespace {

using tovina::CoreTapButton;
using tovina::Star;
using tovina::StarEvent;
using tovina::StarsParam;
using tovina::TheStarButton;

// The storage key prefix. The constructor hands it to the game as SO_URI and saved() builds its
// key from it, so both must use this one string or the saved data would not be found.
constexpr const char* kRoot = "com.zubri.tovina.demo";

// Sets up three screens with 3, 0 and 2 stars, five in all, with screen 0 current and the demo on.
// The screen sprite sits at (100, 100) on the stage, so a press at (110, 110) lands at (10, 10)
// inside a star placed at its origin. A press reaches the test through the button, the star and
// the STAR_SELECTED event; the listener here then marks the find in StarsParam, whose saved form
// the tests read back.
class StarTest : public ClipKitTest {
  protected:
    StarTest() {
        tovina::ExternalLinks::classState().SO_URI = kRoot;
        // The number of screens comes first, then one table for each screen, then the call that
        // closes the list. Screen 1 is given no stars on purpose, to cover an empty table.
        StarsParam::init(3);
        StarsParam::addStarsVector(0, 3);
        StarsParam::addStarsVector(1, 0);
        StarsParam::addStarsVector(2, 2);
        StarsParam::starsVectorsAdded();
        StarsParam::classState().currentID = 0;
        StarsParam::classState().isDemo = true;
        // Makes the button in code instead of from a movie: frames 1 to 30 are the idle loop, and
        // "remove" at 31 starts a vanishing run of 16 frames up to 46. It is painted so that
        // presses have something to hit.
        Star::classState().starClass = [] {
            auto b = build<TheStarButton>(timeline(46, {{"remove", 31}}));
            paint(*b);
            return std::static_pointer_cast<CoreTapButton>(b);
        };
        screen = rt::make<rt::Sprite>();
        screen->setX(100);
        screen->setY(100);
        stage().addChild(screen);
        screen->addEventListener(tovina::InteractiveParams::classState().DOWN,
                                 [this](rt::Event&) { ++screenPresses; });
        // Stands in for the screen controller: records the find.
        bus().addEventListener(StarEvent::STAR_SELECTED, [this](rt::Event& e) {
            int id = static_cast<StarEvent&>(e).id;
            selected.push_back(id);
            // Nothing else in the fixture marks a pressed star as found, so the saved strings
            // depend on this call as much as the counter does.
            if (StarsParam::starFound(id)) ++newFinds;
        });
    }

    // A star as the artwork places it: named, holding its placeholder `tmp`.
    std::shared_ptr<Star> star(const std::string& name) {
        auto s = rt::makeNamed<Star>(name);
        auto tmp = rt::makeNamed<rt::Shape>("tmp");
        s->addChild(tmp);
        return s;
    }
    // Joining the screen, which is already on the stage, is what sets the star up. The current
    // screen, the demo flag, earlier finds and the star class must therefore be in place before
    // this call.
    std::shared_ptr<Star> placed(const std::string& name) {
        auto s = star(name);
        screen->addChild(s);
        return s;
    }
    void resetStars() {
        StarEvent e(StarEvent::RESET_STARS);
        bus().dispatchEvent(e);
    }
    // Reads what has reached the storage, not the game's own state. The result is empty when
    // nothing was stored under the key or when the platform's storage is not the in-memory one.
    std::optional<rt::SharedData> saved() const {
        auto mem = std::dynamic_pointer_cast<rt::MemoryStorage>(platform.storage);
        return mem ? mem->persisted(std::string(kRoot) + "/stars", "/") : std::nullopt;
    }
    // A missing key gives a marker that no expected value equals, so the comparison fails with a
    // readable message instead of reading past the end of the map.
    static std::string text(const rt::SharedData& d, const std::string& key) {
        auto it = d.find(key);
        return it == d.end() ? "<none>" : std::get<std::string>(it->second);
    }
    // Gives -1 for a missing key, because 0 is a real value: totalFound is expected to be 0 after
    // a reset.
    static std::int64_t number(const rt::SharedData& d, const std::string& key) {
        auto it = d.find(key);
        return it == d.end() ? -1 : std::get<std::int64_t>(it->second);
    }

    std::shared_ptr<rt::Sprite> screen;
    int screenPresses = 0;
    std::vector<int> selected;
    int newFinds = 0;
};

struct NameCase {
    const char* name;
    // -1 leaves the number to the name; 0 is a real number and overrides it, which is why "s2"
    // with 0 gives star 0.
    int id;
    int starID;
    bool demo;
};

TEST_F(StarTest, NumberComesFromTheSecondCharacterOfTheNameUnlessGiven) {
    // In "s2_demo" the second character gives 2 and the name also marks the star as demo-only.
    // "sx" has no digit there, and "s" and the empty name have no second character, so they fall
    // back to 0. "demo" has an 'e' there, so it is star 0 and demo-only.
    const std::vector<NameCase> cases = {
        {"s1", -1, 1, false}, {"s2_demo", -1, 2, true}, {"sx", -1, 0, false},  {"s", -1, 0, false},
        {"", -1, 0, false},   {"s2", 0, 0, false},      {"demo", -1, 0, true},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = rt::makeNamed<Star>(c.name, c.id);
        EXPECT_EQ(s->starID, c.starID);
        EXPECT_EQ(s->onlyInDemo, c.demo);
    }
}

TEST_F(StarTest, FirstFindIsSavedAtOnceAndTheButtonVanishes) {
    auto s = placed("s1");
    EXPECT_FALSE(s->tmp());
    auto b = s->button();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->parent(), s.get());
    EXPECT_TRUE(s->visible());
    EXPECT_TRUE(b->isPlaying());
    frames(29);  // the idle loop: frame 30 goes back to frame 1
    EXPECT_EQ(b->currentFrame(), 1);
    // Either no data at all or data without the "stars" key is accepted here.
    auto before = saved();
    EXPECT_TRUE(!before || !before->count("stars"));  // nothing stored before the first find

    press(110, 110);
    EXPECT_EQ(selected, std::vector<int>{1});
    EXPECT_EQ(newFinds, 1);
    EXPECT_EQ(screenPresses, 1);  // the star button lets the press on
    auto data = saved();
    ASSERT_TRUE(data);
    // One group for each screen, parted by colons: "010" is star 1 of screen 0, the empty group is
    // screen 1, and "00" is screen 2.
    EXPECT_EQ(text(*data, "stars"), "010::00");
    EXPECT_EQ(text(*data, "found"), "100");
    EXPECT_EQ(number(*data, "totalFound"), 1);
    EXPECT_EQ(number(*data, "totalToFind"), 5);
    EXPECT_EQ(b->currentFrame(), 31);  // the vanishing run
    release(110, 110);

    press(110, 110);  // vanishing: nothing more
    release(110, 110);
    EXPECT_EQ(selected.size(), 1u);

    // 31 + 15 = 46, the last frame, where the button is taken off and destroyed. The star itself
    // stays visible but empty, since its placeholder went when the button was made.
    frames(15);  // frame 46: remove
    EXPECT_FALSE(s->button());
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_TRUE(b->destroyed());
    EXPECT_TRUE(s->visible());
    EXPECT_EQ(s->numChildren(), 0);
}

TEST_F(StarTest, StarFoundOnAnEarlierVisitIsHiddenUntilAReset) {
    // The find has to be recorded before the star joins, because the star decides at that moment
    // whether to hide. It then makes no button and keeps its placeholder.
    StarsParam::starFound(1);
    auto s = placed("s1");
    EXPECT_FALSE(s->visible());
    EXPECT_FALSE(s->button());
    EXPECT_TRUE(s->tmp());

    // The finds are cleared before the event goes out, so the star no longer counts as found when
    // it handles the event and can make its button.
    StarsParam::reset();
    resetStars();
    EXPECT_TRUE(s->visible());
    ASSERT_TRUE(s->button());
    EXPECT_FALSE(s->tmp());
    EXPECT_EQ(text(*saved(), "stars"), "000::00");
    EXPECT_EQ(text(*saved(), "found"), "000");
    EXPECT_EQ(number(*saved(), "totalFound"), 0);
    EXPECT_EQ(number(*saved(), "totalToFind"), 5);
}

TEST_F(StarTest, ResetLetsAStandingButtonPlayOnAndAllowsANewPress) {
    auto s = placed("s0");
    auto b = s->button();
    ASSERT_TRUE(b);
    // Halted by hand so that the reset has something to restart. The same button must play on; a
    // second one beside it would raise the child count to 2.
    b->stop();
    resetStars();
    EXPECT_EQ(s->button(), b);
    EXPECT_TRUE(b->isPlaying());
    EXPECT_EQ(s->numChildren(), 1);
}

TEST_F(StarTest, DemoOnlyStarShowsOnlyInTheDemo) {
    for (bool demo : {false, true}) {
        SCOPED_TRACE(demo);
        StarsParam::classState().isDemo = demo;
        auto s = placed("s2_demo");
        EXPECT_EQ(s->visible(), demo);
        EXPECT_EQ(bool(s->button()), demo);
        // Taking the star off ends it, so the next pass starts with an empty screen.
        screen->removeChild(s);
    }
}

TEST_F(StarTest, NumberBeyondTheScreensTableDoesNothing) {
    // With two stars the valid numbers are 0 and 1, so 2 is the first one out of range.
    // starClicked() is called directly because there is no button to press.
    StarsParam::classState().currentID = 2;  // two stars
    auto s = placed("s2");
    EXPECT_FALSE(s->button());
    EXPECT_TRUE(s->tmp());
    EXPECT_TRUE(s->visible());
    s->starClicked();
    EXPECT_TRUE(selected.empty());

    StarsParam::classState().currentID = 7;  // no table at all
    auto other = placed("s0");
    EXPECT_FALSE(other->button());
    other->starClicked();
    EXPECT_TRUE(selected.empty());
}

TEST_F(StarTest, WithoutAStarClassTheStarKeepsItsPlaceholder) {
    Star::classState().starClass = nullptr;
    auto s = placed("s0");
    EXPECT_FALSE(s->button());
    EXPECT_TRUE(s->tmp());
}

TEST_F(StarTest, LeavingTheDisplayDisposesTheStarForGood) {
    auto s = placed("s0");
    auto b = s->button();
    ASSERT_TRUE(b);
    EXPECT_TRUE(bus().hasEventListener(StarEvent::RESET_STARS));
    screen->removeChild(s);
    EXPECT_TRUE(b->destroyed());
    EXPECT_FALSE(s->button());
    EXPECT_FALSE(bus().hasEventListener(StarEvent::RESET_STARS));

    // Disposal is final: joining again makes no button, and a reset cannot bring one back because
    // the star no longer listens for it.
    screen->addChild(s);
    EXPECT_FALSE(s->button());
    resetStars();
    EXPECT_FALSE(s->button());
}

// A screen that only steps aside (a StepAside alive while it leaves the display) keeps its star:
// back on the display it is found once; leaving for good later still ends it.
TEST_F(StarTest, AStarWhoseScreenStepsAsideStaysToBeFound) {
    auto s = placed("s1");
    auto b = s->button();
    ASSERT_TRUE(b);
    {
        // The guard has to be alive during the removal itself. It ends with this block, before the
        // screen returns, so the later removal outside it disposes the star as usual.
        Star::StepAside aside;
        stage().removeChild(screen);
    }
    EXPECT_FALSE(s->disposed());
    EXPECT_EQ(s->button(), b);
    EXPECT_TRUE(bus().hasEventListener(StarEvent::RESET_STARS));
    stage().addChild(screen);
    press(110, 110);
    release(110, 110);
    // The second tap falls on the vanishing button, so one find is still all that is sent.
    press(110, 110);
    release(110, 110);
    EXPECT_EQ(selected, std::vector<int>{1});
    EXPECT_EQ(newFinds, 1);
    EXPECT_EQ(text(*saved(), "stars"), "010::00");

    stage().removeChild(screen);
    EXPECT_TRUE(s->disposed());
}

TEST_F(StarTest, StarTakenByCodeSendsItsExplicitNumberOnce) {
    auto s = rt::makeNamed<Star>("s2", 0);
    screen->addChild(s);
    s->starClicked();
    // The first call sets clicked, and the second then sends nothing. The id sent is the explicit
    // 0, not the 2 in the name.
    s->starClicked();
    EXPECT_EQ(selected, std::vector<int>{0});
    EXPECT_TRUE(s->clicked());
}

class StarsBarTest : public StarTest {
  protected:
    std::shared_ptr<tovina::StarsBar> bar() {
        // Each slot is a 20-frame clip whose last frame, "found", shows the filled star. The slots
        // must be defined before the bar is built, since the bar places them by symbol name.
        factory.define<rt::MovieClip>("slot", timeline(20, {{"found", 20}}));
        return build<tovina::StarsBar>(timeline(1, {},
                                                {place("slot", "s0", 1, 1, 1), place("slot", "s1", 1, 1, 2),
                                                 place("slot", "s2", 1, 1, 3)}),
                                       {}, "", &factory);
    }
    Factory factory;
};

TEST_F(StarsBarTest, SlotsFillFromTheLeftWhicheverStarWasFound) {
    auto b = bar();
    stage().addChild(b);
    b->init();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b->slot(i)->currentFrame(), 1);
        EXPECT_FALSE(b->slot(i)->isPlaying());
    }

    // The highest star is found first, yet slot 0 fills: the order of finds picks the slot, not
    // the star's number. found() starts the animation, so the slot is at frame 2 and playing.
    StarsParam::starFound(2);
    b->found();
    EXPECT_EQ(b->slot(0)->currentFrame(), 2);
    EXPECT_TRUE(b->slot(0)->isPlaying());
    StarsParam::starFound(0);
    b->found();
    EXPECT_EQ(b->slot(1)->currentFrame(), 2);
    EXPECT_FALSE(b->slot(2)->isPlaying());

    // init() shows the current state without animation: with two finds, slots 0 and 1 stand at
    // frame 20 and slot 2 at frame 1.
    b->init();
    EXPECT_EQ(b->slot(0)->currentFrame(), 20);
    EXPECT_EQ(b->slot(1)->currentFrame(), 20);
    EXPECT_EQ(b->slot(2)->currentFrame(), 1);

    StarsParam::reset();
    b->init();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b->slot(i)->currentFrame(), 1);
}

TEST_F(StarTest, ArtworkSymbolsAreMadeByTheProgramClasses) {
    tovina::ProgramClasses::registerAll();
    tovina::ProgramClasses::registerAll();  // a second call changes nothing
    // The star's symbol is "s07d_star" but it is placed as "s2". The expected number 2 shows that
    // the instance name counts, as the symbol name would give 0.
    const char* movie = R"(<?xml version="1.0" encoding="UTF-8"?>
<movie version="1">
  <symbol name="TheStarButton" kind="clip" class="TheStarButton" frames="46">
    <label name="remove" frame="31"/>
    <place symbol="dot" name="body"/>
  </symbol>
  <symbol name="StarsBar" kind="clip" class="StarsBar">
    <place symbol="slot" name="s0"/>
    <place symbol="slot" name="s1"/>
    <place symbol="slot" name="s2"/>
  </symbol>
  <symbol name="slot" kind="clip" frames="20"><label name="found" frame="20"/></symbol>
  <symbol name="s07d_star" kind="sprite" class="Star"><place symbol="dot" name="tmp"/></symbol>
  <symbol name="talk" kind="clip" class="PlayStopButton" frames="10"><label name="fps30" frame="1"/></symbol>
  <symbol name="layer" kind="sprite"><place symbol="s07d_star" name="s2"/><place symbol="talk" name="kot"/></symbol>
  <symbol name="dot" kind="shape"><rect width="50" height="50" color="#FFCC00"/></symbol>
</movie>)";
    std::string error;
    auto data = rt::parseMovie(movie, "stars.tvm", &error);
    ASSERT_TRUE(data) << error;
    rt::ClassSpace space;
    space.add(std::move(*data), assets.str());

    auto button = space.instantiateAs<TheStarButton>("TheStarButton");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->totalFrames(), 46);
    EXPECT_TRUE(space.instantiateAs<tovina::StarsBar>("StarsBar")->slot(2));

    // Replaces the fixture's hand-built button with the movie's. It must be set before the layer
    // joins the screen, because the star asks for its button then; until that point it still holds
    // its placeholder.
    Star::classState().starClass = TheStarButton::fromLibrary;
    auto layer = space.instantiateAs<rt::Sprite>("layer");
    ASSERT_TRUE(layer);
    auto s = layer->child<Star>("s2");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->starID, 2);
    EXPECT_TRUE(s->tmp());
    EXPECT_TRUE(layer->child<tovina::PlayStopButton>("kot"));
    screen->addChild(layer);
    ASSERT_TRUE(s->button());
    EXPECT_EQ(s->button()->totalFrames(), 46);
    EXPECT_FALSE(s->tmp());
}

}  // namespace
}  // namespace kit_test
