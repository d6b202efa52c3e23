// The screen index: the tap grid and its edges, the bonus area, the picture and its stars, the
// marker, the slides and their notices, music and narration, the store, close and reset buttons,
// and what is ignored once a screen has been chosen or the index slides out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/control/sound/SoundController.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/events/GameSoundEvent.h"
#include "game/events/StarEvent.h"
#include "game/foundation/config_docs.h"
#include "game/interfaces/IDeviceTypeController.h"
#include "game/kit/kit_fixture.h"
#include "game/model/GameModel.h"
#include "game/model/LanguageModel.h"
#include "game/model/ScreenSize.h"
#include "game/model/StarsParam.h"
#include "game/shell/controllers.h"
#include "game/view/ProgramClasses.h"
#include "game/view/buttons/CoreTapButton.h"
#include "game/view/buttons/TwoFrameButton.h"
#include "game/view/components/NavigationBottomLeft.h"
#include "game/view/components/ScreenIndex.h"
#include "runtime/core/stage.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/movie_format.h"
#include "runtime/render/image.h"
#include "runtime/services/helpers.h"
#include "support/pack.h"

namespace {

using namespace tovina;

// The index's buttons: 40 by 40 boxes; the two switches have two frames. The star strip: a gold
// found star over a pale empty one; the marker a 64 by 64 box.
constexpr const char* kMovie = R"(<?xml version="1.0" encoding="UTF-8"?>
<movie version="1">
  <symbol name="IndexStars" kind="shape"><rect width="40" height="39" color="#FFD21F"/><rect x="40" width="40" height="39" color="#FFFFFF" alpha="0.45"/></symbol>
  <symbol name="IndexMarker" kind="shape"><ellipse width="64" height="64" color="#6B3E1E"/></symbol>
  <symbol name="Box" kind="shape"><rect width="40" height="40" color="#CC3333"/></symbol>
  <symbol name="MusicButton" class="TwoFrameButton" kind="clip" frames="2"><place symbol="Box" name="skin"/></symbol>
  <symbol name="LectorButton" class="TwoFrameButton" kind="clip" frames="2"><place symbol="Box" name="skin"/></symbol>
  <symbol name="CloseIndexButton" class="CoreTapButton" kind="clip"><place symbol="Box" name="skin"/></symbol>
  <symbol name="ResetStarsButton" class="CoreTapButton" kind="clip"><place symbol="Box" name="skin"/></symbol>
  <symbol name="AppstoreIndexButton" class="CoreTapButton" kind="clip"><place symbol="Box" name="skin"/></symbol>
  <symbol name="LangButton" class="TwoFrameButton" kind="clip" frames="2"><place symbol="Box" name="skin"/></symbol>
  <symbol name="NavigationBottom" class="NavigationBottomLeft" kind="clip">
    <place symbol="LangButton" name="pl_btn"/><place symbol="LangButton" name="en_btn" x="50"/>
  </symbol>
</movie>
)";

// Each picture is one opaque flat colour, so reading a single pixel tells which file was loaded,
// and whether a star was drawn over that spot.
constexpr std::uint32_t kBlockedColor = 0xFF3060A0;
constexpr std::uint32_t kUnblockedColor = 0xFF40A060;

// The url of a group is its folder below assets/sound: the music sound is written by a later test
// as music/muzyka_1.mp3, while the default group's sounds lie directly in that folder.
constexpr const char* kSounds = R"(
<group name="default" url="" multi="true"><sound name="przycisk"/><sound name="wybor_ekranu"/><sound name="plusk"/></group>
<group name="music" url="music/" repeat="true"><sound name="muzyka_1"/></group>
<group name="lector" url="lector/"><sound name="01"/></group>
)";

// 21 screens; screens 0 to 7 have three stars except screen 2 (none), the bonus screen has three
// (more than the picture has slots for).
std::string screensXml() {
    // The ids run from 0 to 20, which gives the 21 screens that the fixture also passes to
    // readConfig; the two have to agree.
    std::string s;
    for (int i = 0; i <= 20; ++i) {
        // The conditional operator binds more loosely than ||, so the whole test before the
        // question mark picks 3 or 0. Screen 2 gets 0, screen 7 gets 3, screen 8 gets 0 and screen
        // 20 gets 3.
        const int stars = (i <= 7 && i != 2) || i == 20 ? 3 : 0;
        s += "<screen id=\"" + std::to_string(i) + "\" stars=\"" + std::to_string(stars) +
             "\"><cutscene handsID=\"0\"/></screen>";
    }
    return s;
}

// Stands in for the device layer. It writes down each command and keeps its callback without
// calling it, so a test can look at the state between the request and the answer, and give the
// answer itself through lastResult.
class RecordingDevice : public IDeviceTypeController {
  public:
    void execute(const std::string& command, std::function<void()> result, IDeviceTypeVO*,
                 const std::vector<std::string>&) override {
        commands.push_back(command);
        // A later command replaces this callback, so a test must call it before it triggers
        // another command.
        lastResult = std::move(result);
    }
    std::vector<std::string> commands;
    std::function<void()> lastResult;
};

