/*
 * Keeps a shared object as one file in a folder, read when the object is first asked for and
 * replaced as a whole by flush(). A save writes and syncs a temporary file beside the target, then
 * renames it over the target, so an interrupted save leaves the previous file in place. Loading
 * reports trouble only in the trace: the object then starts empty, and a damaged file is moved
 * aside before a later save can replace it. The storage removes leftover temporary files before it
 * loads an object, and gives the same object for the same name and path.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

#include "runtime/core/file_read.h"
#include "runtime/core/trace.h"
#include "runtime/services/shared_object_base.h"
#include "runtime/services/storage.h"

namespace rt {

namespace {

std::string errnoText() { return std::strerror(errno); }

// write() may take fewer bytes than asked, so the loop goes on from where it stopped. On failure
// errno is left for the caller's message.
bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

struct ReadResult {
    // load() treats these differently: Missing is silent, NotRegular leaves the file where it is,
    // and Unreadable moves it aside.
    enum class Status { Ok, Missing, NotRegular, Unreadable } status = Status::Ok;
    std::string text, error;
};

// Reads the whole file; a file larger than MAX_SHARED_OBJECT_BYTES is unreadable.
ReadResult readFile(const std::string& file) {
    ReadResult r;
    switch (readFileChecked(file, MAX_SHARED_OBJECT_BYTES, r.text, &r.error)) {
        case ReadFailure::None:
            break;
        case ReadFailure::Missing:
            r.status = ReadResult::Status::Missing;
            // A missing file is the normal state before the first save, not an error.
            r.error.clear();
            break;
        case ReadFailure::NotRegular:
            r.status = ReadResult::Status::NotRegular;
            break;
        case ReadFailure::TooLarge:
        case ReadFailure::Unreadable:
            r.status = ReadResult::Status::Unreadable;
            break;
    }
    return r;
}

std::string asideName(const std::string& full, int i) { return full + "." + std::to_string(i) + ".corrupt"; }

// Moves an unusable file to <file>.1.corrupt, the older copies one number up; the oldest kept copy
// is dropped. The text for the trace line: where the file went, or why it stayed.
std::string keepAside(const std::string& full) {
    ::unlink(asideName(full, KEPT_CORRUPT_COPIES).c_str());
    // Runs from the highest number down so that no copy overwrites one not yet moved: with three
    // kept, 2 goes to 3, then 1 to 2. Gaps in the numbering make a rename fail, which does no
    // harm.
    for (int i = KEPT_CORRUPT_COPIES - 1; i >= 1; --i)
        ::rename(asideName(full, i).c_str(), asideName(full, i + 1).c_str());
    if (::rename(full.c_str(), asideName(full, 1).c_str()) != 0) return "no copy kept (" + errnoText() + ")";
    return "kept as " + std::filesystem::path(asideName(full, 1)).filename().string();
}

// Temporary files of saves that never finished: "<object file>.json.tmp" directly in the folder.
void removeStaleTemps(const std::string& dir) {
    std::error_code ec;
    // With an error code instead of exceptions, a folder that does not exist yet simply ends the
    // loop.
    std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        constexpr std::string_view suffix = ".json.tmp";
        if (name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // Separate from ec, so one file that cannot be removed does not stop the scan.
        std::error_code rm;
        if (std::filesystem::remove(it->path(), rm))
            trace("storage: removed " + name + ", left by an interrupted save");
    }
}

class FileSharedObject : public detail::SharedObjectBase {
  public:
    FileSharedObject(std::string name, std::string path, std::string dir)
        : SharedObjectBase(std::move(name), std::move(path), {}), dir_(std::move(dir)) {
        // Must be set before load(), since full() builds the path from it.
        file_ = sharedObjectFileName(name_, path_);
        load();
    }

    bool flush() override {
        std::string error;
        bool ok = write(error);
        if (!ok) trace("storage: flush of " + name_ + " failed: " + error);
        // Recorded for failed saves as well as successful ones.
        recordFlush(ok);
        return ok;
    }

  private:
    std::string full() const { return (std::filesystem::path(dir_) / file_).string(); }

    void load() {
        auto r = readFile(full());
        using Status = ReadResult::Status;
        if (r.status == Status::Missing) return;
        if (r.status == Status::NotRegular) {
            trace("storage: " + file_ + " unreadable (" + r.error + "), read as empty");
            return;
        }
        std::optional<SharedDocument> doc;
        std::string problem;
        if (r.status == Status::Unreadable) {
            problem = "unreadable (" + r.error + ")";
        } else if (!(doc = decodeSharedObject(r.text))) {
            problem = "corrupt";
        } else if (doc->name != name_ || doc->path != path_) {
            // The content carries its own name and path, so a file copied from another object is
            // caught even though it decodes.
            problem = "another object's file";
        }
        if (!problem.empty()) {
            // keepAside() does its renaming while this text is being built, so dropping the trace
            // would also drop the move.
            trace("storage: " + file_ + " is " + problem + ", read as empty; " + keepAside(full()));
            return;
        }
        if (!doc->opaque.empty())
            trace("storage: " + file_ + ": " + std::to_string(doc->opaque.size()) +
                  " values of unsupported types kept as they are");
        data_ = std::move(doc->data);
        // Kept so that write() can put these values back; otherwise the next save would lose them.
        opaque_ = std::move(doc->opaque);
    }

    bool write(std::string& error) {
        std::error_code ec;
        // The error is not checked here: if the folder cannot be made, the open() below fails and
        // reports it.
        std::filesystem::create_directories(dir_, ec);
        const std::string target = full();
        const std::string tmp = target + ".tmp";
        const std::string text = encodeSharedObject(name_, path_, data_, opaque_);
        // A fresh file: whatever a killed save left under that name (even a FIFO) goes first.
        ::unlink(tmp.c_str());
        // O_EXCL and O_NOFOLLOW make this fail if something reappears under the name after the
        // unlink. Mode 0600 limits the file to its owner.
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = "open " + tmp + ": " + errnoText();
            return false;
        }
        // The data is synced before the rename; otherwise the new name could reach the disk ahead
        // of its content after a power loss.
        if (!writeAll(fd, text) || ::fsync(fd) != 0) {
            // The message is built before close() and unlink(), which may change errno.
            error = "write " + tmp + ": " + errnoText();
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        // close() can still report a delayed write error, so the old file is not replaced until it
        // succeeds.
        if (::close(fd) != 0) {
            error = "close " + tmp + ": " + errnoText();
            ::unlink(tmp.c_str());
            return false;
        }
        if (::rename(tmp.c_str(), target.c_str()) != 0) {
            error = "rename " + tmp + ": " + errnoText();
            ::unlink(tmp.c_str());
            return false;
        }
        // The rename itself must reach the disk.
        int dfd = ::open(dir_.empty() ? "." : dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The new file is already in place here; false now means only that the rename is not
        // confirmed on disk.
        if (dfd < 0) {
            error = "open folder: " + errnoText();
            return false;
        }
        bool synced = ::fsync(dfd) == 0;
        if (!synced) error = "fsync folder: " + errnoText();
        ::close(dfd);
        return synced;
    }

    std::string dir_, file_;
};

class FileStorage : public Storage {
  public:
    explicit FileStorage(std::string dir) : dir_(std::move(dir)) { removeStaleTemps(dir_); }

    std::shared_ptr<SharedObject> getLocal(const std::string& name, const std::string& path) override {
        // The map holds a strong reference, so an object lives as long as the storage, and a
        // second call sees unsaved changes instead of reading the file again.
        auto& slot = objects_[{name, path}];
        if (!slot) slot = std::make_shared<FileSharedObject>(name, path, dir_);
        return slot;
    }

  private:
    std::string dir_;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<SharedObject>> objects_;
};

}  // namespace

std::shared_ptr<Storage> makeFileStorage(std::string dir) {
    return std::make_shared<FileStorage>(std::move(dir));
}

}  // namespace rt
