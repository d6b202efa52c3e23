// The dome-cracking game of screen 17 on the virtual clock, laid out as the screen controller lays
// out a story screen: cracks that grow and retire, the five-crack cap and reuse, the punch sound,
// the bar's steps and decay at 30 and 60 frames a second, the stars by threshold, the shattering,
// the pieces and the finale, and nothing after the finale or the release.
#include <memory>
#include <string>
#include <vector>

#include "game/events/GameEvent.h"
#include "game/minigames/minigames_fixture.h"
#include "game/model/StarsParam.h"
#include "game/view/screens/screen_17/CrackFull_17.h"
#include "game/view/screens/screen_17/Crack_17.h"
#include "game/view/screens/screen_17/PostepClip_17.h"
#include "runtime/services/helpers.h"

namespace {

using namespace tovina;

constexpr int kBarWidth = 300;

std::string movie(int star1X, int star2X) {
    std::string s = R"(<movie version="1">)";
    s += minigames_test::kBox;
    s += R"(<symbol name="tlo" kind="shape"><rect width="1024" height="768" color="#9FD3F0"/></symbol>
        <symbol name="layer" kind="clip"><place symbol="box" name="shape"/></symbol>
        <symbol name="anim" kind="clip" frames="10"><place symbol="box" name="shape"/></symbol>
        <symbol name="characters" kind="sprite"><place symbol="anim" name="anim_1"/>
          <place symbol="anim" name="anim_2" x="100"/><place symbol="anim" name="anim_3" x="200"/></symbol>
        <symbol name="star" kind="clip" frames="5"><label name="found" frame="5"/>
          <action frame="1" do="stop"/><action frame="5" do="stop"/></symbol>
        <symbol name="s17_shape_black" kind="bitmap"><solid width="300" height="20" color="#1E1E1E"/></symbol>)";
    s += R"(<symbol name="bar" class="PostepClip_17" kind="sprite">
          <place symbol="star" name="star_1" x=")" +
         std::to_string(star1X) + R"("/><place symbol="star" name="star_2" x=")" + std::to_string(star2X) +
         R"("/></symbol>
        <symbol name="button" class="CoreTapButton" kind="clip"><place symbol="box" name="area"/></symbol>
        <symbol name="s17_pekniecie" class="s17_pekniecie" kind="clip" frames="13">
          <label name="r4" frame="1"/><label name="r3" frame="2"/><label name="r2" frame="3"/>
          <label name="r1" frame="4"/><place symbol="box" name="rysa"/></symbol>
        <symbol name="piece" kind="sprite"><place symbol="box" name="szklo"/></symbol>)";
    s += R"(<symbol name="s17_pekniecie_full" class="CrackFull_17" kind="sprite">)";
    for (int i = 0; i < 16; ++i)
        s += "<place symbol=\"piece\" name=\"o_" + std::to_string(i + 1) + "\" x=\"" +
             std::to_string(300 + i % 4 * 100) + "\" y=\"" + std::to_string(100 + i / 4 * 100) + "\"/>";
    s += R"(</symbol><symbol name="s17_misAnimacja" kind="clip"><place symbol="box" name="mis"/></symbol>
        <symbol name="Dome" class="GameScreen_17" kind="clip">
          <place symbol="tlo" name="tlo"/><place symbol="layer" name="warstwa_1"/>
          <place symbol="characters" name="warstwa_2" y="200"/><place symbol="layer" name="warstwa_3" x="600"/>
          <place symbol="button" name="guzik" x="900" y="50"/>
          <place symbol="bar" name="postep_mc" x="100" y="700"/></symbol>
        <sound name="s17_KloszPunchSND" src="assets/s17/punch.wav"/>
        <sound name="s17_KloszBreakSND" src="assets/s17/break.wav"/>
        <sound name="s17_MalePeknieciaSND" src="assets/s17/piece.wav"/></movie>)";
    return s;
}

class DomeTest : public minigames_test::MiniGameTest {
  protected:
    DomeTest() {
        svc_test::writeWav(assets.path() / "assets/s17/punch.wav", 250);
        svc_test::writeWav(assets.path() / "assets/s17/break.wav", 400);
        svc_test::writeWav(assets.path() / "assets/s17/piece.wav", 100);
        acc = bus().listen(GameEvent::ACC_STOP_CURRENT_SCREEN, [this](rt::Event&) { ++accStops; });
        // The screen controller's part: a new star of the current screen is recorded at once.
        found = bus().listen(StarEvent::STAR_SELECTED, [this](rt::Event& e) {
            StarsParam::starFound(static_cast<StarEvent&>(e).id);
            if (screen) shatteredAtStar.push_back(bool(screen->bigCrack()));
        });
        starsOfScreen({0, 0});
    }
    ~DomeTest() override {
        if (screen) screen->dispose();
    }

