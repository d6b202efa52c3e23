#pragma once
// While one of these lives, the sound library's own error lines (ALSA's "ALSA lib ..." on Linux)
// are kept instead of going to standard error; release() hands them over, in order. Without ALSA
// at build time it keeps nothing and the library prints as it always did.
#include <string>
#include <vector>

namespace rt::detail {

class AudioLibraryErrors {
  public:
    AudioLibraryErrors();
    ~AudioLibraryErrors();
    AudioLibraryErrors(const AudioLibraryErrors&) = delete;
    AudioLibraryErrors& operator=(const AudioLibraryErrors&) = delete;

    // The lines kept so far (each without its line break); the library prints again afterwards.
    std::vector<std::string> release();
};

}  // namespace rt::detail
