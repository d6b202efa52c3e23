/*
 * Turns encoded picture bytes into BitmapData pixels. loadImageFile reads the file and hands its
 * bytes to loadImageMemory, which checks the header, decodes with SDL_image and passes the surface
 * to fromSurface for conversion and copying. A failed load gives nullptr and a message, with the
 * path put in front when it came from a file. Writing goes straight to writePngFile.
 */
#include "runtime/render/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <string_view>

#include "runtime/core/file_read.h"
#include "runtime/render/image_header.h"

namespace rt {

namespace {

void setError(std::string* error, const std::string& msg) {
    if (error) *error = msg;
}

// The static makes IMG_Init run once, on the first call. Its result is ignored; a missing codec
// shows up as a failed decode.
void initCodecs() {
    static const bool done = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return true;
    }();
    (void)done;
}

// Takes ownership of src and frees it on success and failure alike.
std::shared_ptr<BitmapData> fromSurface(SDL_Surface* src, std::string* error) {
    // Read before the conversion, because ARGB8888 has an alpha channel whatever the source had.
    // Palette entries may carry transparency too.
    const bool alphaFormat = SDL_ISPIXELFORMAT_ALPHA(src->format->format) || SDL_HasColorKey(src) ||
                             (src->format->palette != nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(src);
    if (!s) {
        setError(error, std::string("cannot convert image: ") + SDL_GetError());
        return nullptr;
    }
    if (s->w <= 0 || s->h <= 0) {
        SDL_FreeSurface(s);
        setError(error, "empty image");
        return nullptr;
    }
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    // Pixels decide, not the format: a PNG with alpha whose pixels are all 0xFF comes out opaque,
    // while a single 0xFE makes it transparent.
    bool anyAlpha = false;
    if (alphaFormat) {
        for (int y = 0; y < s->h && !anyAlpha; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(s->pixels) + std::ptrdiff_t(y) * s->pitch);
            for (int x = 0; x < s->w; ++x)
                if ((row[x] >> 24) != 0xFF) {
                    anyAlpha = true;
                    break;
                }
        }
    }
    auto out = std::make_shared<BitmapData>(s->w, s->h, anyAlpha, 0xFFFFFFFFu);
    std::uint32_t* dst = out->data();
    // pitch is in bytes and may include padding, but output rows are packed: at width 3, pixel (1,
    // 2) goes to index 7.
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                                 std::ptrdiff_t(y) * s->pitch);
        for (int x = 0; x < s->w; ++x)
            dst[std::ptrdiff_t(y) * s->w + x] = anyAlpha ? row[x] : (row[x] | 0xFF000000u);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    out->touch();
    return out;
}

}  // namespace

std::shared_ptr<BitmapData> loadImageFile(const std::string& path, std::string* error) {
    std::string bytes, why;
    if (!readWholeFile(path, kMaxImageFileBytes, bytes, &why)) {
        setError(error, "cannot read " + path + ": " + why);
        return nullptr;
    }
    auto image = loadImageMemory(bytes.data(), bytes.size(), &why);
    if (!image) setError(error, path + ": " + why);
    return image;
}

std::shared_ptr<BitmapData> loadImageMemory(const void* data, std::size_t size, std::string* error) {
    if (!data || size == 0 || size > std::size_t(INT_MAX)) {
        setError(error, "no image data");
        return nullptr;
    }
    // The size is checked before the decoder sees the data, and the decoder is the header's own.
    std::string why;
    auto header = checkImageHeader(std::string_view(static_cast<const char*>(data), size), &why);
    if (!header) {
        setError(error, why);
        return nullptr;
    }
    initCodecs();
    // SDL reads the caller's buffer in place, so it must stay alive until the decode is done.
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) {
        setError(error, std::string("cannot read image data: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Surface* s = header->format == ImageHeader::Format::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!s) {
        setError(error, std::string("cannot decode image data: ") + IMG_GetError());
        return nullptr;
    }
    // The limits were checked on the header's numbers, so they hold for the surface only if both
    // sizes agree.
    if (s->w != header->width || s->h != header->height) {
        SDL_FreeSurface(s);
        setError(error, "decoded size differs from the picture header");
        return nullptr;
    }
    return fromSurface(s, error);
}

bool savePng(const BitmapData& image, const std::string& path, std::string* error) {
    return writePngFile(image, path, error);
}

}  // namespace rt
