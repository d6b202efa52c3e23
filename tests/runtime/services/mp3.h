/*
 * Encodes the shared sine tone as a 44.1 kHz stereo MP3 at 128 kbit/s, giving the sound tests a
 * real compressed file.
 */
#pragma once
// MP3 files for the tests, encoded with libmp3lame.
#include <lame/lame.h>

#include "helpers.h"

namespace svc_test {

inline void writeMp3(const fs::path& file, double ms) {
    auto pcm = tone(ms);
    lame_global_flags* gf = lame_init();
    lame_set_in_samplerate(gf, 44100);
    lame_set_num_channels(gf, 2);
    lame_set_brate(gf, 128);
    lame_set_quality(gf, 7);
    lame_init_params(gf);
    int frames = static_cast<int>(pcm.size() / 2);
    // LAME's worst case for one encode call is 1.25 times the samples per channel plus 7200 bytes;
    // the second 7200 is room for the flush, which appends after the first n bytes.
    std::string out(static_cast<std::size_t>(1.25 * frames + 7200 + 7200), '\0');
    int n = lame_encode_buffer_interleaved(
        gf, pcm.data(), frames, reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(out.size()));
    int m = lame_encode_flush(gf, reinterpret_cast<unsigned char*>(out.data()) + n,
                              static_cast<int>(out.size()) - n);
    lame_close(gf);
    out.resize(static_cast<std::size_t>(n + m));
    writeBytes(file, out);
}

}  // namespace svc_test
