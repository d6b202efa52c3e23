// PNG writing for screenshots, tuned for speed: RGB for opaque pictures (RGBA otherwise), the "up"
// filter on every row, zlib's fastest level.
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "runtime/render/image.h"

namespace rt {

namespace {

// PNG stores its integers most significant byte first, so the shifts run 24, 16, 8, 0 whatever the
// machine's byte order: 258 becomes 0, 0, 1, 2.
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
}

// A PNG chunk's length counts the data alone, while its CRC covers the type and the data. That is
// why `start` is taken after the length is written and size + 4 bytes are summed. A null `data`
// works when `size` is 0, as for IEND.
void chunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data, std::size_t size) {
    put32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(size + 4))));
}

}  // namespace

bool writePngFile(const BitmapData& image, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) return fail("empty image");
    const bool alpha = image.transparent();
    const std::size_t bpp = alpha ? 4 : 3, rowBytes = std::size_t(w) * bpp;

    // Filtered rows: each one's filter byte (2, "up"), then its bytes minus the row above.
    std::vector<unsigned char> raw((rowBytes + 1) * std::size_t(h));
    // The row above the first one counts as zeros, so row 0 is stored unchanged by the filter.
    std::vector<unsigned char> prev(rowBytes, 0), cur(rowBytes);
    const std::uint32_t* px = image.data();
    for (int y = 0; y < h; ++y) {
        unsigned char* c = cur.data();
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = px[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            *c++ = static_cast<unsigned char>(p >> 16);
            *c++ = static_cast<unsigned char>(p >> 8);
            *c++ = static_cast<unsigned char>(p);
            if (alpha) *c++ = static_cast<unsigned char>(p >> 24);
        }
        unsigned char* out = raw.data() + std::size_t(y) * (rowBytes + 1);
        out[0] = 2;
        // The difference wraps modulo 256, which a PNG reader undoes by adding: 5 below 10 is
        // stored as 251.
        for (std::size_t i = 0; i < rowBytes; ++i) out[i + 1] = static_cast<unsigned char>(cur[i] - prev[i]);
        prev.swap(cur);
    }
    // compressBound gives the worst case for the allocation. compress2 then lowers packedSize to
    // the real length, so IDAT must use it and not packed.size().
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) !=
        Z_OK)
        return fail("cannot compress the image");

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr;
    put32(ihdr, static_cast<std::uint32_t>(w));
    put32(ihdr, static_cast<std::uint32_t>(h));
    // Eight bits per channel, colour type 6 (RGBA) or 2 (RGB), then the standard compression,
    // filtering and no interlacing. The colour type must agree with `bpp`.
    ihdr.insert(ihdr.end(), {8, static_cast<unsigned char>(alpha ? 6 : 2), 0, 0, 0});
    chunk(file, "IHDR", ihdr.data(), ihdr.size());
    chunk(file, "IDAT", packed.data(), packedSize);
    chunk(file, "IEND", nullptr, 0);

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail("cannot write " + path);
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // Buffered bytes may reach the disk only in fclose, so its result counts too.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        std::remove(path.c_str());
        return fail("cannot write " + path);
    }
    return true;
}

}  // namespace rt
