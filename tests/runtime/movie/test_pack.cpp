// The generated stand-in pack loads through the real loaders.
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/runtime.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/loading.h"
#include "runtime/movie/movie_test_util.h"
#include "runtime/services/audio.h"
#include "support/pack.h"

namespace {

// Root folder for both the load queue and the audio, so the paths in the movie resolve against the
// same place.
const std::string kPack = pack_test::packRoot();

TEST(Pack, DemoMovieImageAndSoundsLoad) {
    ASSERT_TRUE(pack_test::packIsBuilt());
    rt::Runtime runtime(1024, 768);
    rt::ClassSpace space;
    movietest::TraceLog log;
    // The queue loads into this space, which is asked for the sound files further down. Being
    // declared earlier, the space outlives the queue.
    rt::LoadQueue q(&space, kPack);
    std::vector<std::string> errors;
    bool complete = false;
    // Both handlers are set before start(), so no event can pass unseen.
    q.onError = [&](const std::string& n, const std::string& e) { errors.push_back(n + ": " + e); };
    q.onComplete = [&] { complete = true; };
    q.addMovie("demo", std::string("assets/demo.") + rt::kMovieExtension);
    q.addImage("picture", "assets/images/demo_picture.png");
    q.start();
    runtime.runDue();
    ASSERT_TRUE(complete);
    // The streamed errors.front() is evaluated only when the check fails, that is when the list
    // has an entry.
    EXPECT_TRUE(errors.empty()) << errors.front();
    for (auto& l : log.lines) ADD_FAILURE() << "unexpected trace line: " << l;

    auto scene = std::dynamic_pointer_cast<rt::Sprite>(q.content("demo"));
    ASSERT_TRUE(scene);
    for (const char* name :
         {"background", "title", "ball", "spinner", "button", "picture", "layer", "caption"})
        EXPECT_TRUE(scene->getChildByName(name)) << name;

    auto ball = scene->child<rt::MovieClip>("ball");
    ASSERT_TRUE(ball);
    EXPECT_FALSE(ball->isPlaying());  // its data stops it at rest
    EXPECT_EQ(ball->frameOfLabel("bounce"), 2);

    auto spinner = scene->child<rt::MovieClip>("spinner");
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isPlaying());
    EXPECT_EQ(spinner->currentLabels().size(), 3u);

    auto button = scene->child<rt::MovieClip>("button");
    ASSERT_TRUE(button);
    ASSERT_NE(button->hitArea(), nullptr);
    // Compares addresses: the hit area must be the very child named "area".
    EXPECT_EQ(button->hitArea(), button->getChildByName("area").get());
    EXPECT_FALSE(button->mouseChildren());
    button->gotoAndStop("down");
    // Looked up with no runDue in between, so the children of the new frame must be in place when
    // gotoAndStop returns.
    EXPECT_TRUE(button->getChildByName("pressed"));

    auto picture = scene->child<rt::Bitmap>("picture");
    ASSERT_TRUE(picture && picture->bitmapData());
    // The picture inside the movie must be as wide as the image queued on its own.
    EXPECT_EQ(picture->bitmapData()->width(), q.bitmapData("picture")->width());
    EXPECT_TRUE(scene->child<rt::TextField>("caption"));

    // The movie's sounds name the generated tones; they decode to their lengths.
    auto audio = rt::makeRecordingAudio(kPack);
    struct Tone {
        const char* name;
        double ms;
    };
    for (Tone t : {Tone{"tap", 300}, Tone{"loop", 1000}}) {
        std::string url = space.soundFile(t.name);
        ASSERT_FALSE(url.empty()) << t.name;
        auto sound = audio->load(url);
        runtime.runDue();
        ASSERT_TRUE(sound->loaded()) << url;
        // The tolerance is 60 ms either way, so "tap" may last 240 to 360 ms and "loop" 940 to
        // 1060.
        EXPECT_NEAR(sound->length(), t.ms, 60) << url;
    }
}

}  // namespace
