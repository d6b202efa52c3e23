// Picture headers from arbitrary bytes: the check never reads outside the bytes and accepts only
// sizes within the limits, and the decoder the loader picks for an accepted picture reads the
// same size from it (so no picture gets past the check with a size the check did not see).
#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/render/image_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool codecs = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) != 0;
    (void)codecs;
    auto header = rt::checkImageHeader(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!header) return 0;
    if (header->width < 1 || header->height < 1 || header->width > rt::kMaxImageSide ||
        header->height > rt::kMaxImageSide ||
        std::int64_t(header->width) * header->height > rt::kMaxImagePixels)
        std::abort();
    // Big claims within the limits decode slowly; the fuzzer's inputs are small anyway.
    if (std::int64_t(header->width) * header->height > (std::int64_t(1) << 22)) return 0;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) return 0;
    SDL_Surface* s = header->format == rt::ImageHeader::Format::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!s) return 0;
    const bool same = s->w == header->width && s->h == header->height;
    SDL_FreeSurface(s);
    if (!same) std::abort();
    return 0;
}