class ScreenIndexTest : public kit_test::KitTest {
  protected:
    // Builds what an index needs before one is made: the view classes are registered before the
    // movie that names them is added, then both pictures are written, then the configuration is
    // read and the device set. Failures here are EXPECTs because ASSERT macros return from the
    // function, which does not compile in a constructor.
    ScreenIndexTest() : model(GameModel::getInstance()), bus(GameDispatcher::getInstance()) {
        ProgramClasses::registerAll();
        std::string error;
        auto movie = rt::parseMovie(kMovie, "index.tvm", &error);
        EXPECT_TRUE(movie) << error;
        if (movie) space.add(std::move(*movie), assets.str());
        writePicture(ScreenIndex::URL_BLOCKED, kBlockedColor);
        writePicture(ScreenIndex::URL_UNBLOCKED, kUnblockedColor);

        tovina::testing::DocParts parts;
        parts.screens = screensXml();
        parts.sounds = kSounds;
        // Tests change this configuration directly, for example useMusic, and do so before open()
        // when the index has to start from the changed value.
        model.config = tovina::testing::readConfig(parts, 21);
        model.setDeviceTypeController(device);
        shell_test::wireFrameServices(stage());
        ScreenSize::update();
    }

    // Writes a picture at the place the index loads it from, creating the folders first. At 1152
    // pixels it is wider than the 1024 design area, so 64 pixels stand out on each side once it is
    // centred. A failed ASSERT leaves just this helper, not the calling test.
    void writePicture(const std::string& rel, std::uint32_t color) {
        rt::BitmapData picture(1152, 768, false, color);
        std::filesystem::create_directories((assets.path() / rel).parent_path());
        std::string error;
        ASSERT_TRUE(rt::savePng(picture, (assets.path() / rel).string(), &error)) << error;
    }

    // Marks the first `n` stars of `screen` found.
    void findStars(int screen, int n) {
        // starFound takes a star number without a screen, so the screen has to be made current
        // first. currentID stays on that screen afterwards.
        StarsParam::classState().currentID = screen;
        for (int i = 0; i < n; ++i) StarsParam::starFound(i);
    }

    // Runs the loop until the loads have settled (no frame runs).
    void settle() {
        // Several rounds are run so that work queued by one round gets its turn in a later one.
        for (int i = 0; i < 8; ++i) runtime.runDue();
    }

    // Puts the index on the stage and gives it the model and the bus, but does not show it. Tests
    // that watch loading, sliding or failure start from here rather than from open().
    std::shared_ptr<ScreenIndex> make() {
        auto index = rt::make<ScreenIndex>();
        stage().addChild(index);
        index->init(model, bus);
        return index;
    }
    // An index opened over screen `current`, slid in and listening.
    std::shared_ptr<ScreenIndex> open(int current) {
        // The current screen has to be set before the index is made: it decides where the marker
        // stands, which entry closes the index instead of choosing, and what newIndexID() gives
        // until a choice.
        model.config->setScreenIndex(current);
        auto index = make();
        index->show();
        // 700 ms covers the load, the frames before the slide starts and the slide itself, which
        // is over about 600 ms later.
        runtime.advance(700);
        // These are EXPECTs because the function returns a value, which ASSERT macros do not
        // allow. A failed opening is therefore reported, and the test goes on with the index as it
        // is.
        EXPECT_TRUE(index->listening());
        EXPECT_EQ(index->y(), 0);
        return index;
    }

