#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "runtime/core/trace.h"
#include "runtime/services/shared_object_base.h"
#include "runtime/services/storage.h"

namespace rt {

namespace {

std::string errnoText() { return std::strerror(errno); }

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

// Reads the whole file. nullopt with `missing` set when it does not exist; nullopt with `error`
// set when it cannot be read or is too large.
std::optional<std::string> readFile(const std::string& file, bool& missing, std::string& error) {
    missing = false;
    // Non-blocking, so that a FIFO in the file's place cannot hold the open; fstat refuses it next.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            missing = true;
        } else {
            error = errnoText();
        }
        return std::nullopt;
    }
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    if (static_cast<std::size_t>(st.st_size) > MAX_SHARED_OBJECT_BYTES) {
        error = "too large";
        ::close(fd);
        return std::nullopt;
    }
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errnoText();
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > MAX_SHARED_OBJECT_BYTES) {
            error = "too large";
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return text;
}

class FileSharedObject : public detail::SharedObjectBase {
  public:
    FileSharedObject(std::string name, std::string path, std::string dir)
        : SharedObjectBase(std::move(name), std::move(path), {}), dir_(std::move(dir)) {
        file_ = sharedObjectFileName(name_, path_);
        load();
    }

    bool flush() override {
        std::string error;
        bool ok = write(error);
        if (!ok) trace("storage: flush of " + name_ + " failed: " + error);
        recordFlush(ok);
        return ok;
    }

  private:
    std::string full() const { return (std::filesystem::path(dir_) / file_).string(); }

    void load() {
        bool missing = false;
        std::string error;
        auto text = readFile(full(), missing, error);
        if (missing) return;
        if (!text) {
            trace("storage: " + file_ + " unreadable (" + error + "), read as empty");
            return;
        }
        auto doc = decodeSharedObject(*text);
        if (!doc) {
            trace("storage: " + file_ + " is corrupt, read as empty");
            return;
        }
        if (doc->name != name_ || doc->path != path_) {
            trace("storage: " + file_ + " belongs to another object, read as empty");
            return;
        }
        if (doc->skipped > 0)
            trace("storage: " + file_ + ": " + std::to_string(doc->skipped) +
                  " values of unsupported types skipped");
        data_ = std::move(doc->data);
    }

    bool write(std::string& error) {
        std::error_code ec;
        std::filesystem::create_directories(dir_, ec);
        const std::string target = full();
        const std::string tmp = target + ".tmp";
        const std::string text = encodeSharedObject(name_, path_, data_);
        // A fresh file: whatever a killed save left under that name (even a FIFO) goes first.
        ::unlink(tmp.c_str());
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = "open " + tmp + ": " + errnoText();
            return false;
        }
        if (!writeAll(fd, text) || ::fsync(fd) != 0) {
            error = "write " + tmp + ": " + errnoText();
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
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
    explicit FileStorage(std::string dir) : dir_(std::move(dir)) {}

    std::shared_ptr<SharedObject> getLocal(const std::string& name, const std::string& path) override {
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
