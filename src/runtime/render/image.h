#pragma once
// Image files: PNG/JPEG decoding into BitmapData and PNG writing.
#include <cstddef>
#include <memory>
#include <string>

#include "runtime/core/display.h"

namespace rt {

// Decodes a PNG or JPEG file. Images with an alpha channel keep it per pixel; others come out
// opaque (BitmapData::transparent() false). nullptr on failure, with the reason in `error`.
// Only regular files of at most kMaxImageFileBytes are read, and pictures beyond the limits of
// image_header.h are refused before they are decoded.
std::shared_ptr<BitmapData> loadImageFile(const std::string& path, std::string* error = nullptr);
// The same from bytes in memory.
std::shared_ptr<BitmapData> loadImageMemory(const void* data, std::size_t size, std::string* error = nullptr);

// Writes the pixels as a PNG: RGB when the image is opaque, RGBA when it is transparent; encoded
// for speed (one filter, zlib's fastest level). False on failure, with the reason in `error`.
bool savePng(const BitmapData& image, const std::string& path, std::string* error = nullptr);
bool writePngFile(const BitmapData& image, const std::string& path, std::string* error = nullptr);

}  // namespace rt
