// The intro: the still until the movie is ready, the start by show() before or after the load, the
// warm-up of its sound, frame 45 (the sound), frame 108 ("introStop"), the last frame
// ("introFinished"), a movie shorter than the hold, a movie that cannot be loaded, and destroy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/events/GameEvent.h"
#include "game/shell/cutscene_fixture.h"
#include "game/view/components/ZubriIntro.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/trace.h"

namespace {

using namespace shell_test;

// The clip holds one static shape and no script, so a stop seen in a test does not come from the
// movie's own data. The frame count is the one thing that varies.
std::string introMovie(int frames) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<movie version="1" root="Intro">
  <symbol name="IntroBox" kind="shape"><rect width="1362" height="768" color="#101018"/></symbol>
  <symbol name="Intro" kind="clip" frames=")" +
           std::to_string(frames) + R"("><place symbol="IntroBox" name="bg"/></symbol>
</movie>
)";
}

class IntroTest : public ShellTest {
  protected:
    // Taken inside the listener, because the movie may have moved on by the time a test looks at
    // it.
    struct Notice {
        std::string type;
        int movieFrame;  // the intro movie's frame at the notice
    };
    struct SoundOp {
        std::string op;
        int movieFrame;  // 0: no movie
        double at;
    };

    // 150 frames lie beyond the hold at 108, so the stop and the finish fall on different frames.
    // A test that needs another movie overwrites the file before make().
    IntroTest() {
        write("assets/intro.tvm", introMovie(150));
        sink = rt::Trace::addSink([this](const std::string& kind, const nlohmann::json& f) {
            // A record without a url reads as an empty string, which does not end in the file
            // name, so it is dropped too.
            if (kind != "sound" || !f.value("url", "").ends_with("/intro.mp3")) return;
            sounds.push_back({f.value("op", ""), movieFrame(), runtime.now()});
        });
    }
    // The sink's lambda holds this fixture by raw pointer, so it is taken out before the members
    // it writes to are destroyed.
    ~IntroTest() override { rt::Trace::removeSink(sink); }

    // A second call replaces the pointer but neither destroys the earlier intro nor clears the
    // notices; a test that makes two calls destroy() on the first itself.
    void make() {
        intro = rt::make<ZubriIntro>(model);
        stage().addChild(intro);
        for (const char* type : {GameEvent::INTRO_STOPPED, GameEvent::INTRO_FINISHED})
            intro->addEventListener(type, [this](rt::Event& e) {
                // The frame is read from the current intro member, not from the sender of the
                // event.
                notices.push_back({e.type(), movieFrame()});
            });
    }
    int movieFrame() const { return intro && intro->intro() ? intro->intro()->currentFrame() : 0; }
    // Runs the loop's pending calls, without a frame, until the movie has loaded.
    bool loaded() {
        // The bound of ten rounds turns a load that does not arrive into a false result instead of
        // an endless loop.
        for (int i = 0; i < 10 && !intro->intro(); ++i) runtime.runDue();
        return intro->intro() != nullptr;
    }
    bool noticed(const std::string& type) const {
        for (const auto& n : notices)
            if (n.type == type) return true;
        return false;
    }
    int count(const std::string& type) const {
        int n = 0;
        for (const auto& x : notices) n += x.type == type;
        return n;
    }
    // The order of recording is kept, so element 0 is the earliest operation of that kind.
    std::vector<SoundOp> soundOps(const std::string& op) const {
        std::vector<SoundOp> out;
        for (const auto& s : sounds)
            if (s.op == op) out.push_back(s);
        return out;
    }

    std::shared_ptr<ZubriIntro> intro;
    std::vector<Notice> notices;
    std::vector<SoundOp> sounds;
    int sink = 0;
};

TEST_F(IntroTest, TheStillShowsUntilTheMovieIsReadyAndGoesTheFrameAfter) {
    make();
    ASSERT_TRUE(intro->introClip());
    EXPECT_EQ(intro->introClip()->parent(), intro.get());
    ASSERT_TRUE(loaded());
    auto movie = intro->intro();
    EXPECT_EQ(movie->currentFrame(), 1);
    EXPECT_FALSE(movie->isPlaying());
    // The movie already lies above the still while both are on the display, so taking the still
    // off a frame later leaves no gap.
    EXPECT_GT(intro->getChildIndex(movie.get()), intro->getChildIndex(intro->introClip().get()));
    runtime.runFrames(1);
    EXPECT_FALSE(intro->introClip());
    EXPECT_EQ(intro->numChildren(), 1);
    EXPECT_FALSE(movie->isPlaying());  // not before show()
}

TEST_F(IntroTest, ShowStartsTheMovieOnceWhetherItComesBeforeOrAfterTheLoad) {
    enum class When { BeforeLoad, SameFrame, AfterRemoval };
    for (When when : {When::BeforeLoad, When::SameFrame, When::AfterRemoval}) {
        SCOPED_TRACE(int(when));
        // The intro of the previous round is torn down first, so that its running movie does not
        // stay on the stage beside the new one.
        if (intro) intro->destroy();
        make();
        if (when == When::BeforeLoad) intro->show();
        ASSERT_TRUE(loaded());
        auto movie = intro->intro();
        if (when == When::BeforeLoad) {
            EXPECT_FALSE(movie->isPlaying());  // it starts when the still goes
            runtime.runFrames(1);
            EXPECT_FALSE(intro->introClip());
            EXPECT_TRUE(movie->isPlaying());
        } else {
            // SameFrame skips this step, so its show() comes while the still is there;
            // AfterRemoval lets the still go first.
            if (when == When::AfterRemoval) runtime.runFrames(1);
            intro->show();
            EXPECT_TRUE(movie->isPlaying());  // at once
            runtime.runFrames(1);
            EXPECT_FALSE(intro->introClip());
        }
        EXPECT_TRUE(intro->watching());
        // The count starts from wherever the movie stands: from frame 2, say, three frames must
        // give 5, while a second start would fall back.
        const int frame = movie->currentFrame();
        runtime.runFrames(3);
        EXPECT_EQ(movie->currentFrame(), frame + 3);  // started once: no restart from frame 1
    }
}