    // Screen 0's stars as the configuration and the saved progress give them.
    static void starsOfScreen(const std::vector<int>& stars) {
        StarsParam::init(1);
        StarsParam::addStarsVector(0, int(stars.size()));
        StarsParam::starsVectorsAdded();
        auto& list = StarsParam::classState().allStars[0];
        for (std::size_t i = 0; i < stars.size(); ++i) list[i] = stars[i];
        StarsParam::classState().currentID = 0;
    }
    // Made and laid out as a story screen: the parent is the story layer, the children move into a
    // container inside it; then started.
    void build(int star1X = 40, int star2X = kBarWidth) {
        load(movie(star1X, star2X));
        screen = make<GameScreen_17>("Dome");
        ASSERT_TRUE(screen);
        stage().addChild(layer);
        layer->addChild(box);
        screen->setScreenParent(layer.get());
        while (screen->numChildren() > 0) box->addChild(screen->getChildAt(0));
        screen->start();
        runtime.advance(50);  // the sounds load
    }
    int plays(const std::string& file) const {
        int n = 0;
        for (const auto& r : log.of("sound", "url", "assets/s17/" + file))
            n += r.fields.value("op", "") == "play";
        return n;
    }
    PostepClip_17& bar() { return *screen->bar(); }
    // Presses until the bar is full.
    void fill() {
        for (int i = 0; i < 200 && screen->state() == 0; ++i) {
            press(500, 400);
            release(500, 400);
            runtime.runFrames(1);
        }
        ASSERT_EQ(screen->state(), 1);
    }
    std::shared_ptr<rt::DisplayObject> piece(int n) const {
        return screen->bigCrack()->getChildByName("o_" + std::to_string(n));
    }

    std::shared_ptr<GameScreen_17> screen;
    std::shared_ptr<rt::Sprite> layer = rt::make<rt::Sprite>();
    std::shared_ptr<rt::Sprite> box = rt::make<rt::Sprite>();
    rt::Subscription acc, found;
    int accStops = 0;
    std::vector<bool> shatteredAtStar;
};

TEST_F(DomeTest, APressNearACrackGrowsItAndTheFifthRetiresIt) {
    build();
    tap(300, 300);
    ASSERT_EQ(screen->cracks().size(), 1u);
    auto crack = screen->cracks().front();
    EXPECT_EQ(crack->stageNumber(), 4);
    EXPECT_EQ(crack->currentFrameLabel(), "r4");
    EXPECT_EQ(crack->x(), 300);
    EXPECT_GE(crack->rotation(), -90);
    EXPECT_LE(crack->rotation(), 90);
    // The container of the cracks lies directly below the bar, in the bar's parent.
    ASSERT_TRUE(screen->cracksContainer());
    EXPECT_EQ(screen->cracksContainer()->parent(), box.get());
    EXPECT_EQ(box->getChildIndex(screen->cracksContainer().get()) + 1,
              box->getChildIndex(screen->bar().get()));

    for (const char* label : {"r3", "r2", "r1"}) {
        tap(410, 300);  // 110 away: close
        EXPECT_EQ(screen->cracks().size(), 1u);
        EXPECT_EQ(crack->currentFrameLabel(), label);
    }
    tap(300, 300);
    EXPECT_TRUE(screen->cracks().empty());
    EXPECT_EQ(screen->spareCracks(), (std::vector<std::shared_ptr<Crack_17>>{crack}));
    EXPECT_TRUE(crack->removing());
    runtime.runFrames(9);  // frame 13: the vanish ends
    EXPECT_FALSE(crack->removing());
    EXPECT_EQ(crack->parent(), nullptr);

    tap(411, 300);  // 111 away from a crack that is gone: a new one
    ASSERT_EQ(screen->cracks().size(), 1u);
    EXPECT_NE(screen->cracks().front(), crack);  // no reuse below the cap
}

