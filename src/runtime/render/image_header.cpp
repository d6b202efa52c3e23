/*
 * Finds a picture's format and size without decoding its pixels. checkImageHeader picks png or
 * jpeg by signature; each locates the width and height and hands them to sized, which applies the
 * limits and fills the result. Every rejection goes through refuse, giving nullopt and a reason.
 */
#include "runtime/render/image_header.h"

namespace rt {

namespace {

std::optional<ImageHeader> refuse(std::string* error, const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
}

// Big-endian; callers check first that at + 3 is in range. The uint8_t cast keeps a signed char
// such as 0x89 from spreading ones over the upper bits.
std::uint32_t be32(std::string_view b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}

unsigned be16(std::string_view b, std::size_t at) {
    return unsigned(std::uint8_t(b[at])) << 8 | unsigned(std::uint8_t(b[at + 1]));
}

std::optional<ImageHeader> sized(ImageHeader h, std::uint32_t w, std::uint32_t hgt, std::string* error) {
    if (w == 0 || hgt == 0) return refuse(error, "picture header gives no size");
    const std::string size = std::to_string(w) + "x" + std::to_string(hgt);
    // The side test must come first: PNG sides can reach 4294967295, whose square overflows
    // int64_t. It also makes the int casts below fit.
    if (w > std::uint32_t(kMaxImageSide) || hgt > std::uint32_t(kMaxImageSide) ||
        std::int64_t(w) * std::int64_t(hgt) > kMaxImagePixels)
        return refuse(error, "picture too large: " + size + " (at most " + std::to_string(kMaxImageSide) +
                                 " on a side and " + std::to_string(kMaxImagePixels >> 20) + " megapixels)");
    h.width = int(w);
    h.height = int(hgt);
    return h;
}

std::optional<ImageHeader> png(std::string_view b, std::string* error) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (b.size() < 24) return refuse(error, "PNG header cut short");
    if (b.substr(12, 4) != "IHDR") return refuse(error, "PNG without IHDR");
    return sized({ImageHeader::Format::Png}, be32(b, 16), be32(b, 20), error);
}

// C4, C8 and CC lie inside the range but do not start a frame: C4 and CC define coding tables and
// C8 is reserved.
bool isFrameMarker(unsigned m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

std::optional<ImageHeader> jpeg(std::string_view b, std::string* error) {
    std::size_t i = 2;  // after SOI
    for (;;) {
        // As the decoder does: bytes before a marker are skipped, so are fill bytes and stuffed 0xFF00.
        while (i < b.size() && std::uint8_t(b[i]) != 0xFF) ++i;
        while (i < b.size() && std::uint8_t(b[i]) == 0xFF) ++i;
        if (i >= b.size()) return refuse(error, "JPEG without a frame header");
        const unsigned m = std::uint8_t(b[i++]);
        if (m == 0x00 || m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7)) continue;  // no segment
        if (m == 0xD9 || m == 0xDA) return refuse(error, "JPEG without a frame header");
        if (i + 2 > b.size()) return refuse(error, "JPEG header cut short");
        const unsigned len = be16(b, i);
        // The length counts its own two bytes.
        if (len < 2) return refuse(error, "JPEG segment of bad length");
        // The height comes first: length 00 11, precision 08, then 01 E0 02 80 gives height 480
        // and width 640.
        if (isFrameMarker(m)) {
            // Length, precision, height, width.
            if (len < 8 || i + 7 > b.size()) return refuse(error, "JPEG header cut short");
            return sized({ImageHeader::Format::Jpeg}, be16(b, i + 5), be16(b, i + 3), error);
        }
        // A length past the end leaves i beyond b.size(), and the next pass refuses.
        i += len;
    }
}

}  // namespace

std::optional<ImageHeader> checkImageHeader(std::string_view bytes, std::string* error) {
    static constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
    // substr shortens on short input, so fewer than 8 bytes simply do not match.
    if (bytes.substr(0, 8) == kPng) return png(bytes, error);
    if (bytes.size() >= 2 && std::uint8_t(bytes[0]) == 0xFF && std::uint8_t(bytes[1]) == 0xD8)
        return jpeg(bytes, error);
    return refuse(error, "not a PNG or JPEG picture");
}

}  // namespace rt
