// The size check before decoding: sizes read from PNG and JPEG headers, pictures beyond the
// limits refused with the reason, and the loaders refusing them before the decoder allocates.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/render/image.h"
#include "runtime/render/image_header.h"

namespace rt {
namespace {

// Writes the highest byte first, as PNG and JPEG store their numbers: be32(13) gives 00 00 00 0D,
// and be16(640) gives 02 80.
std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string be16(unsigned v) { return {char(v >> 8), char(v)}; }

// The CRC-32 used by PNG, computed bit by bit without a table.
std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is mixed in only when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// A PNG signature and a well-formed IHDR chunk (8-bit RGBA), nothing after it.
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
    std::string body = "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
    // The length of 13 counts only the data: 4 bytes of width, 4 of height and 5 more. The
    // checksum covers the chunk type too, which is why the type is part of body.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + body + be32(crc32(body));
}

// SOI, a JFIF APP0 segment, then a frame header of the given marker.
std::string jpegHeader(unsigned w, unsigned h, unsigned marker = 0xC0) {
    // The length field counts itself but not the marker: 2 + 14 = 16. The explicit 14 keeps the
    // NUL bytes in the string.
    std::string app0 =
        std::string("\xFF\xE0", 2) + be16(16) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
    // Height comes before width in a JPEG frame header. The length is 2 for itself, 1 for the
    // precision, 4 for the size, 1 for the component count and 9 for the three components, which
    // makes 17.
    std::string sof = std::string("\xFF", 1) + char(marker) + be16(17) + "\x08" + be16(h) + be16(w) + "\x03" +
                      std::string("\x01\x22\x00\x02\x11\x01\x03\x11\x01", 9);
    return std::string("\xFF\xD8", 2) + app0 + sof;
}

TEST(ImageHeader, SizesAndRefusals) {
    struct Case {
        const char* what;
        std::string bytes;
        int width, height;  // 0: refused
        const char* reason;
    };
    // A scan header with a valid length, 2 + 6 = 8, so only its place ahead of the frame header is
    // wrong.
    const std::string sos = std::string("\xFF\xDA", 2) + be16(8) + std::string(6, '\0');
    // The limit is 8192 on each side, inclusive. The cuts are chosen to fall inside the size: 20
    // bytes of the PNG end right after the width, and 26 bytes of the JPEG end between the two
    // height bytes.
    const Case cases[] = {
        {"png 1x1", pngHeader(1, 1), 1, 1, ""},
        {"png at the side limit", pngHeader(8192, 8192), 8192, 8192, ""},
        {"png wide", pngHeader(8192, 100), 8192, 100, ""},
        {"png too wide", pngHeader(8193, 1), 0, 0, "picture too large: 8193x1"},
        {"png too tall", pngHeader(1, 8193), 0, 0, "too large"},
        {"png 16384 square", pngHeader(16384, 16384), 0, 0, "too large"},
        {"png 30000 square", pngHeader(30000, 30000), 0, 0, "too large"},
        {"png 100000x65535", pngHeader(100000, 65535), 0, 0, "too large"},
        {"png 2^31", pngHeader(0x80000000u, 0xFFFFFFFFu), 0, 0, "too large"},
        {"png zero width", pngHeader(0, 5), 0, 0, "no size"},
        {"png cut short", pngHeader(10, 10).substr(0, 20), 0, 0, "cut short"},
        {"png other first chunk", std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "tEXt" + be32(1) + be32(1),
         0, 0, "without IHDR"},
        {"jpeg baseline", jpegHeader(640, 480), 640, 480, ""},
        {"jpeg progressive", jpegHeader(100, 50, 0xC2), 100, 50, ""},
        {"jpeg fill bytes", std::string("\xFF\xD8\xFF\xFF\xFF", 5) + jpegHeader(7, 9).substr(3), 7, 9, ""},
        {"jpeg 65535 square", jpegHeader(65535, 65535), 0, 0, "too large"},
        {"jpeg too wide", jpegHeader(8193, 2), 0, 0, "too large"},
        {"jpeg height from DNL", jpegHeader(10, 0), 0, 0, "no size"},
        {"jpeg DHT is no frame", jpegHeader(10, 10, 0xC4), 0, 0, "without a frame header"},
        {"jpeg scan before frame", std::string("\xFF\xD8", 2) + sos + jpegHeader(10, 10).substr(2), 0, 0,
         "without a frame header"},
        {"jpeg cut in the frame", jpegHeader(10, 10).substr(0, 26), 0, 0, "cut short"},
        {"jpeg soi only", std::string("\xFF\xD8", 2), 0, 0, "without a frame header"},
        {"gif", "GIF89a\x01\x00\x01\x00", 0, 0, "not a PNG or JPEG"},
        {"empty", "", 0, 0, "not a PNG or JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto h = checkImageHeader(c.bytes, &error);
        // A refusal must return nothing and also give the reason, so that a picture turned down
        // for the wrong cause still fails.
        if (c.width == 0) {
            EXPECT_FALSE(h);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        } else {
            ASSERT_TRUE(h) << error;
            EXPECT_EQ(h->width, c.width);
            EXPECT_EQ(h->height, c.height);
        }
    }
}

TEST(ImageHeader, LoadersRefuseHugePicturesBeforeDecoding) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("tovina_header_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // None of these files holds any pixel data. A decoder reaching them would have nothing to
    // decode, so the "too large" message has to come from the header check.
    const std::pair<const char*, std::string> files[] = {
        {"huge.png", pngHeader(16384, 16384) + be32(0) + "IEND" + be32(crc32("IEND"))},
        {"wide.png", pngHeader(100000, 65535)},
        {"huge.jpg", jpegHeader(60000, 60000)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the loader opens the file.
        std::ofstream(path, std::ios::binary) << bytes;
        std::string error;
        EXPECT_FALSE(loadImageFile(path, &error));
        EXPECT_NE(error.find("picture too large"), std::string::npos) << error;
        error.clear();
        // The same bytes go in from memory, since both entrances need the check.
        EXPECT_FALSE(loadImageMemory(bytes.data(), bytes.size(), &error));
        EXPECT_NE(error.find("picture too large"), std::string::npos) << error;
    }
    std::error_code ec;
    // With the error code this overload reports a failed removal instead of throwing, so leftovers
    // do not fail the test.
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace rt
