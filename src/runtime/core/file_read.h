#pragma once
// Whole-file reads with a size limit, for every file the runtime loads from outside. Only regular
// files are read: a FIFO, a device or a folder is refused at once (the open never blocks), and a
// file larger than the limit is refused before it is read.
#include <cstddef>
#include <string>

namespace rt {

enum class ReadFailure { None, Missing, NotRegular, TooLarge, Unreadable };

// The whole file into `out`, or the kind of failure with the reason in `error` ("not a regular
// file", "too large (N bytes, at most M)", or the system's message); `out` is empty on failure.
ReadFailure readFileChecked(const std::string& path, std::size_t maxBytes, std::string& out,
                            std::string* error);

// readFileChecked, true when it read the file.
bool readWholeFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string* error);

// The same checks without reading: the file exists, is regular and is at most `maxBytes` long.
bool checkRegularFile(const std::string& path, std::size_t maxBytes, std::string* error);

}  // namespace rt
