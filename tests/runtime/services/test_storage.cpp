#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "helpers.h"
#include "runtime/services/storage.h"
#include "support/fifo_watchdog.h"

using namespace svc_test;
using rt::StoredValue;

namespace {

class StorageTest : public ServicesTest {
  protected:
    // Lets a test plant or inspect a file without knowing how names are encoded. The default path
    // "/" matches what getLocal() uses when it is called without a path.
    fs::path fileOf(const std::string& name, const std::string& path = "/") const {
        return dir.path() / rt::sharedObjectFileName(name, path);
    }
    // Writes (name, path) with `data` through a storage of its own and returns the file.
    fs::path save(const std::string& name, const rt::SharedData& data) {
        // The test's handle to the storage is gone after this statement, so the object has to be
        // able to set and flush without it.
        auto so = rt::makeFileStorage(dir.str())->getLocal(name, "/");
        for (const auto& [k, v] : data) so->set(k, v);
        // EXPECT_TRUE is used because the ASSERT macros return without a value, which does not
        // compile in a function that returns one.
        EXPECT_TRUE(so->flush());
        return fileOf(name);
    }
    // A missing or unusable file gives an empty map. Dereferencing get() relies on keys() listing
    // only values that get() can hand out.
    rt::SharedData reopen(const std::string& name, const std::string& path = "/") {
        auto so = rt::makeFileStorage(dir.str())->getLocal(name, path);
        rt::SharedData out;
        for (const auto& k : so->keys()) out[k] = *so->get(k);
        return out;
    }
    // The walk is recursive and also lists folders, so a stray subfolder shows up as an extra
    // entry.
    std::vector<fs::path> listing() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) out.push_back(e.path());
        return out;
    }
};

TEST_F(StorageTest, RoundTripAcrossTwoStoragesOnOneFolder) {
    // The values sit at the edges of the format. The int64 maximum 9223372036854775807 would be
    // rounded up if it passed through a double, "101" must come back as text and not as a number,
    // and the quotes, newline and backslash need escaping.
    const rt::SharedData data = {
        {"stars", std::string("010::10")},
        {"found", std::string("101")},
        {"totalFound", std::int64_t{2}},
        {"totalToFind", std::int64_t{5}},
        {"min", std::numeric_limits<std::int64_t>::min()},
        {"max", std::numeric_limits<std::int64_t>::max()},
        {"text", std::string("zażółć \"gęślą\"\n\\jaźń")},
        {"", std::string("")},
    };
    save("com.zubri.tovina.demo/stars", data);
    EXPECT_EQ(reopen("com.zubri.tovina.demo/stars"), data);
    // Another path of the same name is another object.
    EXPECT_TRUE(reopen("com.zubri.tovina.demo/stars", "/other").empty());
}

// Name and path together are the identity of an object. The getters do not convert: "s" holds the
// text "1", and getInt("s") gives nullopt instead of 1.
TEST_F(StorageTest, SameObjectForSamePairAndTypedGetters) {
    auto storage = rt::makeFileStorage(dir.str());
    auto a = storage->getLocal("n", "/");
    EXPECT_EQ(a, storage->getLocal("n", "/"));
    EXPECT_NE(a, storage->getLocal("n", "/p"));
    a->set("s", std::string("1"));
    a->set("i", std::int64_t{7});
    EXPECT_EQ(a->getString("s"), "1");
    EXPECT_EQ(a->getInt("s"), std::nullopt);
    EXPECT_EQ(a->getInt("i"), 7);
    EXPECT_EQ(a->getString("missing"), std::nullopt);
    a->remove("s");
    EXPECT_FALSE(a->has("s"));
    a->clear();
    EXPECT_TRUE(a->keys().empty());
}

TEST_F(StorageTest, StoreAndFlushRecords) {
    auto so = rt::makeFileStorage(dir.str())->getLocal("x/params");
    so->set("neverRateAgain", std::string("1"));
    so->set("n", std::int64_t{3});
    ASSERT_TRUE(so->flush());
    auto stores = log.of("store");
    // Each set() makes a store record, in call order, while one flush() makes a single flush
    // record however many keys it writes. The integer is logged as the number 3 and not as text.
    ASSERT_EQ(stores.size(), 2u);
    EXPECT_EQ(stores[0].fields,
              (nlohmann::json{{"object", "x/params"}, {"key", "neverRateAgain"}, {"value", "1"}}));
    EXPECT_EQ(stores[1].fields["value"], 3);
    auto flushes = log.of("flush");
    ASSERT_EQ(flushes.size(), 1u);
    EXPECT_EQ(flushes[0].fields, (nlohmann::json{{"object", "x/params"}, {"ok", true}}));
}

