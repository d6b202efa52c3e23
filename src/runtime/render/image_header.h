#pragma once
// The size check that runs before a picture is decoded: the width and height come from the PNG's
// IHDR chunk or the JPEG's frame header, and pictures beyond the limits are refused, so that a
// file claiming a huge size never makes the decoder allocate for it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

inline constexpr int kMaxImageSide = 8192;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t(64) << 20;  // 64 megapixels
inline constexpr std::size_t kMaxImageFileBytes = std::size_t(64) << 20;

struct ImageHeader {
    enum class Format { Png, Jpeg } format = Format::Png;
    int width = 0, height = 0;
};

// The format and size of the picture in `bytes`. nullopt, with the reason in `error`, when the
// bytes are neither PNG nor JPEG, the header is cut short or malformed, or the picture is wider
// or taller than kMaxImageSide or larger than kMaxImagePixels.
std::optional<ImageHeader> checkImageHeader(std::string_view bytes, std::string* error = nullptr);

}  // namespace rt
