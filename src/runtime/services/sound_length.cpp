/*
 * Works out a sound's playing time from its bytes without decoding any audio. soundFileLength
 * reads the file and hands it to soundDataLength, which picks a parser by the leading signature.
 * WAV time comes from the data size and byte rate, MP3 time from a stored frame count or a walk
 * over the frame headers. Containers it recognises but does not parse give Unknown, and data
 * without a known signature is tried as MP3.
 */
#include "runtime/services/sound_length.h"

#include "runtime/core/file_read.h"

#include <cstdint>
#include <cstring>

namespace rt {

namespace {

constexpr std::size_t kMaxFileBytes = std::size_t(256) << 20;

// Bytes are widened before shifting, as a top byte of 0x80 or more would not fit a signed int
// after << 24.
std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[1] << 8 | p[0]); }

struct FrameHeader {
    int version = 0;  // 1: MPEG-1, 2: MPEG-2, 25: MPEG-2.5
    int layer = 0;
    int sampleRate = 0;
    int samples = 0;  // per frame
    std::size_t bytes = 0;
    bool mono = false;
};

// Reads 4 bytes, which the caller must have checked. Reserved versions, layers and rates are
// refused, as are bitrate indexes 0 and 15, which give no usable frame size. For example FF FB 90
// 00 is MPEG-1 layer 3 at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 gives 417 bytes.
bool parseFrame(const unsigned char* p, FrameHeader& h) {
    const std::uint32_t v = be32(p);
    if ((v >> 21) != 0x7FF) return false;
    const int ver = (v >> 19) & 3, lay = (v >> 17) & 3, br = (v >> 12) & 15, sr = (v >> 10) & 3,
              pad = (v >> 9) & 1;
    if (ver == 1 || lay == 0 || br == 0 || br == 15 || sr == 3) return false;
    static const int kBitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[3] = {44100, 48000, 32000};
    h.version = ver == 3 ? 1 : ver == 2 ? 2 : 25;
    h.layer = 4 - lay;
    const int bitrate = kBitrates[h.version == 1 ? 0 : 1][h.layer - 1][br] * 1000;
    // MPEG-2 halves the base rates and MPEG-2.5 quarters them: 44100 becomes 22050 or 11025.
    h.sampleRate = kRates[sr] / (h.version == 1 ? 1 : h.version == 2 ? 2 : 4);
    h.mono = ((v >> 6) & 3) == 3;
    if (h.layer == 1) {
        h.samples = 384;
        h.bytes = std::size_t((12 * bitrate / h.sampleRate + pad) * 4);
    } else {
        h.samples = h.layer == 3 && h.version != 1 ? 576 : 1152;
        h.bytes = std::size_t(h.samples / 8 * bitrate / h.sampleRate + pad);
    }
    // A minimum size of one header guarantees that the frame walk always moves forward.
    return h.bytes >= 4;
}