TEST_F(DomeTest, ASixthCrackRetiresTheOldestAndAVanishedOneIsReusedAtTheCap) {
    build();
    for (int i = 0; i < 5; ++i) tap(100 + i * 150, 100);
    ASSERT_EQ(screen->cracks().size(), 5u);
    auto oldest = screen->cracks().front(), second = screen->cracks()[1];
    tap(100, 500);
    EXPECT_EQ(screen->cracks().size(), 5u);
    EXPECT_EQ(screen->cracks().front(), second);
    EXPECT_TRUE(oldest->removing());
    EXPECT_NE(screen->cracks().back(), oldest);  // still vanishing: a new crack

    runtime.runFrames(13);
    EXPECT_FALSE(oldest->removing());
    tap(400, 500);  // the cap again: the vanished one comes back here
    EXPECT_EQ(screen->cracks().back(), oldest);
    EXPECT_EQ(oldest->x(), 400);
    EXPECT_EQ(oldest->stageNumber(), 4);
    EXPECT_EQ(oldest->parent(), screen->cracksContainer().get());
    EXPECT_EQ(screen->spareCracks(), (std::vector<std::shared_ptr<Crack_17>>{second}));
}

TEST_F(DomeTest, ThePunchSoundNeverOverlapsItself) {
    build();
    tap(300, 300);
    tap(600, 300);
    EXPECT_EQ(plays("punch.wav"), 1);
    EXPECT_TRUE(screen->punchPlaying());
    runtime.advance(260);
    EXPECT_FALSE(screen->punchPlaying());
    tap(600, 300);
    EXPECT_EQ(plays("punch.wav"), 2);
}

TEST_F(DomeTest, APressAddsNineSixThreeAndZeroThenTheBarShrinksByThreeAFrameAtEitherRate) {
    for (int rate : {30, 60}) {
        SCOPED_TRACE(rate);
        stage().setFrameRate(rate);
        if (!screen) build();
        tap(300, 300);
        std::vector<double> widths;
        for (int i = 0; i < 12; ++i) {
            runtime.runFrames(1);
            widths.push_back(bar().visibleWidth());
        }
        EXPECT_EQ(widths, (std::vector<double>{9, 15, 18, 18, 15, 12, 9, 6, 3, 0, 0, 0}));
        EXPECT_FALSE(bar().updating());  // an empty bar waits for the next press
    }
    // The same series per frame takes half the time at 60 frames a second.
    tap(300, 300);
    runtime.advance(100);  // 6 frames at 60
    EXPECT_EQ(bar().visibleWidth(), 12);
    // A press during the series starts it again at 9.
    tap(300, 300);
    runtime.runFrames(1);
    EXPECT_EQ(bar().visibleWidth(), 21);
    // The shown picture holds as many of the full picture's columns as the width.
    const rt::BitmapData& shown = *bar().shown()->bitmapData();
    EXPECT_NE(shown.getPixel32(20, 10), 0u);
    EXPECT_EQ(shown.getPixel32(21, 10), 0u);
}

TEST_F(DomeTest, StarsAreWonWhenTheGrowingBarReachesThemAndAFullBarSendsTheRestAfterTheShattering) {
    build(30, kBarWidth);
    EXPECT_EQ(bar().thresholds(), (std::array<int, 2>{30, kBarWidth}));
    auto star1 = screen->bar()->child<rt::MovieClip>("star_1");
    EXPECT_EQ(star1->currentFrame(), 1);
    tap(300, 300);
    runtime.runFrames(4);  // 18 at most
    EXPECT_TRUE(stars.empty());
    tap(300, 300);
    runtime.runFrames(1);  // 27
    EXPECT_TRUE(stars.empty());
    runtime.runFrames(1);  // 33
    EXPECT_EQ(stars, (std::vector<int>{0}));
    EXPECT_TRUE(star1->isPlaying());  // its find plays
    fill();
    runtime.runFrames(5);
    EXPECT_EQ(stars, (std::vector<int>{0, 1}));
    EXPECT_EQ(shatteredAtStar, (std::vector<bool>{false, true}));
    EXPECT_EQ(bar().visibleWidth(), kBarWidth);
    bar().setStep(-30);  // a full bar stays full
    runtime.runFrames(3);
    EXPECT_EQ(bar().visibleWidth(), kBarWidth);
}