    // A tap at a point of the design area (stage coordinates are design coordinates here).
    void tap(rt::Point design) {
        // Only x is shifted, by the left edge of the design area on the stage. On a 1366 wide
        // stage that is 171, so design x 217.5 is pressed at stage x 388.5.
        const double x = ScreenSize::position().x + design.x;
        stage().pointerDown(x, design.y);
        stage().pointerUp(x, design.y);
    }
    // The result is in stage coordinates. It may be handed to tap(), which adds the design offset,
    // only while that offset is 0; press() and release() use it as it is on any stage width.
    rt::Point centre(const rt::DisplayObject& o) {
        rt::Rect b = o.getBounds(&stage());
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    // Press and release are separate because the buttons differ: close, music, narration and
    // language act on the press, store and reset on the release.
    void press(const rt::DisplayObject& o) {
        rt::Point p = centre(o);
        stage().pointerDown(p.x, p.y);
    }
    void release(const rt::DisplayObject& o) {
        rt::Point p = centre(o);
        stage().pointerUp(p.x, p.y);
    }

    // Bus dispatches from record `from` on: the type, and ":" + the name or group of sound events.
    std::vector<std::string> bus_(std::size_t from = 0) const {
        std::vector<std::string> out;
        auto all = log.of("bus");
        for (std::size_t i = from; i < all.size(); ++i) {
            std::string t = all[i].fields.value("type", "");
            // rfind with start position 0 can match only at the beginning, so this is a prefix
            // test.
            if (t.rfind("GSE.", 0) == 0) {
                std::string name = all[i].fields.value("name", "");
                t += ":" + (name.empty() ? all[i].fields.value("group", "") : name);
            }
            out.push_back(t);
        }
        return out;
    }
    // The number of dispatches so far. Taken before an action and passed to bus_(), it leaves out
    // what opening the index has already sent.
    std::size_t mark() const { return log.of("bus").size(); }

    // The coordinates are pixels of the picture, not stage positions. The picture has to be
    // loaded, since image() is null before that and after a hide.
    std::uint32_t pixel(const ScreenIndex& index, int x, int y) const {
        return index.image()->bitmapData()->getPixel32(x, y);
    }

    GameModel& model;
    GameDispatcher& bus;
    // Keeps the test movie's symbols available for as long as the test runs, so the index can
    // build its buttons, marker and star strip from them.
    rt::ClassSpace space;
    std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>();
};

using Strings = std::vector<std::string>;

// ---- the tap grid -------------------------------------------------------------------------------

TEST_F(ScreenIndexTest, TapsMapToEntriesWithSharedEdgesToTheLeftAndUpperThumbnail) {
    // Choose is an entry that can be opened, Close is the entry the index was opened from, and
    // StoreAlert is one of screens 8 to 19, which the demo does not open.
    enum class Outcome { Nothing, Choose, Close, StoreAlert };
    struct Case {
        rt::Point at;
        Outcome outcome;
        // Read for Choose alone, where it is the id newIndexID() must give.
        int entry = -1;
    };
    // The index is open over screen 3 (thumbnail 4, x 636 to 803, y 23 to 183).
    const Case cases[] = {
        {{17, 23}, Outcome::Choose, 0},    // the grid's own corner
        {{16.5, 100}, Outcome::Nothing},   // left of the grid
        {{217, 100}, Outcome::Choose, 0},  // shared column edge: the left thumbnail
        {{217.5, 100}, Outcome::Choose, 1},  {{1006, 23}, Outcome::Choose, 4},
        {{1006.5, 100}, Outcome::Nothing},  // right of the grid
        {{100, 22.5}, Outcome::Nothing},    // above the grid
        {{100, 183}, Outcome::Choose, 0},   // shared row edge: the upper thumbnail
        {{100, 183.5}, Outcome::Choose, 5},  {{700, 100}, Outcome::Close},  // the marked screen
        {{500, 300}, Outcome::Choose, 7},                                   // the last screen of the demo
        {{700, 300}, Outcome::StoreAlert},                                  // screen 8
        {{1000, 661}, Outcome::StoreAlert},                                 // screen 19
        {{300, 662}, Outcome::StoreAlert},  // the grid's bottom edge, screen 16
        {{100, 665}, Outcome::Nothing},     // below the grid, above the bonus area
        {{300, 700}, Outcome::Nothing},     // below the grid, right of the bonus area
        {{22, 668}, Outcome::Choose, 20},   // the bonus area's corner
        {{211.5, 767}, Outcome::Choose, 20}, {{212, 700}, Outcome::Nothing},  // its right edge is outside
        {{21.5, 700}, Outcome::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tap at (" + std::to_string(c.at.x) + ", " + std::to_string(c.at.y) + ")");
        device->commands.clear();
        // Each case needs an index of its own, because a choice or a close ends listening and a
        // second tap would be ignored.
        auto index = open(3);
        const auto before = mark();
        tap(c.at);
        // Read before a frame runs, to separate what the tap does at once from what waits. The
        // sound comes with the tap; blockNavigation and newIndexSelected follow in the next frame.
        const Strings atTap = bus_(before);
        runtime.stepFrame();
        const Strings afterFrame = bus_(before);
        switch (c.outcome) {
            case Outcome::Nothing:
                EXPECT_EQ(afterFrame, Strings{});
                EXPECT_TRUE(device->commands.empty());
                EXPECT_TRUE(index->listening());
                EXPECT_EQ(index->newIndexID(), 3);
                break;
            case Outcome::Choose:
                EXPECT_EQ(atTap, Strings{"GSE.playSound:wybor_ekranu"});
                EXPECT_EQ(afterFrame,
                          (Strings{"GSE.playSound:wybor_ekranu", "blockNavigation", "newIndexSelected"}));
                EXPECT_EQ(index->newIndexID(), c.entry);
                EXPECT_FALSE(index->listening());
                break;
            case Outcome::Close:
                EXPECT_EQ(afterFrame, Strings{"showIndex"});  // no sound
                EXPECT_EQ(index->newIndexID(), 3);
                EXPECT_FALSE(index->listening());
                break;
            case Outcome::StoreAlert:
                EXPECT_EQ(afterFrame, Strings{});
                EXPECT_EQ(device->commands, Strings{"storeAlert"});
                EXPECT_TRUE(index->listening());  // the index stays open and responsive
                break;
        }
        // The old index is disposed and taken off the stage so that the next case's tap reaches
        // just the new one.
        index->dispose();
        stage().removeChild(index);
    }
}

// The design area is 1024 wide and centred, so its left edge is (1366 - 1024) / 2 = 171. The
// picture is centred as well: half the stage, 683, less half its own width, 576, puts it at 107.
TEST_F(ScreenIndexTest, OnAWideScreenTheGridIsInDesignCoordinates) {
    ScreenSize::classState().width = 1366;
    ScreenSize::update();  // the design area starts at stage x 171
    auto index = open(0);
    EXPECT_EQ(index->image()->x(), 683 - 576);

    // Stage x 187 would lie inside the first thumbnail, 17 to 217, if it were taken as a design
    // coordinate, and would close the index opened over screen 0. That the index still listens
    // shows the offset was subtracted.
    stage().pointerDown(171 + 16, 100);  // design x 16: left of the grid
    stage().pointerUp(171 + 16, 100);
    EXPECT_TRUE(index->listening());
    tap({700, 300});  // screen 8
    EXPECT_EQ(device->commands, Strings{"storeAlert"});
    tap({217.5, 100});
    EXPECT_EQ(index->newIndexID(), 1);
}

// Id 8 is row 1, column 3, and id 19 is row 3, column 4, the last thumbnail, ending at 1006 and
// 662. Ids from 20 on give the bonus area, as 27 shows.
TEST_F(ScreenIndexTest, ThumbnailAreasFollowTheGrid) {
    EXPECT_EQ(ScreenIndex::getThumbRectByID(0), (rt::Rect{17, 23, 200, 160}));
    EXPECT_EQ(ScreenIndex::getThumbRectByID(8), (rt::Rect{636, 183, 167, 145}));
    EXPECT_EQ(ScreenIndex::getThumbRectByID(19), (rt::Rect{803, 495, 203, 167}));
    EXPECT_EQ(ScreenIndex::getThumbRectByID(20), ScreenIndex::BONUS_RECT);
    EXPECT_EQ(ScreenIndex::getThumbRectByID(27), ScreenIndex::BONUS_RECT);
}

// ---- showing ------------------------------------------------------------------------------------

TEST_F(ScreenIndexTest, SlidesInTheFrameAfterThePictureAndReportsInOrder) {
    model.config->setScreenIndex(3);
    auto index = make();
    index->show();
    EXPECT_EQ(index->y(), -768);
    EXPECT_EQ(index->image(), nullptr);
    const auto before = mark();

    // This loads the picture without running a frame, so the index can be seen with its picture in
    // place and still at -768, one screen height above the stage.
    settle();
    ASSERT_NE(index->image(), nullptr);
    EXPECT_EQ(index->getChildAt(0), index->image());  // the lowest child
    // The picture is centred on the 1024 wide stage: (1024 - 1152) / 2 = -64.
    EXPECT_EQ(index->image()->x(), -64);
    EXPECT_EQ(index->y(), -768);

    runtime.stepFrame();  // the slide is queued for this frame's end
    runtime.stepFrame();
    EXPECT_EQ(index->y(), -768);  // its clock started at the end of the frame before
    // At 400 ms the slide is part of the way and nothing has been reported. The next 200 ms bring
    // it to 0, and only then does the index report and start listening.
    runtime.advance(400);
    EXPECT_GT(index->y(), -768);
    EXPECT_LT(index->y(), 0);
    EXPECT_EQ(bus_(before), Strings{});
    EXPECT_FALSE(index->listening());
    runtime.advance(200);
    EXPECT_EQ(index->y(), 0);
    EXPECT_EQ(bus_(before), (Strings{"indexVisible", "unblockNavigation", "updateNavState"}));
    EXPECT_TRUE(index->listening());
}

TEST_F(ScreenIndexTest, ThePictureShowsWhetherEveryStarHasBeenFound) {
    struct Case {
        bool allFound;
        std::uint32_t color;
    };
    for (const Case c : {Case{false, kBlockedColor}, Case{true, kUnblockedColor}}) {
        SCOPED_TRACE(c.allFound ? "all found" : "some missing");
        // The star progress is shared by both cases, so it is cleared first. It also has to be
        // complete before open(), which loads one picture or the other.
        StarsParam::reset();
        if (c.allFound)
            for (int s = 0; s <= 20; ++s) findStars(s, 3);
        ASSERT_EQ(StarsParam::allStarsFound(), c.allFound);
        auto index = open(0);
        // The point (600, 40) lies clear of the stars, so it shows the bare colour of the picture.
        EXPECT_EQ(pixel(*index, 600, 40), c.color);
        stage().removeChild(index);
    }
}

TEST_F(ScreenIndexTest, EachScreensStarsGoIntoTheSlotsOfItsThumbnail) {
    findStars(0, 1);
    findStars(1, 3);
    findStars(3, 2);
    findStars(20, 3);  // the bonus screen has no slots in the picture
    auto index = open(0);
    // The strip holds the found star in its left 40 pixels and the empty one to the right, so (20,
    // 21) lies in the found star. The slots are read at the same offset, which makes the colours
    // comparable.
    auto found = ScreenIndex::starStripPicture()->getPixel32(20, 21);
    // If the star had the picture's own colour, a found star and an untouched slot could not be
    // told apart.
    ASSERT_NE(found, pixel(*index, 600, 40));
    enum Look { Found, Empty, Untouched };
    auto look = [&](int slot) {
        const std::uint32_t p = pixel(*index, ScreenIndex::STARS_X[std::size_t(slot)] + 20,
                                      ScreenIndex::STARS_Y[std::size_t(slot)] + 21);
        // The empty star is white at 0.45 alpha, so over the picture it gives a mixed colour that
        // is neither of the other two. Whatever matches neither is therefore taken as Empty.
        return p == found ? Found : p == kBlockedColor ? Untouched : Empty;
    };
    // Each screen owns three slots in a row, starting at three times its id: screen 3 has slots 9
    // to 11, of which two are found.
    const Look expected[] = {
        Found,     Empty,     Empty,      // screen 0: one found
        Found,     Found,     Found,      // screen 1: all three
        Untouched, Untouched, Untouched,  // screen 2 has no stars: its thumbnail shows none
        Found,     Found,     Empty,      // screen 3: two found
        Empty,     Empty,     Empty,      // screen 4: none found yet
    };
    for (int slot = 0; slot < int(std::size(expected)); ++slot) EXPECT_EQ(look(slot), expected[slot]) << slot;
    // Slot 24 is 8 times 3, the first of screen 8, and slot 59 is the last of screen 19.
    for (int slot = 24; slot < 60; ++slot) EXPECT_EQ(look(slot), Untouched) << slot;  // screens without stars
}

TEST_F(ScreenIndexTest, TheMarkerStandsOnTheCurrentScreensThumbnail) {
    {
        auto index = open(3);
        auto lapa = index->marker();
        ASSERT_NE(lapa, nullptr);
        EXPECT_EQ(lapa->parent(), index.get());
        EXPECT_EQ(lapa->rotation(), 0);
        // The marker's origin is its top left corner, so its middle is x plus half its width. It
        // has to meet the middle of thumbnail 3, at (719.5, 103).
        EXPECT_DOUBLE_EQ(lapa->x() + lapa->width() / 2, 636 + 167 / 2.0);
        EXPECT_DOUBLE_EQ(lapa->y() + lapa->height() / 2, 23 + 160 / 2.0);
        stage().removeChild(index);
    }
    {
        auto index = open(20);
        auto lapa = index->marker();
        ASSERT_NE(lapa, nullptr);
        EXPECT_EQ(lapa->rotation(), 90);
        // Turned by 90 degrees, the marker extends to the left of its x by its height. With the 64
        // by 64 box, x is 22 + 64 + 40 = 126 and y is 642, so it covers 62 to 126 across and 642
        // to 706 down. Its middle, (94, 674), lies in the bonus area, which the tap below relies
        // on.
        EXPECT_DOUBLE_EQ(lapa->x(), 22 + lapa->height() + 40);
        EXPECT_DOUBLE_EQ(lapa->y(), 668 - 26);
        // A tap on the marker is a tap on the picture under it: the marked entry closes.
        const auto before = mark();
        tap(centre(*lapa));
        EXPECT_EQ(bus_(before), Strings{"showIndex"});
    }
}

// ---- the switches and buttons -------------------------------------------------------------------

TEST_F(ScreenIndexTest, MusicAndNarrationSwitchTheConfigurationAndTheirGroups) {
    // Set before open() so that the music button has to pick its frame from the configuration:
    // frame 2 for off, frame 1 for on.
    model.config->useMusic = false;
    auto index = open(0);
    auto music = index->musicButton();
    auto lector = index->lectorButton();
    ASSERT_TRUE(music && lector);
    EXPECT_EQ(music->currentFrame(), 2);  // music off
    EXPECT_EQ(lector->currentFrame(), 1);

    struct Step {
        std::shared_ptr<TwoFrameButton> button;
        Strings events;
        bool useMusic, useLector;
    };
    // The rows build on each other, each starting from the switches the row before left. Music
    // goes from off to on and back, narration from on to off and back. Turning narration on again
    // sends the click sound and no group event, since there is no stopped narration to resume.
    const Step steps[] = {
        {music, {"GSE.playSound:przycisk", "GSE.unmuteGroup:music"}, true, true},
        {music, {"GSE.playSound:przycisk", "GSE.muteGroup:music"}, false, true},
        {lector, {"GSE.playSound:przycisk", "GSE.stopGroup:lector"}, false, false},
        {lector, {"GSE.playSound:przycisk"}, false, true},
    };
    for (const Step& s : steps) {
        const auto before = mark();
        press(*s.button);
        release(*s.button);
        EXPECT_EQ(bus_(before), s.events);
        EXPECT_EQ(model.config->useMusic, s.useMusic);
        EXPECT_EQ(model.config->useLector, s.useLector);
    }
}

TEST_F(ScreenIndexTest, MusicOffSilencesOnlyTheMusicAndNarrationOffStopsTheNarration) {
    for (const char* f :
         {"przycisk.mp3", "wybor_ekranu.mp3", "plusk.mp3", "music/muzyka_1.mp3", "lector/01.mp3"})
        svc_test::writeWav(assets.path() / "assets/sound" / f, 5000);
    // A real controller listens on the bus here, so the test follows a button press through the
    // event to the sounds themselves instead of looking at the events alone.
    model.soundController = std::make_shared<SoundController>(bus, model);
    auto index = open(0);
    model.soundController->playSound("muzyka_1", true, SoundController::MUSIC);
    model.soundController->playSound("plusk");
    model.soundController->playSound("01", true, SoundController::LECTOR);
    settle();
    // A sound that is on its way out does not count as playing, even though it may still be in the
    // list.
    auto playing = [&](const std::string& group) {
        for (auto& el : model.soundController->soundsPlaying())
            if (el->groupName() == group && el->playing && !el->leaving) return true;
        return false;
    };
    // Collects the volumes set for one file, oldest first. An empty list means its volume was not
    // touched, which is how the other groups are checked; the last value shows where a fade ended.
    auto volumes = [&](const std::string& file) {
        std::vector<double> out;
        for (auto& r : log.of("sound"))
            if (r.fields.value("op", "") == "volume" && r.fields.value("url", "").ends_with(file))
                out.push_back(r.fields.value("volume", -1.0));
        return out;
    };
    ASSERT_TRUE(playing(SoundController::MUSIC) && playing(SoundController::DEFAULT) &&
                playing(SoundController::LECTOR));

    press(*index->musicButton());
    runtime.advance(2000);  // the music fades out
    ASSERT_FALSE(volumes("muzyka_1.mp3").empty());
    EXPECT_EQ(volumes("muzyka_1.mp3").back(), 0);
    EXPECT_TRUE(volumes("plusk.mp3").empty());
    EXPECT_TRUE(volumes("01.mp3").empty());
    press(*index->musicButton());
    runtime.advance(2000);
    EXPECT_GT(volumes("muzyka_1.mp3").back(), 0);

    press(*index->lectorButton());
    runtime.advance(2000);  // past any fade
    EXPECT_FALSE(playing(SoundController::LECTOR));
    EXPECT_TRUE(playing(SoundController::MUSIC));
    // Load, play and complete are a sound's ordinary life. Any other operation on this file, such
    // as a volume change, would mean that a switch had reached beyond its own group.
    for (auto& r : log.of("sound")) {  // the other sound was never touched
        const std::string op = r.fields.value("op", "");
        if (r.fields.value("url", "").ends_with("plusk.mp3")) {
            EXPECT_TRUE(op == "load" || op == "play" || op == "complete") << r.fields.dump();
        }
    }
    // The model is a shared instance, so the controller is released here instead of staying in it
    // after the test.
    model.soundController.reset();
}

TEST_F(ScreenIndexTest, CloseActsOnPressAndTheStoreOnRelease) {
    auto index = open(0);
    const auto before = mark();
    press(*index->appstoreButton());
    // Nothing has been sent after the press alone; the redirect comes with the release. The close
    // button further down is the opposite case and gets no release at all.
    EXPECT_TRUE(device->commands.empty());
    release(*index->appstoreButton());
    EXPECT_EQ(device->commands, Strings{"storeRedirect"});
    EXPECT_EQ(bus_(before), Strings{});  // no sound
    press(*index->closeButton());
    EXPECT_EQ(bus_(before), Strings{"showIndex"});
}

TEST_F(ScreenIndexTest, ResetStarsClearsTheSlotsAndTheButtonSlidesAway) {
    {
        auto index = open(0);
        EXPECT_EQ(index->resetStarsButton(), nullptr);  // nothing found yet
        stage().removeChild(index);
    }
    // The index creates the reset button while opening, and only if a star has been found, so the
    // stars come before open().
    findStars(1, 3);
    auto index = open(0);
    auto reset = index->resetStarsButton();
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->parent(), index.get());
    // Slot 3 is the first star of screen 1 (1 times 3), which has just been found; the offset
    // leads into the star.
    const rt::Point slot{double(ScreenIndex::STARS_X[3] + 20), double(ScreenIndex::STARS_Y[3] + 21)};
    const auto foundLook = pixel(*index, int(slot.x), int(slot.y));

    press(*reset);
    EXPECT_TRUE(device->commands.empty());
    release(*reset);
    // The release only asks the device layer. Stars are cleared when that layer calls back, which
    // the test does below, so a player who does not confirm loses nothing.
    ASSERT_EQ(device->commands, Strings{"resetStars"});
    ASSERT_TRUE(device->lastResult);

    // The shell clears the progress while it hears "resetStars".
    bus.addEventListener(StarEvent::RESET_STARS, [](rt::Event&) { StarsParam::reset(); });
    const auto before = mark();
    device->lastResult();
    EXPECT_EQ(bus_(before), Strings{"resetStars"});
    EXPECT_EQ(StarsParam::classState().totalStarsFound, 0);
    // The slot is redrawn within the callback, with no frame in between. Comparing it with slot 0,
    // where no star was found, avoids working out the blended colour of an empty star.
    EXPECT_NE(pixel(*index, int(slot.x), int(slot.y)), foundLook);
    EXPECT_EQ(
        pixel(*index, int(slot.x), int(slot.y)),
        pixel(*index, ScreenIndex::STARS_X[0] + 20, ScreenIndex::STARS_Y[0] + 21));  // empty like slot 0

    device->commands.clear();
    press(*reset);
    release(*reset);
    EXPECT_TRUE(device->commands.empty());  // it no longer reacts
    const double y0 = reset->y();
    // This frame lets the slide begin. After 250 ms the button has moved down, and 300 ms later it
    // has left the index, which then gives null for it. The test's own pointer keeps the button
    // alive for the check of its parent.
    runtime.stepFrame();
    runtime.advance(250);
    EXPECT_GT(reset->y(), y0);
    runtime.advance(300);
    EXPECT_EQ(reset->parent(), nullptr);
    EXPECT_EQ(index->resetStarsButton(), nullptr);
}

// ---- a choice, the hide, failures ---------------------------------------------------------------

TEST_F(ScreenIndexTest, AChoiceBlocksTheIndexButtonsAtTheTap) {
    findStars(1, 1);
    auto index = open(3);
    const auto before = mark();
    // Row 1, column 1, so entry 6. No frame is run after the tap, which keeps the choice pending
    // while the other controls are tried.
    tap({300, 300});  // screen 6
    EXPECT_TRUE(index->buttonsBlocked());
    const unsigned musicFrame = index->musicButton()->state();

    // Still in the same turn, before the choice is announced: every action is ignored.
    press(*index->closeButton());
    press(*index->appstoreButton());
    release(*index->appstoreButton());
    press(*index->resetStarsButton());
    release(*index->resetStarsButton());
    press(*index->musicButton());
    press(*index->lectorButton());
    tap({100, 100});
    // The button changes its frame by itself on a press, whether or not the index accepts the
    // action. Only the configuration and the bus show that the press was ignored.
    EXPECT_EQ(index->musicButton()->state(), musicFrame == 1 ? 2u : 1u);  // it flips its own frame
    EXPECT_TRUE(model.config->useMusic);
    EXPECT_TRUE(model.config->useLector);
    EXPECT_TRUE(device->commands.empty());
    EXPECT_EQ(bus_(before), Strings{"GSE.playSound:wybor_ekranu"});

    // The language switch still works.
    auto languages = index->languages();
    ASSERT_NE(languages, nullptr);
    const bool polish = LanguageModel::getInstance().isPolish();
    // Presses the button of the language that is not set, so the press is a real change whichever
    // language the test starts with.
    press(polish ? *languages->en_btn : *languages->pl_btn);
    EXPECT_EQ(LanguageModel::getInstance().isPolish(), !polish);
    EXPECT_EQ(bus_(before), (Strings{"GSE.playSound:wybor_ekranu", "langChanged", "GSE.playSound:przycisk"}));

    const auto announced = mark();
    runtime.stepFrame();
    EXPECT_EQ(bus_(announced), (Strings{"blockNavigation", "newIndexSelected"}));
    EXPECT_EQ(index->newIndexID(), 6);
    // More frames must not repeat the announcement.
    runtime.runFrames(3);
    EXPECT_EQ(bus_(announced).size(), 2u);  // announced once
}

TEST_F(ScreenIndexTest, HideSlidesOutReleasesItsPartsAndReportsTheEnd) {
    findStars(1, 1);
    auto index = open(3);
    auto close = index->closeButton();
    const auto before = mark();
    index->hide();
    EXPECT_EQ(bus_(before), Strings{"blockNavigation"});
    EXPECT_FALSE(index->listening());
    tap({300, 300});
    press(*close);
    EXPECT_EQ(bus_(before), Strings{"blockNavigation"});  // nothing is chosen or closed on the way out

    // As the shell does: the index is taken off and released when it has slid out.
    std::weak_ptr<ScreenIndex> weak = index;
    bus.addEventListener(GameEvent::INDEX_HIDDEN, [&](rt::Event&) {
        if (auto i = weak.lock()) {
            stage().removeChild(i);
            i->dispose();
        }
    });
    // The test gives up its shared pointer below, so the index is looked at through a plain one.
    // That is valid until the slide ends, because the stage still holds the index.
    auto* raw = index.get();
    runtime.advance(400);
    EXPECT_LT(raw->y(), 0);
    EXPECT_NE(raw->image(), nullptr);
    // From here on the stage is the owner, and removal in the handler releases the index. The
    // close button held by the test does not keep it alive.
    index.reset();
    runtime.advance(200);
    EXPECT_EQ(bus_(before), (Strings{"blockNavigation", "unblockNavigation", "indexHidden"}));
    EXPECT_TRUE(weak.expired());
}

TEST_F(ScreenIndexTest, HideLeavesOnlyTheCloseButtonAndTheLanguageSwitch) {
    // With a star found the reset button exists, so the null further down shows that the hide
    // released it.
    findStars(1, 1);
    auto index = open(3);
    index->hide();
    runtime.advance(600);
    EXPECT_EQ(index->image(), nullptr);
    EXPECT_EQ(index->marker(), nullptr);
    EXPECT_EQ(index->musicButton(), nullptr);
    EXPECT_EQ(index->lectorButton(), nullptr);
    EXPECT_EQ(index->appstoreButton(), nullptr);
    EXPECT_EQ(index->resetStarsButton(), nullptr);
    ASSERT_NE(index->closeButton(), nullptr);
    EXPECT_EQ(index->closeButton()->parent(), index.get());
}

TEST_F(ScreenIndexTest, APictureThatArrivesDuringTheHideIsIgnored) {
    struct Case {
        const char* name;
        bool loadedBeforeHide;  // loaded, but the slide-in has not begun
    };
    for (const Case c : {Case{"still loading", false}, Case{"loaded, slide not begun", true}}) {
        SCOPED_TRACE(c.name);
        auto index = make();
        index->show();
        // settle() runs no frame, so the picture is in place while the slide has not started.
        // Without it the load is still under way when hide() is called.
        if (c.loadedBeforeHide) settle();
        const auto before = mark();
        index->hide();
        runtime.advance(700);
        // The hide reports its full sequence even though the index never came into view, so
        // whoever waits for indexHidden is not left waiting. indexVisible must not appear.
        EXPECT_EQ(bus_(before), (Strings{"blockNavigation", "unblockNavigation", "indexHidden"}));
        EXPECT_EQ(index->y(), -768);
        EXPECT_EQ(index->image(), nullptr);
        EXPECT_FALSE(index->listening());
        stage().removeChild(index);
    }
}

TEST_F(ScreenIndexTest, AFailedPictureReleasesTheNavigationBar) {
    // No star has been found, so this is the picture show() asks for.
    std::filesystem::remove(assets.path() / ScreenIndex::URL_BLOCKED);
    auto index = make();
    const auto before = mark();
    index->show();
    runtime.advance(700);
    // The navigation is released and its state updated as after a normal opening, but without
    // indexVisible, since the index stays above the stage with no children.
    EXPECT_EQ(bus_(before), (Strings{"unblockNavigation", "updateNavState"}));
    EXPECT_EQ(index->y(), -768);
    EXPECT_EQ(index->numChildren(), 0);
    EXPECT_FALSE(index->listening());

    // The bar's index button closes it again as usual.
    index->hide();
    runtime.advance(600);
    EXPECT_EQ(bus_(before), (Strings{"unblockNavigation", "updateNavState", "blockNavigation",
                                     "unblockNavigation", "indexHidden"}));
}

TEST_F(ScreenIndexTest, DisposeCancelsWhatIsPending) {
    auto index = make();
    index->show();
    // The picture has loaded and the slide is waiting for a frame. Disposing now must drop that
    // slide: no event and no movement follow, although the index is still on the stage.
    settle();
    const auto before = mark();
    index->dispose();
    runtime.advance(700);
    EXPECT_EQ(bus_(before), Strings{});
    EXPECT_EQ(index->y(), -768);
}

// The stand-in artwork of the pack, placed as the index places it: no two buttons overlap, and a
// tap on the centre of each reaches that button.
TEST_F(ScreenIndexTest, ThePacksButtonsLieApartSoEachTapReachesItsOwnButton) {
    ASSERT_TRUE(pack_test::packIsBuilt());
    rt::ClassSpace pack;  // the newest class space is the current one
    std::string error;
    ASSERT_TRUE(pack.loadFile(pack_test::packRoot(), "assets/all_demo.tvm", &error)) << error;

    LanguageModel::getInstance().language = LanguageModel::LANGUAGE_PL;
    // Both switches start on, so the first press of each turns it off and gives the mute and stop
    // events expected below.
    model.config->useMusic = model.config->useLector = true;
    findStars(1, 1);  // the reset button is there only once a star has been found
    auto index = open(0);
    auto languages = index->languages();
    ASSERT_TRUE(languages && languages->pl_btn && languages->en_btn && languages->options_btn);
    const std::pair<const char*, std::shared_ptr<rt::DisplayObject>> parts[] = {
        {"music", index->musicButton()},    {"narration", index->lectorButton()},
        {"close", index->closeButton()},    {"reset stars", index->resetStarsButton()},
        {"store", index->appstoreButton()}, {"language switch", languages},
    };
    const rt::Rect picture = index->image()->getBounds(&stage());
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        ASSERT_TRUE(parts[i].second) << parts[i].first;
        const rt::Rect a = parts[i].second->getBounds(&stage());
        EXPECT_GT(a.width, 0) << parts[i].first;
        EXPECT_TRUE(a.x >= picture.x && a.y >= picture.y && a.x + a.width <= picture.x + picture.width &&
                    a.y + a.height <= picture.y + picture.height)
            << parts[i].first << " reaches past the picture";
        // Starting at i + 1 compares each pair once: 15 pairs for the six parts.
        for (std::size_t j = i + 1; j < std::size(parts); ++j) {
            const rt::Rect b = parts[j].second->getBounds(&stage());
            // Two boxes are apart if one ends before the other begins, across or down. Boxes that
            // just touch count as apart.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                               b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << parts[i].first << " overlaps " << parts[j].first;
        }
    }