TEST_F(IntroTest, Frame45PlaysTheSoundFrame108HoldsAndTheLastFrameFinishes) {
    make();
    ASSERT_TRUE(loaded());
    intro->show();
    ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::INTRO_STOPPED); }, 10000));
    auto movie = intro->intro();
    EXPECT_EQ(movie->currentFrame(), 108);
    EXPECT_FALSE(movie->isPlaying());
    EXPECT_FALSE(intro->watching());

    // The warm-up plays and stops at once when the file has loaded; the intro's own request is the
    // one at frame 45.
    auto loads = soundOps("load");
    ASSERT_EQ(loads.size(), 2u);
    // The warm-up asks for the file before the movie has got going; frame 0 here means that no
    // movie existed yet.
    EXPECT_LT(loads[0].movieFrame, 3);
    EXPECT_EQ(loads[1].movieFrame, 45);
    auto plays = soundOps("play");
    ASSERT_FALSE(plays.empty());
    auto stops = soundOps("stop");
    ASSERT_FALSE(stops.empty());
    // Exact equality holds because both times are read from the runtime's clock, which has not
    // moved between the play and the stop.
    EXPECT_EQ(stops[0].at, plays[0].at);  // the warm-up
    EXPECT_LT(plays[0].movieFrame, 45);

    // Without the hold these 20 frames would take the movie to 128.
    runtime.runFrames(20);
    EXPECT_EQ(movie->currentFrame(), 108);  // held until play()
    EXPECT_EQ(count(GameEvent::INTRO_STOPPED), 1);

    intro->play();
    ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::INTRO_FINISHED); }, 10000));
    EXPECT_EQ(notices.back().movieFrame, 150);
    // 200 frames are more than one round of the 150, so a movie that looped would pass 45, 108 and
    // 150 again and raise the counts below.
    runtime.runFrames(200);
    EXPECT_EQ(count(GameEvent::INTRO_STOPPED), 1);
    EXPECT_EQ(count(GameEvent::INTRO_FINISHED), 1);
    EXPECT_EQ(soundOps("load").size(), 2u);  // frame 45 was asked for once
}

TEST_F(IntroTest, AMovieShorterThanTheHoldStopsAtItsLastFrameFirst) {
    // Replaces the 150-frame file before make() starts the load. With 60 frames the hold at 108
    // cannot be reached.
    write("assets/intro.tvm", introMovie(60));
    make();
    intro->show();
    ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::INTRO_STOPPED); }, 10000));
    EXPECT_EQ(notices.back().movieFrame, 60);
    EXPECT_FALSE(noticed(GameEvent::INTRO_FINISHED));
    intro->play();
    ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::INTRO_FINISHED); }, 1000));
    // play() has no frames left to run, so the finish is reported at the same frame 60 as the
    // stop.
    EXPECT_EQ(notices.back().movieFrame, 60);
    runtime.runFrames(100);
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(IntroTest, AMovieThatCannotBeLoadedNeverKeepsTheShellWaiting) {
    fs::remove(assets.path() / "assets/intro.tvm");
    make();
    runtime.advance(500);
    EXPECT_TRUE(intro->failed());
    EXPECT_TRUE(traced("intro movie was not loaded"));
    EXPECT_TRUE(notices.empty());  // nothing before show()
    intro->show();
    EXPECT_TRUE(notices.empty());  // the next frame
    runtime.runFrames(1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].type, GameEvent::INTRO_STOPPED);
    intro->play();
    // Without a movie play() reports the finish inside the call: no frame runs between it and this
    // check.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].type, GameEvent::INTRO_FINISHED);
    EXPECT_TRUE(intro->introClip());  // the still stays until the intro goes
    intro->play();
    EXPECT_EQ(notices.size(), 2u);
}

// The reverse order of the test above: show() is already waiting when the load fails, and the stop
// must follow without a second call.
TEST_F(IntroTest, AFailureAfterShowGoesOnTheSameWay) {
    fs::remove(assets.path() / "assets/intro.tvm");
    make();
    intro->show();
    ASSERT_TRUE(runUntil([&] { return noticed(GameEvent::INTRO_STOPPED); }, 1000));
    intro->play();
    EXPECT_TRUE(noticed(GameEvent::INTRO_FINISHED));
}

TEST_F(IntroTest, DestroyReleasesTheMovieAndBeforeTheLoadDropsIt) {
    make();
    ASSERT_TRUE(loaded());
    intro->show();
    runtime.runFrames(5);
    // This pointer keeps the movie alive after destroy(), so its parent and play state can still
    // be checked.
    auto movie = intro->intro();
    intro->destroy();
    EXPECT_FALSE(intro->intro());
    EXPECT_EQ(movie->parent(), nullptr);
    EXPECT_FALSE(movie->isPlaying());
    EXPECT_FALSE(intro->watching());
    intro->play();  // nothing left to play
    // Enough frames to pass 108 from frame 5, so a movie still being watched would have sent its
    // notice.
    runtime.runFrames(200);
    EXPECT_TRUE(notices.empty());

    make();
    intro->destroy();  // before the load
    // Gives the pending load time to arrive; the destroyed intro must not take the movie in, and
    // so the still is not replaced either.
    runtime.advance(1000);
    EXPECT_FALSE(intro->intro());
    EXPECT_TRUE(intro->introClip());
}

}  // namespace
