#pragma once
// The playing length of a sound file read from its headers, without an audio device and without
// decoding: MP3 (frame headers; the Xing/Info frame count and the LAME encoder delay and padding
// when present) and WAV (the format and data chunks).
#include <string>

namespace rt {

enum class SoundLength {
    Known,    // `ms` holds it
    Unknown,  // another format: only decoding tells
    Broken,   // missing, unreadable, or not a sound of its kind (`error` says why)
};

SoundLength soundFileLength(const std::string& path, double& ms, std::string& error);

// The same for the bytes of a file.
SoundLength soundDataLength(const unsigned char* data, std::size_t size, double& ms, std::string& error);

}  // namespace rt