    struct Case {
        const char* name;
        std::shared_ptr<rt::DisplayObject> button;
        Strings events;
        Strings commands;
    };
    // The cases share one index, so their order matters. English comes before Polish because the
    // test starts in Polish, which makes both presses a change and ends in Polish again. Close
    // comes last because the index stops listening after it.
    const Case cases[] = {
        {"music", index->musicButton(), {"GSE.playSound:przycisk", "GSE.muteGroup:music"}, {}},
        {"narration", index->lectorButton(), {"GSE.playSound:przycisk", "GSE.stopGroup:lector"}, {}},
        {"english", languages->en_btn, {"langChanged", "GSE.playSound:przycisk"}, {}},
        {"polish", languages->pl_btn, {"langChanged", "GSE.playSound:przycisk"}, {}},
        {"store", index->appstoreButton(), {}, {"storeRedirect"}},
        {"reset stars", index->resetStarsButton(), {}, {"resetStars"}},
        {"close", index->closeButton(), {"showIndex"}, {}},
    };
    for (const Case& c : cases) {
        const auto before = mark();
        device->commands.clear();
        press(*c.button);
        release(*c.button);
        EXPECT_EQ(bus_(before), c.events) << c.name;
        // The device records resetStars without answering, so no star is cleared and the reset
        // button stays where it is.
        EXPECT_EQ(device->commands, c.commands) << c.name;
    }
    EXPECT_TRUE(LanguageModel::getInstance().isPolish());
}

}  // namespace
