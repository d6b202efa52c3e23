#include "runtime/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt {

namespace {

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

bool checkStat(const struct stat& st, std::size_t maxBytes, std::string* error) {
    if (!S_ISREG(st.st_mode)) return fail(error, "not a regular file");
    if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > maxBytes)
        return fail(error, "too large (" + std::to_string(st.st_size) + " bytes, at most " +
                               std::to_string(maxBytes) + ")");
    return true;
}

}  // namespace

bool readWholeFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string* error) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(error, std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(error, std::strerror(errno));
    if (!checkStat(st, maxBytes, error)) return false;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.clear();
            return fail(error, std::strerror(errno));
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > maxBytes) {  // it grew while being read
            out.clear();
            return fail(error, "too large (more than " + std::to_string(maxBytes) + " bytes)");
        }
    }
    return true;
}

bool checkRegularFile(const std::string& path, std::size_t maxBytes, std::string* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail(error, std::strerror(errno));
    return checkStat(st, maxBytes, error);
}

}  // namespace rt
