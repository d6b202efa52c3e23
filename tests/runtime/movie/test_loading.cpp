/*
 * Exercises queued and single asset loading against a scratch folder, checking that results arrive
 * on a later turn of the runtime and not inside the call that starts them. The fixture writes
 * movies and a picture, then each load follows one path: start it, see that nothing has been
 * reported, call runDue, and read the recorded callbacks and the class space. Queues, loaders and
 * movies share that one class space, so a registered class stays there after its loader lets go of
 * the content. Path checks are tested directly, and again through the queue and the text loader.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/runtime.h"
#include "runtime/movie/asset_path.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/loading.h"
#include "runtime/movie/movie_test_util.h"
#include "runtime/render/image.h"
#include "runtime/services/platform.h"

namespace {

using rt::ClassSpace;
using rt::LoadQueue;
using rt::MovieClip;

class Loading : public ::testing::Test {
  protected:
    // Each test gets a fresh folder. The root movie of lib.tvm has a nested playing clip, so
    // stopping can be checked below the root as well; library.tvm names no root at all.
    void SetUp() override {
        dir.write("assets/lib.tvm", R"(<movie root="Root">
  <symbol name="Root" kind="clip" frames="3"><place symbol="Spin" name="spin"/></symbol>
  <symbol name="Spin" kind="clip" frames="5"/>
  <symbol name="Extra" kind="sprite"/>
</movie>)");
        dir.write("assets/library.tvm", R"(<movie><symbol name="Shelf" kind="clip"/></movie>)");
        dir.write("assets/broken.tvm", "<movie>\n<symbol name=\"Half\" kind=\"clip\"/>\n<oops/>\n</movie>");
        // Width and height differ, so swapping them would show. Pixel (0, 0) is fully transparent
        // and the rest opaque green, which lets a test see alpha survive saving and loading.
        rt::BitmapData pic(3, 2, true, 0xFF00FF00);
        pic.setPixel32(0, 0, 0x00000000);
        std::string err;
        ASSERT_TRUE(rt::savePng(pic, dir.path() + "/assets/pic.png", &err)) << err;
    }
    // Both callbacks append to the same list, so the order of errors and completion can be
    // compared in one check. The error texts go to a parallel list without "complete", hence
    // errors[1] belongs to the second failure. The callbacks capture the fixture, which outlives
    // the queues local to a test body.
    void recordOn(LoadQueue& q) {
        q.onError = [this](const std::string& name, const std::string& error) {
            events.push_back("error:" + name);
            errors.push_back(error);
        };
        q.onComplete = [this] { events.push_back("complete"); };
    }
    // Declared first, so it is constructed before the other members and destroyed after them.
    rt::Runtime runtime{64, 64};
    movietest::ScratchDir dir;
    ClassSpace space;
    movietest::TraceLog log;
    std::vector<std::string> events, errors;
};

// Mixes two good items with a missing file and a malformed movie. A failure is reported but does
// not end the queue: the items after it still load, and completion follows the last one.
TEST_F(Loading, QueueCompletesOnALaterTurnAfterEveryItemSettled) {
    LoadQueue q(&space, dir.path());
    recordOn(q);
    q.addMovie("lib", "assets/lib.tvm");
    q.addImage("gone", "assets/none.png");
    q.addImage("pic", "assets/pic.png");
    q.addMovie("broken", "assets/broken.tvm");
    q.start();
    // start() has only scheduled the work. Callers can rely on no callback running inside it, and
    // on no class appearing before the next turn.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(space.hasClass("Root"));
    EXPECT_FALSE(q.complete());

    runtime.runDue();
    // Failures come in the order the items were added. Successful items raise no event of their
    // own, so lib and pic are missing from the list.
    EXPECT_EQ(events, (std::vector<std::string>{"error:gone", "error:broken", "complete"}));
    EXPECT_TRUE(q.complete());
    EXPECT_NE(errors[0].find("assets/none.png"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1].rfind("assets/broken.tvm:3: ", 0), 0u) << errors[1];
    EXPECT_FALSE(space.hasClass("Half"));

    EXPECT_TRUE(q.loaded("lib"));
    EXPECT_TRUE(space.hasClass("Extra"));
    auto root = std::dynamic_pointer_cast<MovieClip>(q.content("lib"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->totalFrames(), 3);
    EXPECT_TRUE(root->getChildByName("spin"));

    EXPECT_TRUE(q.failed("gone"));
    EXPECT_EQ(q.content("gone"), nullptr);
    auto pic = q.bitmapData("pic");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width(), 3);
    EXPECT_EQ(pic->getPixel32(0, 0) >> 24, 0u);  // alpha kept per pixel
    EXPECT_EQ(pic->getPixel32(1, 0), 0xFF00FF00u);
    auto bmp = std::dynamic_pointer_cast<rt::Bitmap>(q.content("pic"));
    ASSERT_TRUE(bmp);
    // Compares the pointers, not the pixels: the display object and bitmapData() share one
    // picture.
    EXPECT_EQ(bmp->bitmapData(), pic);

    runtime.runDue();
    EXPECT_EQ(events.size(), 3u);  // completion comes once
}

// A queue with nothing in it still waits for a turn before it completes, so callers need no
// special case for an empty list.
TEST_F(Loading, EmptyQueueAndLibraryMovieComplete) {
    LoadQueue empty(&space, dir.path());
    recordOn(empty);
    empty.start();
    EXPECT_TRUE(events.empty());
    runtime.runDue();
    EXPECT_EQ(events, (std::vector<std::string>{"complete"}));

    LoadQueue lib(&space, dir.path());
    lib.addMovie("shelf", "assets/library.tvm");
    lib.start();
    runtime.runDue();
    EXPECT_TRUE(lib.loaded("shelf"));
    EXPECT_EQ(lib.content("shelf"), nullptr);  // a movie without a root is a pure library
    EXPECT_TRUE(space.hasClass("Shelf"));
}

// Covers dispose() at two moments: between start() and the turn, where neither callbacks nor
// classes may follow, and after completion, where the content must be let go.
TEST_F(Loading, DisposeDropsPendingCompletionsAndContent) {
    auto parent = rt::make<rt::Sprite>();
    {
        LoadQueue q(&space, dir.path());
        recordOn(q);
        q.addMovie("lib", "assets/lib.tvm");
        q.start();
        q.dispose();
        runtime.runDue();
        EXPECT_TRUE(events.empty());
        EXPECT_FALSE(space.hasClass("Root"));
    }
    LoadQueue q(&space, dir.path());
    recordOn(q);
    q.addMovie("lib", "assets/lib.tvm");
    q.start();
    runtime.runDue();
    auto root = std::dynamic_pointer_cast<MovieClip>(q.content("lib"));
    ASSERT_TRUE(root);
    // The content is handed to a parent the queue knows nothing of. Disposing must still detach it
    // there and stop it together with its nested clip, even though this test keeps its own
    // pointers to both.
    parent->addChild(root);
    auto spin = root->child<MovieClip>("spin");
    ASSERT_TRUE(spin && spin->isPlaying());
    q.dispose();
    EXPECT_EQ(q.content("lib"), nullptr);
    EXPECT_EQ(parent->numChildren(), 0);
    EXPECT_FALSE(root->isPlaying());
    EXPECT_FALSE(spin->isPlaying());
    EXPECT_TRUE(space.hasClass("Root"));  // the classes stay
}

// The error callback destroys the queue that is calling it. The count must stay at 1: neither the
// second item nor completion may be reported afterwards.
TEST_F(Loading, QueueDestroyedInsideItsErrorCallbackStopsThere) {
    auto q = std::make_unique<LoadQueue>(&space, dir.path());
    q->addImage("a", "assets/none.png");
    q->addImage("b", "assets/pic.png");
    int calls = 0;
    q->onError = [&](const std::string&, const std::string&) {
        // Counted before the reset, because destroying the queue may also destroy this function
        // object and its captures.
        ++calls;
        q.reset();
    };
    q->onComplete = [&] { ++calls; };
    q->start();
    runtime.runDue();
    EXPECT_EQ(calls, 1);
}

TEST(AssetPath, RefusesPathsLeavingTheAssetFolder) {
    struct Case {
        const char* path;
        bool ok;
    };
    // Two dots are refused only as a whole path segment, so "x..y.png" and "a..b" pass while
    // "assets/.." fails. A colon, a backslash, a leading slash and a trailing slash each have a
    // refused row.
    const Case cases[] = {
        {"assets/a.png", true},
        {"assets/sub/x..y.png", true},
        {"a..b/c.png", true},
        {"", false},
        {"/etc/passwd", false},
        {"../secret.png", false},
        {"assets/../../secret.png", false},
        {"assets/..", false},
        {"http://example.com/a.png", false},
        {"file:///etc/passwd", false},
        {"market:details", false},
        {"C:/x.png", false},
        {"assets\\..\\x.png", false},
        {"assets/", false},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(rt::checkAssetPath(c.path, &err), c.ok) << "\"" << c.path << "\": " << err;
        if (!c.ok) {
            EXPECT_NE(err.find("refused path"), std::string::npos) << err;
        }
    }
    std::string err;
    // The length 14 counts 8 characters, the NUL and 5 more. Without it the string would end at
    // the NUL and become the acceptable "assets/a".
    EXPECT_FALSE(rt::checkAssetPath(std::string("assets/a\0b.png", 14), &err));
    EXPECT_EQ(rt::resolveAssetPath("/root/pack", "assets/a.png", &err), "/root/pack/assets/a.png");
    EXPECT_EQ(rt::resolveAssetPath("/root/pack/", "assets/a.png", &err), "/root/pack/assets/a.png");
    EXPECT_EQ(rt::resolveAssetPath("/root/pack", "../a.png", &err), "");
}

TEST_F(Loading, RefusedPathsFailThroughEveryLoader) {
    const char* refused[] = {"/etc/hostname", "../assets/pic.png", "http://example.com/lib.tvm"};
    for (const char* p : refused) {
        events.clear();
        errors.clear();
        // With the assets folder itself as root, "../assets/pic.png" would lead back to a picture
        // that exists. The failure must therefore come from the path check and not from a missing
        // file.
        LoadQueue q(&space, dir.path() + "/assets");
        recordOn(q);
        q.addMovie("m", p);
        q.addImage("i", p);
        q.start();
        runtime.runDue();
        EXPECT_EQ(events, (std::vector<std::string>{"error:m", "error:i", "complete"})) << p;
        for (auto& e : errors) EXPECT_NE(e.find("refused path"), std::string::npos) << e;

        rt::TextLoader text(dir.path());
        std::string failure;
        text.onError = [&](const std::string& e) { failure = e; };
        text.load(p);
        runtime.runDue();
        EXPECT_NE(failure.find("refused path"), std::string::npos) << p;
    }
}

TEST_F(Loading, PlatformAssetRootComesFirst) {
    rt::Platform platform;
    platform.assetRoot = dir.path();
    rt::Platform::install(&platform);
    LoadQueue q(&space, "/nonexistent");
    recordOn(q);
    q.addImage("pic", "assets/pic.png");
    q.start();
    runtime.runDue();
    // Uninstalled before the checks, since the platform is a local object and its pointer must not
    // outlive it. With none installed, assetRoot returns the fallback it is given.
    rt::Platform::install(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"complete"}));
    EXPECT_EQ(rt::assetRoot("/fallback"), "/fallback");
}

TEST_F(Loading, TextLoaderReadsUtf8Later) {
    // The first three bytes are a UTF-8 byte order mark, which must not show up in the text. The
    // remaining escapes spell the Polish word in UTF-8.
    dir.write("assets/credits.txt", "\xEF\xBB\xBFZa\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\nline 2");
    rt::TextLoader text(dir.path());
    std::vector<std::string> got;
    text.onComplete = [&](const std::string& t) { got.push_back(t); };
    text.onError = [&](const std::string& e) { got.push_back("error " + e); };
    text.load("assets/credits.txt");
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(text.loaded());
    runtime.runDue();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "Zażółć\nline 2");
    EXPECT_EQ(text.text(), got[0]);

    // The same loader is used again after a success. Its callbacks stay in place, and the failure
    // text begins with the relative path.
    text.load("assets/missing.txt");
    runtime.runDue();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].rfind("error assets/missing.txt", 0), 0u) << got[1];

    text.load("assets/credits.txt");
    text.cancel();
    runtime.runDue();
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(Loading, LoaderUnloadsAndStopsItsContent) {
    rt::Loader loader(&space, dir.path());
    int completes = 0;
    std::string error;
    loader.onComplete = [&] { ++completes; };
    loader.onError = [&](const std::string& e) { error = e; };

    loader.loadMovie("assets/lib.tvm");
    loader.unloadAndStop();  // before its turn: the load is dropped
    runtime.runDue();
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(space.hasClass("Root"));

    loader.loadImage("assets/none.png");
    loader.loadMovie("assets/lib.tvm");  // replaces the pending image load
    EXPECT_EQ(loader.content(), nullptr);
    runtime.runDue();
    EXPECT_EQ(completes, 1);
    // The replaced image load named a missing file, so an empty error shows that it was dropped
    // and never reported.
    EXPECT_EQ(error, "");
    auto root = std::dynamic_pointer_cast<MovieClip>(loader.content());
    ASSERT_TRUE(root);
    auto holder = rt::make<rt::Sprite>();
    holder->addChild(root);
    loader.unloadAndStop();
    EXPECT_FALSE(loader.loaded());
    EXPECT_EQ(loader.content(), nullptr);
    EXPECT_EQ(holder->numChildren(), 0);
    EXPECT_FALSE(root->isPlaying());
    EXPECT_TRUE(space.hasClass("Root"));

    // A failure calls onError alone; the completion count stays where the last good load left it.
    loader.loadImage("assets/none.png");
    runtime.runDue();
    EXPECT_EQ(completes, 1);
    EXPECT_NE(error.find("assets/none.png"), std::string::npos);
}

}  // namespace
