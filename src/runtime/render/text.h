#pragma once
// Text fields rasterised with SDL_ttf into cached bitmaps.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "runtime/core/display.h"

typedef struct _TTF_Font TTF_Font;

namespace rt {

// The system's DejaVu Sans, or "" when none is installed.
std::string findDefaultFont();

class TextRasterizer {
  public:
    // `fontPath` empty: the system's DejaVu Sans.
    explicit TextRasterizer(std::string fontPath = {});
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // The field's box drawn at `scale` (device pixels per field unit, as wished): the bitmap's
    // pixel i covers field units [i / usedScale, (i + 1) / usedScale). nullptr when there is nothing
    // to draw (empty text or box, no font).
    std::shared_ptr<const BitmapData> rasterize(const TextField& field, double scale, double& usedScale);

    bool fontAvailable();
    // Drops bitmaps not asked for since the last call (the renderer calls it once per frame).
    void endFrame();

  private:
    TTF_Font* font(int pixelSize);
    struct Entry {
        std::shared_ptr<const BitmapData> bitmap;
        std::uint64_t lastUse = 0;
    };
    // What a field's version at a pixel size was drawn as (no key to build on a hit).
    struct Seen {
        std::uint64_t version = 0;
        int pixelSize = 0;
        const Entry* entry = nullptr;
        std::uint64_t lastUse = 0;
    };
    std::string path_;
    bool resolved_ = false, missingReported_ = false, ttfReady_ = false;
    std::map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, Entry> cache_;
    std::unordered_map<const TextField*, Seen> seen_;
    std::uint64_t tick_ = 1;
};

}  // namespace rt