TEST_F(DomeTest, FoundStarsAndStarsBeyondTheScreensVectorAreNotSent) {
    struct Case {
        const char* what;
        std::vector<int> vector;
        std::array<int, 2> thresholds;
        std::vector<int> sent;
    };
    const Case cases[] = {
        {"star 1 found before", {1, 0}, {-1, 200}, {1}},
        {"a vector of one", {0}, {40, -1}, {0}},
        {"no stars on this screen", {}, {-1, -1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (screen) screen->dispose();
        screen.reset();
        layer->removeChildren();
        box->removeChildren();
        stars.clear();
        starsOfScreen(c.vector);
        build(40, 200);
        EXPECT_EQ(bar().thresholds(), c.thresholds);
        fill();
        runtime.runFrames(3);
        EXPECT_EQ(stars, c.sent);
    }
}

TEST_F(DomeTest, AFullBarShattersTheDomeAndTheLastPieceStartsTheFinaleWhileItFalls) {
    build();
    tap(300, 300);
    auto cracks = screen->cracksContainer();
    fill();
    EXPECT_EQ(cracks->parent(), nullptr);
    EXPECT_FALSE(box->getChildByName("warstwa_1")->visible());
    EXPECT_FALSE(box->getChildByName("warstwa_3")->visible());
    EXPECT_TRUE(box->getChildByName("warstwa_2")->visible());
    auto dome = screen->bigCrack();
    ASSERT_TRUE(dome);
    EXPECT_EQ(dome->parent(), box.get());
    EXPECT_EQ(box->getChildIndex(dome.get()) + 1, box->getChildIndex(screen->bar().get()));
    EXPECT_EQ(dome->x(), 512 - 654.5);
    EXPECT_EQ(plays("break.wav"), 1);

    // A press beside the pieces, and a piece pressed again while it falls, knock nothing out.
    tap(5, 5);
    EXPECT_EQ(plays("piece.wav"), 0);
    pressOn(*piece(1));
    EXPECT_EQ(plays("piece.wav"), 1);
    EXPECT_EQ(dome->pieces().size(), 15u);
    press(piece(1)->getBounds(&stage()).x + 50, piece(1)->getBounds(&stage()).y + 50);
    EXPECT_EQ(plays("piece.wav"), 1);
    for (int n = 2; n <= 15; ++n) pressOn(*piece(n));
    EXPECT_EQ(accStops, 0);
    auto last = piece(16);
    pressOn(*last);
    EXPECT_EQ(accStops, 1);                 // at once
    EXPECT_EQ(last->parent(), dome.get());  // still falling
    EXPECT_EQ(plays("piece.wav"), 16);

    auto characters = box->getChildByName("warstwa_2");
    runtime.advance(1000);
    EXPECT_EQ(characters->parent(), box.get());
    EXPECT_FALSE(last->parent());  // its fall has ended
    runtime.advance(2050);         // anim_3 leaves 1 s late and flies 2 s
    EXPECT_EQ(characters->parent(), nullptr);
    ASSERT_TRUE(screen->bear());
    EXPECT_EQ(screen->bear()->parent(), box.get());
    EXPECT_EQ(box->getChildIndex(screen->bear().get()) + 1, box->getChildIndex(screen->bar().get()));
    EXPECT_EQ(screen->bear()->x(), 100);
    EXPECT_EQ(screen->bear()->y(), 210);
    auto* characterBox = static_cast<rt::DisplayObjectContainer*>(characters.get());
    EXPECT_EQ(characterBox->getChildByName("anim_1")->y(), -400);
    EXPECT_EQ(characterBox->getChildByName("anim_2")->y(), -650);
    EXPECT_EQ(characterBox->getChildByName("anim_3")->y(), -640);

    // After the finale the game takes no presses: no crack, no sound.
    EXPECT_FALSE(screen->listening());
    const int sounds = plays("punch.wav") + plays("piece.wav");
    for (int n = 0; n < 3; ++n) tap(300 + n * 200, 300);
    runtime.advance(500);
    EXPECT_EQ(plays("punch.wav") + plays("piece.wav"), sounds);
    EXPECT_EQ(screen->state(), 1);
}

TEST_F(DomeTest, ThePressListenerFollowsTheParentCountsPressesOnButtonsAndEndsWithTheRelease) {
    build();
    // A button stops its press from bubbling; the capture phase still sees it.
    tapOn(*box->getChildByName("guzik"));
    EXPECT_EQ(screen->cracks().size(), 1u);

    auto other = rt::make<rt::Sprite>();
    stage().addChild(other);
    screen->setScreenParent(other.get());
    tap(300, 300);  // the old parent no longer
    EXPECT_EQ(screen->cracks().size(), 1u);
    screen->setScreenParent(layer.get());
    tap(700, 300);
    EXPECT_EQ(screen->cracks().size(), 2u);

    screen->dispose();
    EXPECT_FALSE(screen->listening());
    EXPECT_FALSE(bar().updating());
    EXPECT_EQ(screen->cracksContainer(), nullptr);
    const int punches = plays("punch.wav");
    tap(300, 300);
    runtime.advance(500);
    EXPECT_EQ(plays("punch.wav"), punches);
}

}  // namespace