// A kill between writing the temporary file and renaming it leaves a temporary file next to the
// old content: the old content is what reads back, and the next flush replaces both.
TEST_F(StorageTest, InterruptedSaveKeepsOldContent) {
    struct Case {
        const char* what;
        // Turns the full new content into the bytes that the interrupted save got to write.
        std::function<std::string(const std::string& full)> temp;
    };
    const Case cases[] = {
        {"complete temp, not renamed", [](const std::string& full) { return full; }},
        {"partial temp", [](const std::string& full) { return full.substr(0, full.size() / 2); }},
        {"empty temp", [](const std::string&) { return std::string(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has an object name of its own, so the files of one round cannot affect the
        // next.
        const std::string name = std::string("obj ") + c.what;
        auto file = save(name, {{"v", std::string("old")}});
        writeBytes(file.string() + ".tmp",
                   c.temp(rt::encodeSharedObject(name, "/", {{"v", std::string("new")}})));
        // Even a complete temporary file is ignored on load: a save counts only once it has been
        // renamed.
        EXPECT_EQ(reopen(name), (rt::SharedData{{"v", std::string("old")}}));

        auto so = rt::makeFileStorage(dir.str())->getLocal(name);
        so->set("v", std::string("newer"));
        ASSERT_TRUE(so->flush());
        // No leftover may remain here, whether it went when a storage started or with the rename
        // of this flush.
        EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
        EXPECT_EQ(reopen(name), (rt::SharedData{{"v", std::string("newer")}}));
    }
}

TEST_F(StorageTest, CorruptFilesReadAsEmptyWithOneTraceLine) {
    const std::string good =
        rt::encodeSharedObject("obj", "/", {{"a", std::string("1")}, {"b", std::int64_t{2}}});
    struct Case {
        const char* what;
        std::string content;
    };
    // The cases are text that is not JSON, JSON of the wrong shape, a valid file that names
    // another object, and a file one byte over the size limit. The length 11 keeps the leading
    // zero byte, where the string constructor would otherwise stop. The 100000 open brackets could
    // exhaust the stack of a parser that recurses for each level.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() - 5)},
        {"cut after one byte", good.substr(0, 1)},
        {"empty", ""},
        {"binary", std::string("\x00\xff\xfe\x01garbage", 11)},
        {"array", "[1,2,3]"},
        {"no data", R"({"name":"obj","path":"/"})"},
        {"data not an object", R"({"name":"obj","path":"/","data":[1]})"},
        {"another object's file", rt::encodeSharedObject("other", "/", {{"a", std::string("1")}})},
        {"too large", std::string(rt::MAX_SHARED_OBJECT_BYTES + 1, ' ')},
        {"deep nesting", std::string(100000, '[')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(fileOf("obj"), c.content);
        // Earlier rounds logged too, so the count of one trace line needs a fresh log.
        log.records.clear();
        auto so = rt::makeFileStorage(dir.str())->getLocal("obj");
        EXPECT_TRUE(so->keys().empty());
        EXPECT_EQ(log.of("trace").size(), 1u);
        // The next flush writes a good file again.
        so->set("a", std::string("x"));
        ASSERT_TRUE(so->flush());
        EXPECT_EQ(reopen("obj"), (rt::SharedData{{"a", std::string("x")}}));
    }
}

TEST_F(StorageTest, FolderInPlaceOfFileReadsAsEmptyAndFlushFails) {
    // A folder at the file's path can be neither read as an object nor replaced by a file. Both
    // halves have to fail without throwing: the load gives no keys, and flush() returns false and
    // logs it.
    fs::create_directories(fileOf("obj"));
    auto so = rt::makeFileStorage(dir.str())->getLocal("obj");
    EXPECT_TRUE(so->keys().empty());
    so->set("a", std::string("1"));
    EXPECT_FALSE(so->flush());
    EXPECT_EQ(log.of("flush").back().fields["ok"], false);
    EXPECT_EQ(so->getString("a"), "1");  // the values in memory stay
}

// A FIFO (or another non-regular file) where the object's file or its temporary file should be
// never blocks: the object reads as empty and the next flush writes a good file in its place.
TEST_F(StorageTest, FifoInPlaceOfFileNeverBlocks) {
    auto file = fileOf("obj");
    std::shared_ptr<rt::SharedObject> so;
    {
        // A plain open for reading waits on a FIFO until a writer appears, so the load has to
        // notice that this is not a regular file. When stop() returns true, the open did wait.
        test_support::FifoWatchdog fifo(file.string());
        ASSERT_TRUE(fifo.made());
        so = rt::makeFileStorage(dir.str())->getLocal("obj");
        EXPECT_FALSE(fifo.stop()) << "the open waited in the FIFO";
    }
    EXPECT_TRUE(so->keys().empty());
    EXPECT_EQ(log.of("trace").size(), 1u);
    so->set("a", std::string("1"));
    EXPECT_TRUE(so->flush());
    EXPECT_EQ(reopen("obj"), (rt::SharedData{{"a", std::string("1")}}));

    // This FIFO appears after the object was loaded, so the clean-up at storage start cannot
    // remove it and flush() has to deal with it.
    test_support::FifoWatchdog fifo(file.string() + ".tmp");
    ASSERT_TRUE(fifo.made());
    so->set("a", std::string("2"));
    EXPECT_TRUE(so->flush());
    EXPECT_FALSE(fifo.stop()) << "the flush waited in the FIFO";
    EXPECT_EQ(reopen("obj"), (rt::SharedData{{"a", std::string("2")}}));
}

// Values this storage cannot hand out stay in the file through later saves; a value set under
// the same key replaces them, clear() drops them.
TEST_F(StorageTest, ValuesOfOtherTypesAreKeptThroughSaves) {
    // None of these six fits the two supported types, text and int64. The first number is about
    // twice the int64 maximum, so reading it as an int64 would change it.
    const std::string others =
        R"("u":18446744073709551615,"f":1.5,"b":true,"n":null,"o":{"x":[1,"y"]},"a":[1])";
    writeBytes(fileOf("obj"), R"({"name":"obj","path":"/","data":{"s":"t","i":-4,)" + others + "}}");
    auto so = rt::makeFileStorage(dir.str())->getLocal("obj");
    // Only the two usable values are listed, in sorted order: "i" comes first although the file
    // has "s" first.
    EXPECT_EQ(so->keys(), (std::vector<std::string>{"i", "s"}));
    EXPECT_FALSE(so->has("f"));
    // One trace line covers all six values, not one for each.
    EXPECT_EQ(log.of("trace").size(), 1u);
    so->set("s", std::string("new"));
    ASSERT_TRUE(so->flush());
    auto written = nlohmann::json::parse(readBytes(fileOf("obj")));
    // Parsed JSON is compared, so key order and spacing in the file do not matter.
    EXPECT_EQ(written["data"], nlohmann::json::parse(R"({"s":"new","i":-4,)" + others + "}"));

    so->set("f", std::int64_t{2});
    // remove() also works on a value that keys() does not list; otherwise "b" would return with
    // the next save.
    so->remove("b");
    ASSERT_TRUE(so->flush());
    written = nlohmann::json::parse(readBytes(fileOf("obj")));
    EXPECT_EQ(written["data"]["f"], 2);
    EXPECT_FALSE(written["data"].contains("b"));
    EXPECT_EQ(written["data"]["o"], nlohmann::json::parse(R"({"x":[1,"y"]})"));

    so->clear();
    ASSERT_TRUE(so->flush());
    // The empty data object has to stay in the file, because a file without data reads as corrupt.
    EXPECT_EQ(nlohmann::json::parse(readBytes(fileOf("obj")))["data"], nlohmann::json::object());
}

// A file that cannot be used is moved aside before anything can overwrite it: <file>.1.corrupt is
// the newest copy, .2 and .3 the older ones; older copies are dropped.
TEST_F(StorageTest, CorruptFilesAreKeptAsideTheLastThree) {
    auto file = fileOf("obj");
    auto aside = [&](int i) { return fs::path(file.string() + "." + std::to_string(i) + ".corrupt"); };
    // Five rounds against three places: at the end .1 holds "{broken 5", .2 holds 4 and .3 holds
    // 3, while 1 and 2 have been dropped.
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        const std::string bad = "{broken " + std::to_string(round);
        writeBytes(file, bad);
        log.records.clear();
        auto so = rt::makeFileStorage(dir.str())->getLocal("obj");
        EXPECT_TRUE(so->keys().empty());
        // The move happens on load and not on flush, so the bad bytes are out of the way before
        // anything is written.
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(readBytes(aside(1)), bad);
        ASSERT_EQ(log.of("trace").size(), 1u);
        EXPECT_THAT(log.of("trace")[0].fields["msg"].get<std::string>(),
                    ::testing::HasSubstr("kept as " + aside(1).filename().string()));
        so->set("a", std::string("x"));
        ASSERT_TRUE(so->flush());
        // Saving a good file must not shift the copies or write over them.
        EXPECT_EQ(readBytes(aside(1)), bad);
    }
    EXPECT_EQ(readBytes(aside(2)), "{broken 4");
    EXPECT_EQ(readBytes(aside(3)), "{broken 3");
    EXPECT_FALSE(fs::exists(aside(4)));
    // Another object's file is kept too; a good file stays where it is.
    writeBytes(file, rt::encodeSharedObject("other", "/", {{"a", std::string("1")}}));
    EXPECT_TRUE(reopen("obj").empty());
    EXPECT_THAT(readBytes(aside(1)), ::testing::HasSubstr("\"other\""));
    save("obj", {{"a", std::string("good")}});
    EXPECT_EQ(reopen("obj"), (rt::SharedData{{"a", std::string("good")}}));
    EXPECT_TRUE(fs::exists(file));
}

// Temporary files that a killed save left behind are removed when the storage starts; nothing
// else in the folder is touched.
TEST_F(StorageTest, StaleTemporaryFilesAreRemovedAtStart) {
    auto kept = save("kept", {{"v", std::string("old")}});
    writeBytes(kept.string() + ".tmp", "{half a fi");
    // A leftover is removed even when its object has no saved file beside it.
    writeBytes(fileOf("never saved").string() + ".tmp", "");
    // The suffix alone is not enough to delete a file: the clean-up has to recognise names that
    // the storage itself would make.
    writeBytes(dir.path() / "notes.txt.tmp", "not ours");
    writeBytes(dir.path() / "notes.txt", "not ours");
    log.records.clear();
    auto storage = rt::makeFileStorage(dir.str());
    EXPECT_FALSE(fs::exists(kept.string() + ".tmp"));
    EXPECT_FALSE(fs::exists(fileOf("never saved").string() + ".tmp"));
    EXPECT_TRUE(fs::exists(dir.path() / "notes.txt.tmp"));
    EXPECT_TRUE(fs::exists(dir.path() / "notes.txt"));
    // One trace line for each removed file.
    EXPECT_EQ(log.of("trace").size(), 2u);
    EXPECT_EQ(storage->getLocal("kept")->getString("v"), "old");
}

// Saved files made to hurt: no run crashes on them, an unusable file is kept aside and the next
// save writes a good one, saves are compact, and a save that the next start could not read is
// refused with the old file left as it was.
TEST_F(StorageTest, HostileSavedFiles) {
    auto doc = [](const std::string& value) {
        return R"({"name":"obj","path":"/","data":{"a":"1","v":)" + value + "}}";
    };
    auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    // The document and "data" are two levels, so 62 arrays make the deepest file a save may be.
    nlohmann::json deepest = "x";
    for (int i = 0; i < rt::MAX_SHARED_OBJECT_DEPTH - 2; ++i) deepest = nlohmann::json::array({"x", deepest});
    const std::string indented =
        nlohmann::json{{"name", "obj"}, {"path", "/"}, {"data", {{"a", "1"}, {"v", deepest}}}}.dump(1, '\t');
    // Read whole, but written compactly "1e2" grows to "100.0": over the limit.
    std::string growing = "[1e2";
    while (growing.size() < rt::MAX_SHARED_OBJECT_BYTES - 64) growing += ",1e2";
    growing += "]";
    const std::string file = fileOf("obj").string();
    // Folders in the way of temporary files: the old fixed name and this process's first names.
    auto foldersInTheWay = [&] {
        for (const std::string& tmp : {file + ".tmp", file + "." + std::to_string(::getpid()) + ".0.tmp",
                                       file + "." + std::to_string(::getpid()) + ".1.tmp"})
            writeBytes(fs::path(tmp) / "x", "a broken data folder");
    };
    struct Case {
        const char* what;
        std::string content;
        bool readable, saved;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        {"100,000 levels in 200 KB", doc(nested(100000)), false, true, {}},
        {"1,500 levels in 3 KB", doc(nested(1500)), false, true, {}},
        {"one level too deep", doc(nested(rt::MAX_SHARED_OBJECT_DEPTH - 1)), false, true, {}},
        {"as deep as a save may be, indented", indented, true, true, {}},
        {"too large once written compactly", doc(growing), true, false, {}},
        {"folders where temporary files go", doc("2"), true, true, foldersInTheWay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path());
        writeBytes(file, c.content);
        if (c.setUp) c.setUp();
        log.records.clear();
        auto so = rt::makeFileStorage(dir.str())->getLocal("obj");
        EXPECT_EQ(so->has("a"), c.readable);
        EXPECT_EQ(fs::exists(file + ".1.corrupt"), !c.readable);
        so->set("a", std::string("x"));
        EXPECT_EQ(so->flush(), c.saved);
        if (!c.saved) {
            EXPECT_EQ(readBytes(file), c.content);
            EXPECT_THAT(log.of("trace").back().fields["msg"].get<std::string>(),
                        ::testing::HasSubstr("more than the " + std::to_string(rt::MAX_SHARED_OBJECT_BYTES)));
            EXPECT_EQ(so->getString("a"), "x");
            continue;
        }
        const std::string written = readBytes(file);
        EXPECT_LE(written.size(), c.content.size() + 1);  // with its last newline
        EXPECT_EQ(written.find_first_of("\t\n"), written.size() - 1) << "not compact";
        auto again = rt::makeFileStorage(dir.str())->getLocal("obj");
        EXPECT_EQ(again->getString("a"), "x");
        if (c.readable) {
            EXPECT_EQ(nlohmann::json::parse(written)["data"]["v"],
                      nlohmann::json::parse(c.content)["data"]["v"]);
        }
        if (c.setUp) {
            EXPECT_TRUE(fs::exists(fs::path(file + ".tmp") / "x")) << "a folder not ours was removed";
        }
    }
}

// Start-up removes the temporary files of saves that died, never one that a live save is writing
// (a save holds a lock on its temporary file until the rename), and no folder.
TEST_F(StorageTest, StartUpRemovesOnlyTemporariesNoLiveSaveHolds) {
    const std::string file = fileOf("obj").string();
    const std::string live = file + ".777.0.tmp", dead = file + ".777.1.tmp", old = file + ".tmp";
    for (const auto& tmp : {live, dead, old}) writeBytes(tmp, "{\"half");
    fs::create_directories(file + ".7.7.tmp");
    // A FIFO and a link under a temporary's name go without being opened or followed.
    const std::string fifo = file + ".9.0.tmp", link = file + ".9.1.tmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto outside = dir.path() / "outside.json";
    writeBytes(outside, "keep");
    fs::create_symlink(outside, link);
    int fd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    log.records.clear();
    rt::makeFileStorage(dir.str());
    EXPECT_TRUE(fs::exists(live));
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::is_directory(file + ".7.7.tmp"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(fifo)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(log.of("trace").size(), 4u);
    ::close(fd);  // the save died
    rt::makeFileStorage(dir.str());
    EXPECT_FALSE(fs::exists(live));
}

TEST_F(StorageTest, FlushCreatesTheFolderAndFailsWhereItCannot) {
    // Neither level exists yet, so the whole chain of folders has to be made.
    auto nested = dir.path() / "a" / "b";
    auto so = rt::makeFileStorage(nested.string())->getLocal("obj");
    so->set("k", std::string("v"));
    EXPECT_TRUE(so->flush());
    EXPECT_TRUE(fs::exists(nested / rt::sharedObjectFileName("obj", "/")));

    // A regular file as the parent makes the folder impossible to create even for a privileged
    // user, which permission bits would not ensure.
    writeBytes(dir.path() / "plainfile", "x");
    auto bad = rt::makeFileStorage((dir.path() / "plainfile" / "sub").string())->getLocal("obj");
    bad->set("k", std::string("v"));
    EXPECT_FALSE(bad->flush());
    EXPECT_EQ(log.of("flush").back().fields, (nlohmann::json{{"object", "obj"}, {"ok", false}}));
}

TEST_F(StorageTest, NamesMapToDistinctFilesInsideTheFolder) {
    // The pairs would collide or leave the folder under a simple scheme. If "/" became "%2F" and
    // "%" stayed as it is, "a/b" and "a%2Fb" would share one file. The two names of 1000 letters
    // differ only in their path, so shortening a long name must still keep them apart.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"com.zubri.tovina.demo/stars", "/"},
        {"com.zubri.tovina.demo/params", "/"},
        {"../../etc/passwd", "/"},
        {"/absolute", "/"},
        {"..", ".."},
        {".", "."},
        {"", ""},
        {"a", "b/"},
        {"a@b", "/"},
        {"a%2Fb", "/"},
        {"a/b", "/"},
        {std::string("nul\0byte", 8), "/"},
        {"spaces and\ttabs\n", "/x y"},
        {"ünïcødé", "/ścieżka"},
        {std::string(1000, 'x'), "/"},
        {std::string(1000, 'x'), "/2"},
        {std::string(300, '/'), std::string(300, '.')},
    };
    std::set<std::string> names;
    for (const auto& [name, path] : pairs) {
        SCOPED_TRACE(name.substr(0, 40));
        std::string file = rt::sharedObjectFileName(name, path);
        // Common file systems allow 255 bytes for a name. The suffix takes 4, which leaves 251 for
        // the name itself.
        EXPECT_LE(file.size() + 4, 255u);  // with ".tmp"
        EXPECT_NE(file, ".");
        EXPECT_NE(file, "..");
        // No separator, space, control character or non-ASCII byte may reach the file system.
        EXPECT_EQ(
            file.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-%@"),
            std::string::npos);
        names.insert(file);

        auto so = rt::makeFileStorage(dir.str())->getLocal(name, path);
        so->set("k", std::string(path));
        ASSERT_TRUE(so->flush());
        EXPECT_EQ(reopen(name, path), (rt::SharedData{{"k", std::string(path)}}));
    }
    // The set drops duplicates, so equal sizes mean that no two pairs share a file.
    EXPECT_EQ(names.size(), pairs.size());
    // Every file landed directly in the folder, and nothing else was made.
    auto files = listing();
    EXPECT_EQ(files.size(), pairs.size());
    for (const auto& f : files) EXPECT_EQ(f.parent_path(), dir.path());
}

TEST(MemoryStorage, FlushPersistsAndCanFail) {
    // This test has no fixture, so it makes the runtime and the log itself.
    rt::Runtime runtime(1024, 768, true);
    TraceLog log;
    auto storage = rt::makeMemoryStorage();
    auto so = storage->getLocal("obj");
    so->set("a", std::string("1"));
    // persisted() shows what a flush has stored, not what the object holds, so there is nothing
    // before the first flush.
    EXPECT_EQ(storage->persisted("obj"), std::nullopt);
    EXPECT_TRUE(so->flush());
    EXPECT_EQ(storage->persisted("obj"), (rt::SharedData{{"a", std::string("1")}}));
    storage->setFlushFails(true);
    so->set("a", std::string("2"));
    EXPECT_FALSE(so->flush());
    // A failed flush leaves the last stored "1" in place, although the object already holds "2".
    EXPECT_EQ(storage->persisted("obj"), (rt::SharedData{{"a", std::string("1")}}));
    EXPECT_EQ(log.of("flush").size(), 2u);
    EXPECT_EQ(log.of("flush").back().fields["ok"], false);
}

}  // namespace
