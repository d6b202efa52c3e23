#include <fcntl.h>
#include <sys/file.h>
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

// Temporary names a save tries before it gives up.
constexpr int MAX_TEMPORARY_NAMES = 100;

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

// Locks with flock, retried when a signal interrupts the wait. False when the lock cannot be had
// (or the file system has no locks).
bool lockFile(int fd, int op) {
    while (::flock(fd, op) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

int openFolder(const std::string& dir) {
    return ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Drops ".<digits>" from the end of `s`; false when it does not end so.
bool dropNumber(std::string_view& s) {
    std::size_t i = s.size();
    while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
    if (i == s.size() || i == 0 || s[i - 1] != '.') return false;
    s = s.substr(0, i - 1);
    return true;
}

// The name of a save's temporary file: "<object file>.<pid>.<n>.tmp", or "<object file>.tmp" as
// earlier versions named it.
bool isTemporaryName(std::string_view name) {
    if (!endsWith(name, ".tmp")) return false;
    std::string_view s = name.substr(0, name.size() - 4);
    if (endsWith(s, ".json")) return s.size() > 5;
    return dropNumber(s) && dropNumber(s) && endsWith(s, ".json") && s.size() > 5;
}

// Removes the temporary files of saves that never finished: those that no save holds locked. A
// save takes the folder's lock shared from creating its temporary file until it has locked it, so
// with the folder locked here every temporary file of a live save is locked already. Folders are
// never removed.
void removeStaleTemps(const std::string& dir) {
    int dfd = openFolder(dir);
    if (dfd < 0) return;
    lockFile(dfd, LOCK_EX);
    std::error_code ec;
    std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isTemporaryName(name)) continue;
        std::error_code st;
        const auto type = it->symlink_status(st).type();
        if (st || type == std::filesystem::file_type::directory) continue;
        const std::string path = it->path().string();
        if (type == std::filesystem::file_type::regular) {
            // A save's own file: removed only when no live save holds it.
            int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            const bool stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (stale && ::unlink(path.c_str()) == 0)
                trace("storage: removed " + name + ", left by an interrupted save");
            ::close(fd);
        } else if (::unlink(path.c_str()) == 0) {  // a FIFO or a link: no save makes those
            trace("storage: removed " + name + ", left by an interrupted save");
        }
    }
    ::flock(dfd, LOCK_UN);
    ::close(dfd);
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

    // Creates and locks a temporary file of a name no other save uses; -1 with `error` set when it
    // cannot. The folder's shared lock keeps a start-up's sweep out until the file is locked: the
    // lock tells a sweep that the save is alive, and the system drops it when the process dies.
    int createTemporary(int dfd, const std::string& target, std::string& tmp, std::string& error) {
        const bool folderLocked = lockFile(dfd, LOCK_SH);
        int fd = -1;
        for (int n = 0; n < MAX_TEMPORARY_NAMES && fd < 0; ++n) {
            tmp = target + "." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp";
            // A name taken by anything (a live save, a leftover, a folder) is skipped.
            fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0)
            error = errno == EEXIST ? "no free temporary name beside " + target
                                    : "open " + tmp + ": " + errnoText();
        else
            lockFile(fd, LOCK_EX);  // on a file system without locks start-ups leave leftovers alone
        if (folderLocked) ::flock(dfd, LOCK_UN);
        return fd;
    }

    bool write(std::string& error) {
        const std::string text = encodeSharedObject(name_, path_, data_, opaque_);
        if (text.size() > MAX_SHARED_OBJECT_BYTES) {
            error = "the save is " + std::to_string(text.size()) + " bytes, more than the " +
                    std::to_string(MAX_SHARED_OBJECT_BYTES) + " a file may hold; the old file stays";
            return false;
        }
        std::error_code ec;
        std::filesystem::create_directories(dir_, ec);
        int dfd = openFolder(dir_);
        if (dfd < 0) {
            error = "open folder: " + errnoText();
            return false;
        }
        const std::string target = full();
        std::string tmp;
        int fd = createTemporary(dfd, target, tmp, error);
        bool ok = fd >= 0;
        if (ok && (!writeAll(fd, text) || ::fsync(fd) != 0)) {
            error = "write " + tmp + ": " + errnoText();
            ok = false;
        }
        // Renamed while still locked, so that no start-up takes it for a leftover.
        if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
            error = "rename " + tmp + ": " + errnoText();
            ok = false;
        }
        if (fd >= 0) {
            if (!ok) ::unlink(tmp.c_str());
            if (::close(fd) != 0 && ok) {
                error = "close " + tmp + ": " + errnoText();
                ok = false;
            }
        }
        // The rename itself must reach the disk.
        if (ok && ::fsync(dfd) != 0) {
            error = "fsync folder: " + errnoText();
            ok = false;
        }
        ::close(dfd);
        return ok;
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