SoundLength mp3Length(const unsigned char* d, std::size_t n, double& ms, std::string& error) {
    std::size_t pos = 0;
    // ID3v2 tags in front.
    while (pos + 10 <= n && std::memcmp(d + pos, "ID3", 3) == 0) {
        // Tag sizes use 7 bits per byte: 00 00 02 01 means 2 * 128 + 1 = 257. The size excludes
        // the 10-byte header and the optional 10-byte footer, which flag 0x10 announces.
        const std::size_t size = std::size_t(d[pos + 6] & 0x7F) << 21 | std::size_t(d[pos + 7] & 0x7F) << 14 |
                                 std::size_t(d[pos + 8] & 0x7F) << 7 | std::size_t(d[pos + 9] & 0x7F);
        pos += 10 + size + ((d[pos + 5] & 0x10) ? 10 : 0);
    }
    // The first frame: one whose successor is a frame too (or that ends the file).
    FrameHeader first;
    for (;; ++pos) {
        if (pos + 4 > n || pos > 64 * 1024) {
            error = "no MPEG audio frames";
            return SoundLength::Broken;
        }
        FrameHeader next;
        if (parseFrame(d + pos, first) &&
            (pos + first.bytes == n ||
             (pos + first.bytes + 4 <= n && parseFrame(d + pos + first.bytes, next))))
            break;
    }
    const double rate = first.sampleRate;

    // A Xing or Info frame tells the frame count (and is itself silent); a LAME tag in it tells the
    // encoder's delay and padding, which a gapless decoder leaves out.
    if (first.layer == 3) {
        // The tag sits after the 4-byte header and the side information, whose size depends on
        // version and channels; in an MPEG-1 stereo frame it starts 36 bytes in.
        const std::size_t side = first.version == 1 ? (first.mono ? 17 : 32) : (first.mono ? 9 : 17);
        const std::size_t x = pos + 4 + side;
        if (x + 8 <= n && (std::memcmp(d + x, "Xing", 4) == 0 || std::memcmp(d + x, "Info", 4) == 0)) {
            const std::uint32_t flags = be32(d + x + 4);
            if ((flags & 1) && x + 12 <= n) {
                const double frames = be32(d + x + 8);
                std::size_t lame = x + 8;
                // Skips the optional fields present before the encoder tag: frame count, byte
                // count, a 100-byte seek table and quality. With all four flags set, that tag
                // starts 8 + 112 = 120 bytes after the Xing or Info mark.
                for (std::uint32_t bit : {1u, 2u, 4u, 8u})
                    if (flags & bit) lame += bit == 4 ? 100 : 4;
                double trim = 0;
                if (lame + 24 <= n &&
                    (std::memcmp(d + lame, "LAME", 4) == 0 || std::memcmp(d + lame, "Lavf", 4) == 0 ||
                     std::memcmp(d + lame, "Lavc", 4) == 0)) {
                    const unsigned char* g = d + lame + 21;
                    // Two 12-bit numbers share three bytes: 24 04 50 (hex) gives a delay of 576
                    // and a padding of 1104 samples.
                    const int delay = g[0] << 4 | g[1] >> 4, padding = (g[1] & 15) << 8 | g[2];
                    trim = delay + padding;
                }
                // With that trim of 1680, 100 frames of 1152 samples leave 113520, about 2574 ms
                // at 44100 Hz. A trim larger than the audio gives 0.
                const double samples = frames * first.samples - trim;
                ms = (samples > 0 ? samples : 0) * 1000.0 / rate;
                return SoundLength::Known;
            }
        }
    }
    // Otherwise every frame is counted (headers only).
    double samples = 0;
    FrameHeader h;
    // Stops at the first bytes that are not a matching frame, such as a trailing tag. A last frame
    // cut short still counts in full, because just its header is checked.
    while (pos + 4 <= n && parseFrame(d + pos, h) && h.sampleRate == first.sampleRate) {
        samples += h.samples;
        pos += h.bytes;
    }
    ms = samples * 1000.0 / rate;
    return SoundLength::Known;
}

SoundLength wavLength(const unsigned char* d, std::size_t n, double& ms, std::string& error) {
    std::uint32_t byteRate = 0;
    // Skips the RIFF mark, the overall size and the WAVE mark. Chunks follow, each with a 4-byte
    // name and a 4-byte size.
    std::size_t pos = 12;
    while (pos + 8 <= n) {
        const std::uint32_t size = le32(d + pos + 4);
        if (std::memcmp(d + pos, "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= n) {
            if (le16(d + pos + 8) != 1) return SoundLength::Unknown;  // compressed: the decoder knows
            byteRate = le32(d + pos + 8 + 8);
        } else if (std::memcmp(d + pos, "data", 4) == 0) {
            // The format chunk must come before the data; without a byte rate no time can be
            // computed.
            if (byteRate == 0) break;
            // The declared size may exceed what the file holds, so it is limited to the bytes
            // present. At 176400 bytes per second, 88200 bytes last 500 ms.
            const std::size_t bytes = std::min<std::size_t>(size, n - pos - 8);
            ms = double(bytes) * 1000.0 / byteRate;
            return SoundLength::Known;
        }
        // Chunks are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    error = "no WAV format or data";
    return SoundLength::Broken;
}

}  // namespace

SoundLength soundDataLength(const unsigned char* data, std::size_t size, double& ms, std::string& error) {
    ms = 0;
    // The signature comparisons below each read 4 bytes, so shorter input is refused here.
    if (!data || size < 4) {
        error = "empty sound file";
        return SoundLength::Broken;
    }
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
        return wavLength(data, size, ms, error);
    // RIFF appears again for files that are not WAVE or are too short to tell; they are left to
    // the decoder.
    if (std::memcmp(data, "OggS", 4) == 0 || std::memcmp(data, "fLaC", 4) == 0 ||
        std::memcmp(data, "FORM", 4) == 0 || std::memcmp(data, "RIFF", 4) == 0)
        return SoundLength::Unknown;
    return mp3Length(data, size, ms, error);
}

SoundLength soundFileLength(const std::string& path, double& ms, std::string& error) {
    ms = 0;
    std::string bytes, why;
    if (!readWholeFile(path, kMaxFileBytes, bytes, &why)) {
        error = "cannot read " + path + ": " + why;
        return SoundLength::Broken;
    }
    return soundDataLength(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), ms, error);
}

}  // namespace rt
