/*
 * Loads a file into a string under a size limit. The file is opened first and then checked through
 * its descriptor, so the checks and the reads concern the same file even if the path is replaced
 * meanwhile. Failures pass through one helper that fills in the optional message and hands back
 * the kind, while checkRegularFile applies the same type and size test to a path without opening
 * it.
 */
#include "runtime/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt {

namespace {

ReadFailure fail(std::string* error, ReadFailure kind, const std::string& why) {
    if (error) *error = why;
    return kind;
}

ReadFailure checkStat(const struct stat& st, std::size_t maxBytes, std::string* error) {
    if (!S_ISREG(st.st_mode)) return fail(error, ReadFailure::NotRegular, "not a regular file");
    // The limit is inclusive: a file of exactly maxBytes passes. The sign is tested before the
    // cast, which would turn a negative size into a huge one.
    if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > maxBytes)
        return fail(
            error, ReadFailure::TooLarge,
            "too large (" + std::to_string(st.st_size) + " bytes, at most " + std::to_string(maxBytes) + ")");
    return ReadFailure::None;
}

}  // namespace

ReadFailure readFileChecked(const std::string& path, std::size_t maxBytes, std::string& out,
                            std::string* error) {
    out.clear();
    // Non-blocking, so that a FIFO in the file's place cannot hold the open; fstat refuses it next.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        return fail(error, e == ENOENT ? ReadFailure::Missing : ReadFailure::Unreadable, std::strerror(e));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(error, ReadFailure::Unreadable, std::strerror(errno));
    if (ReadFailure kind = checkStat(st, maxBytes, error); kind != ReadFailure::None) return kind;
    // The reported size only reserves memory. The loop reads to the real end, so a file that
    // shrank or reports zero bytes is still read whole.
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.clear();
            return fail(error, ReadFailure::Unreadable, std::strerror(errno));
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        // Tested after each block, so out exceeds the limit by at most one buffer before it is
        // emptied.
        if (out.size() > maxBytes) {  // it grew while being read
            out.clear();
            return fail(error, ReadFailure::TooLarge,
                        "too large (more than " + std::to_string(maxBytes) + " bytes)");
        }
    }
    return ReadFailure::None;
}

bool readWholeFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string* error) {
    return readFileChecked(path, maxBytes, out, error) == ReadFailure::None;
}

bool checkRegularFile(const std::string& path, std::size_t maxBytes, std::string* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        fail(error, ReadFailure::Unreadable, std::strerror(errno));
        return false;
    }
    return checkStat(st, maxBytes, error) == ReadFailure::None;
}

}  // namespace rt
