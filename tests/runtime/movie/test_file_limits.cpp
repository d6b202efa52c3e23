// Files that loaders must refuse before reading them whole: a FIFO (whose open would block for
// ever), a folder, and files larger than the stated limits. Each refusal comes promptly, as a
// reported failure with its reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "runtime/core/file_read.h"
#include "runtime/core/runtime.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/loading.h"
#include "runtime/movie/movie_format.h"
#include "runtime/movie/movie_test_util.h"
#include "runtime/render/image.h"
#include "runtime/render/image_header.h"
#include "runtime/services/audio.h"
#include "support/fifo_watchdog.h"

namespace {

namespace fs = std::filesystem;

// A file of `size` bytes that takes no room on disk.
void sparseFile(const fs::path& p, std::size_t size) {
    // ftruncate() sets the length without writing any data, so a file just over a large limit is
    // made at once.
    fs::create_directories(p.parent_path());
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
    ::close(fd);
}

// Gives four loaders with different ways of reporting one common form, an error text, so that each
// test can run the same checks over all of them.
class FileLimits : public ::testing::Test {
  protected:
    // Loads `rel` with the loader of `kind` and returns its error ("" when it loaded).
    std::string load(const std::string& kind, const std::string& rel) {
        // Stays in place if a loader never answers. It contains none of the expected reasons, so
        // silence fails the test as well.
        std::string error = "<no answer>";
        if (kind == "image") {
            // The image and movie loaders answer through their return value and the error
            // argument, so there is no missing answer to detect.
            error.clear();
            if (rt::loadImageFile(dir.path() + "/" + rel, &error)) error.clear();
        } else if (kind == "movie") {
            rt::ClassSpace space;
            error.clear();
            if (space.loadFile(dir.path(), rel, &error)) error.clear();
        } else if (kind == "text") {
            rt::TextLoader loader(dir.path());
            loader.onComplete = [&](const std::string&) { error.clear(); };
            loader.onError = [&](const std::string& e) { error = e; };
            loader.load(rel);
            // Gives the loader a turn to deliver its answer while it and the local error text,
            // which the callbacks hold by reference, are still alive.
            runtime.runDue();
        } else if (kind == "sound") {
            // onLoaded only tells success or failure, so the reason has to come from the "sound"
            // trace record. The sink is added before load(), so a failure reported during that
            // call is caught too.
            int sink = rt::Trace::addSink([&](const std::string& k, const nlohmann::json& f) {
                if (k == "sound" && f.value("op", "") == "fail") error = f.value("error", "");
            });
            auto audio = rt::makeRecordingAudio(dir.path());
            auto sound = audio->load(rel);
            sound->onLoaded = [&](bool ok) {
                if (ok) error.clear();
            };
            runtime.runDue();
            // The sink refers to the local error text and must be gone before this function
            // returns.
            rt::Trace::removeSink(sink);
        }
        return error;
    }
    rt::Runtime runtime{64, 64, true};
    movietest::ScratchDir dir;
};

// One row for each loader: the name that load() switches on, a path below the scratch folder, and
// the size limit that loader has to keep.
struct Kind {
    const char* name;
    const char* file;
    std::size_t limit;
};
const Kind kKinds[] = {
    {"image", "assets/p.png", rt::kMaxImageFileBytes},
    {"movie", "assets/m.tvm", rt::kMaxMovieBytes},
    {"text", "assets/d.xml", rt::kMaxTextBytes},
    {"sound", "assets/s.mp3", rt::kMaxSoundFileBytes},
};

TEST_F(FileLimits, AFifoOrAFolderFailsAtOnce) {
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.name);
        const fs::path file = fs::path(dir.path()) / k.file;
        fs::create_directories(file.parent_path());
        {
            // The watchdog has a scope of its own because the same path is needed for a folder
            // right after it.
            test_support::FifoWatchdog fifo(file.string());
            ASSERT_TRUE(fifo.made());
            std::string error = load(k.name, k.file);
            // stop() tells whether the load got stuck. The error text alone would not show that
            // the refusal came without waiting for a writer.
            EXPECT_FALSE(fifo.stop()) << "the load waited in the FIFO";
            EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        }
        // Now the file's own path is a folder, which must be refused for the same reason as the
        // FIFO.
        fs::create_directories(file);
        std::string error = load(k.name, k.file);
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        fs::remove(file);
    }
}

TEST_F(FileLimits, FilesBeyondTheLimitAreRefusedUnread) {
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.name);
        const fs::path file = fs::path(dir.path()) / k.file;
        // One byte over the limit is the smallest size that must be refused.
        sparseFile(file, k.limit + 1);
        std::string error = load(k.name, k.file);
        EXPECT_NE(error.find("too large"), std::string::npos) << error;
        fs::remove(file);
    }
}

TEST(ReadWholeFile, ReadsRegularFilesWithinTheLimit) {
    movietest::ScratchDir dir;
    dir.write("a.txt", "hello");
    std::string out, error;
    // The limit is inclusive: 5 bytes pass with a limit of 5 and fail with 4.
    EXPECT_TRUE(rt::readWholeFile(dir.path() + "/a.txt", 5, out, &error)) << error;
    EXPECT_EQ(out, "hello");
    EXPECT_FALSE(rt::readWholeFile(dir.path() + "/a.txt", 4, out, &error));
    EXPECT_EQ(error, "too large (5 bytes, at most 4)");
    // `out` still held "hello" from the read above, so a failed read must clear it and not leave
    // old content behind.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(rt::readWholeFile(dir.path() + "/none.txt", 5, out, &error));
    // The device can be opened and never ends. It must be refused by its type, because reading
    // until the end would not finish.
    EXPECT_FALSE(rt::readWholeFile("/dev/zero", 1 << 20, out, &error));
    EXPECT_EQ(error, "not a regular file");
    // Applies the type and size rules without taking a buffer for the content.
    EXPECT_TRUE(rt::checkRegularFile(dir.path() + "/a.txt", 5, &error));
    EXPECT_FALSE(rt::checkRegularFile("/dev/null", 5, &error));
}

// The kind of failure, which storage tells apart (a missing object is no fault; a FIFO is traced).
TEST(ReadWholeFile, TellsTheKindOfFailure) {
    movietest::ScratchDir dir;
    dir.write("a.txt", "hello");
    using rt::ReadFailure;
    // The last row uses a regular file as if it were a folder. The system reports that differently
    // from a name that does not exist, so it counts as Unreadable and not as Missing.
    const struct {
        std::string path;
        std::size_t limit;
        ReadFailure want;
    } cases[] = {
        {dir.path() + "/a.txt", 5, ReadFailure::None},
        {dir.path() + "/a.txt", 4, ReadFailure::TooLarge},
        {dir.path() + "/none.txt", 5, ReadFailure::Missing},
        {dir.path(), 5, ReadFailure::NotRegular},
        {"/dev/zero", 5, ReadFailure::NotRegular},
        {dir.path() + "/a.txt/x", 5, ReadFailure::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string out, error;
        EXPECT_EQ(rt::readFileChecked(c.path, c.limit, out, &error), c.want) << error;
        // Output is empty exactly when the read failed. This works as a check because the one file
        // that can be read has content.
        EXPECT_EQ(out.empty(), c.want != ReadFailure::None);
    }
}

}  // namespace
