/*
 * Turns a text field into a bitmap at a requested scale and keeps the result for later frames. A
 * request first tries a per-field shortcut, then a cache keyed by everything that shapes the
 * picture, and only then lays out the lines, renders them with SDL_ttf and blends them into a new
 * bitmap. Both lookups are stamped with a tick that advances once per endFrame(), which is what
 * ages entries out. The font path doubles as the on/off state: once it is empty after the first
 * lookup, rasterize() draws nothing.
 */
#include "runtime/render/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "runtime/core/trace.h"

namespace rt {

namespace {

// Caps both sides of a bitmap in pixels; the wrapping width is capped with it, because lines are
// laid out to the bitmap's width.
constexpr int kMaxBitmapSide = 4096;
constexpr int kMaxPixelSize = 512;
constexpr std::uint64_t kKeepTicks = 60;  // frames an unused bitmap stays cached

bool isFile(const std::string& p) {
    // The error_code overload does not throw, so a path that cannot be examined simply counts as
    // no file.
    std::error_code ec;
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

// Gives 0 for an empty string and also when SDL_ttf cannot measure it, so layoutLines() treats
// such a string as fitting.
int textWidth(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

std::vector<std::string> splitOn(const std::string& s, char sep) {
    // Starting with one empty part means n separators give n + 1 parts, so empty paragraphs and
    // repeated spaces survive. Dropping '\r' makes "a\r\nb" split at '\n' into "a" and "b".
    std::vector<std::string> out(1);
    for (char ch : s) {
        if (ch == sep)
            out.emplace_back();
        else if (ch != '\r')
            out.back() += ch;
    }
    return out;
}

// Lines of the text: paragraphs by '\n', each broken greedily at spaces to fit `width` when wrapping.
std::vector<std::string> layoutLines(TTF_Font* f, const std::string& text, int width, bool wrap) {
    std::vector<std::string> lines;
    for (const std::string& para : splitOn(text, '\n')) {
        if (!wrap) {
            lines.push_back(para);
            continue;
        }
        std::string line;
        bool any = false;
        for (const std::string& word : splitOn(para, ' ')) {
            std::string candidate = any ? line + " " + word : word;
            // The first word is taken without measuring, so a word wider than the box gets a line
            // of its own instead of an empty line before it. With width 50, "aa bb" measuring 45
            // and "aa bb cc" measuring 70, the lines are "aa bb" and "cc".
            if (!any || textWidth(f, candidate) <= width) {
                line = std::move(candidate);
                any = true;
            } else {
                lines.push_back(line);
                line = word;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// Non-premultiplied "over" of a glyph pixel.
void blendOver(std::uint32_t& d, std::uint32_t s) {
    const unsigned sa = s >> 24;
    if (sa == 0) return;
    const unsigned da = d >> 24;
    // An opaque source hides what is below, and a fully transparent destination has no colour
    // worth mixing in, so both cases are a plain copy.
    if (sa == 255 || da == 0) {
        d = s;
        return;
    }
    // The weights are scaled by 255: den is the resulting alpha times 255, and each channel is the
    // weighted mean of both colours, rounded. White at alpha 128 over black at alpha 128 gives dw
    // = 16256, den = 48896, alpha 192 and channels of 170. A mean cannot exceed 255, so no channel
    // spills into its neighbour, and den is above zero because sa is.
    const unsigned dw = da * (255 - sa), den = sa * 255 + dw, half = den / 2;
    auto ch = [&](int shift) {
        return ((((s >> shift) & 0xFF) * sa * 255 + ((d >> shift) & 0xFF) * dw + half) / den) << shift;
    };
    d = ((den + 127) / 255) << 24 | ch(16) | ch(8) | ch(0);
}

// Blends one rendered line at (dx, dy), which may be negative or reach past the edges: pixels
// outside the bitmap are skipped one by one. The caller keeps ownership of `line`; only a
// converted copy is freed here.
void blitLine(BitmapData& dst, SDL_Surface* line, int dx, int dy) {
    SDL_Surface* conv = line;
    if (line->format->format != SDL_PIXELFORMAT_ARGB8888) {
        conv = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!conv) return;
    }
    if (SDL_MUSTLOCK(conv)) SDL_LockSurface(conv);
    std::uint32_t* out = dst.data();
    for (int y = 0; y < conv->h; ++y) {
        int ty = dy + y;
        if (ty < 0 || ty >= dst.height()) continue;
        // Surface rows are `pitch` bytes apart and may be padded, whereas the bitmap's rows follow
        // each other without gaps.
        const auto* in = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(conv->pixels) + std::ptrdiff_t(y) * conv->pitch);
        for (int x = 0; x < conv->w; ++x) {
            int tx = dx + x;
            if (tx < 0 || tx >= dst.width()) continue;
            blendOver(out[std::ptrdiff_t(ty) * dst.width() + tx], in[x]);
        }
    }
    if (SDL_MUSTLOCK(conv)) SDL_UnlockSurface(conv);
    if (conv != line) SDL_FreeSurface(conv);
}

}  // namespace

std::string findDefaultFont() {
    static const char* const candidates[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
    };
    // The first path that exists wins, so the order of the list is the order of preference.
    for (const char* c : candidates)
        if (isFile(c)) return c;
    return {};
}

TextRasterizer::TextRasterizer(std::string fontPath) : path_(std::move(fontPath)) {}

TextRasterizer::~TextRasterizer() {
    cache_.clear();
    // Fonts have to be closed before TTF_Quit(), which is called only if TTF_Init() succeeded
    // here.
    for (auto& [size, f] : fonts_) TTF_CloseFont(f);
    if (ttfReady_) TTF_Quit();
}

bool TextRasterizer::fontAvailable() {
    // The search and the start of SDL_ttf happen once, on the first question, and are not retried.
    // A failure clears path_, and missingReported_ keeps the trace to a single line.
    if (!resolved_) {
        resolved_ = true;
        if (path_.empty()) path_ = findDefaultFont();
        if (!isFile(path_)) {
            path_.clear();
        } else if (TTF_Init() == 0) {
            ttfReady_ = true;
        } else {
            trace(std::string("text: cannot start SDL_ttf: ") + TTF_GetError());
            path_.clear();
            missingReported_ = true;
        }
    }
    if (path_.empty() && !missingReported_) {
        missingReported_ = true;
        trace("text: font DejaVuSans.ttf not found, text fields are not drawn");
    }
    return !path_.empty();
}

TTF_Font* TextRasterizer::font(int pixelSize) {
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    // At 32 open sizes all are closed at once and reopened as needed. A font pointer is therefore
    // good only until the next call of font(); finished bitmaps do not depend on it.
    if (fonts_.size() >= 32) {
        for (auto& [size, f] : fonts_) TTF_CloseFont(f);
        fonts_.clear();
    }
    TTF_Font* f = TTF_OpenFont(path_.c_str(), pixelSize);
    if (!f) {
        trace("text: cannot open font " + path_ + ": " + TTF_GetError());
        // Clearing the path turns text off for good, so a font that fails to open is not tried
        // again every frame.
        path_.clear();
        missingReported_ = true;
        return nullptr;
    }
    fonts_[pixelSize] = f;
    return f;
}

std::shared_ptr<const BitmapData> TextRasterizer::rasterize(const TextField& field, double scale,
                                                            double& usedScale) {
    const double size = field.fontSize();
    // Written as !(x > 0) so that NaN is refused along with zero and negative values.
    if (field.text().empty() || !(size > 0) || !std::isfinite(size) || !(scale > 0) || !std::isfinite(scale))
        return nullptr;
    if (!(field.boxWidth() > 0) || !(field.boxHeight() > 0)) return nullptr;
    if (!fontAvailable()) return nullptr;

    // Fonts are opened at whole pixel sizes, so the scale really used differs from the one asked
    // for and the caller must place the bitmap by usedScale. Size 12 at scale 1.3 gives 15.6,
    // rounded to 16, and usedScale 1.333; a box 100 wide becomes 134 pixels.
    const int px = int(std::clamp(std::lround(size * scale), 1L, long(kMaxPixelSize)));
    usedScale = px / size;
    // Versions are unique across fields, so a field drawn again at the same size is found by its
    // address alone.
    Seen& seen = seen_[&field];
    seen.lastUse = tick_;
    if (seen.entry && seen.version == field.version() && seen.pixelSize == px) {
        // The cache entry must be stamped too, or a bitmap reached only through this shortcut
        // would age out while in use.
        const_cast<Entry*>(seen.entry)->lastUse = tick_;
        return seen.entry->bitmap;
    }
    // Cleared before the early returns below, so the new version and size are never paired with
    // the old bitmap.
    seen.entry = nullptr;
    seen.version = field.version(), seen.pixelSize = px;
    const double bwd = std::ceil(field.boxWidth() * usedScale),
                 bhd = std::ceil(field.boxHeight() * usedScale);
    // Limited while still a double, since converting an out-of-range double to int is undefined.
    const int bw = int(std::min(bwd, double(kMaxBitmapSide))),
              bh = int(std::min(bhd, double(kMaxBitmapSide)));
    if (bw <= 0 || bh <= 0) return nullptr;

    std::string key = field.text();
    // The separator keeps text and numbers apart: without it, "7" at 12 pixels and "71" at 2
    // pixels would both start with "712,".
    key += '\0';
    key += std::to_string(px) + ',' + std::to_string(bw) + ',' + std::to_string(bh) + ',' +
           std::to_string(field.textColor() & 0xFFFFFF) + ',' + std::to_string(int(field.align())) + ',' +
           (field.wordWrap() ? '1' : '0');
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        it->second.lastUse = tick_;
        seen.entry = &it->second;
        return it->second.bitmap;
    }

    TTF_Font* f = font(px);
    if (!f) return nullptr;
    const std::uint32_t rgb = field.textColor();
    const SDL_Color color{Uint8((rgb >> 16) & 0xFF), Uint8((rgb >> 8) & 0xFF), Uint8(rgb & 0xFF), 255};
    // At least 1, so that successive lines move down and the loop below reaches the end of the
    // box.
    const int skip = std::max(1, TTF_FontLineSkip(f));
    const std::vector<std::string> lines = layoutLines(f, field.text(), bw, field.wordWrap());
    // The lines that start inside the box, rendered first: a line's surface can reach below the
    // font's height (an underscore at some sizes), and the bitmap is only as tall as the lines need
    // (a big box costs no memory below its text).
    std::vector<std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>> rendered;
    int height = 0;
    // With a skip of 19 and a box 40 high, lines start at 0, 19 and 38; a fourth at 57 is left
    // out, and the third is cut at the box's edge.
    for (std::size_t i = 0; i < lines.size() && int(i) * skip < bh; ++i) {
        rendered.emplace_back(lines[i].empty() ? nullptr : TTF_RenderUTF8_Blended(f, lines[i].c_str(), color),
                              SDL_FreeSurface);
        const int lineHeight = rendered.back() ? rendered.back()->h : TTF_FontHeight(f);
        height = std::max(height, int(i) * skip + std::max(skip, lineHeight));
    }
    height = std::min(bh, height);
    if (height <= 0) return nullptr;
    auto bitmap = std::make_shared<BitmapData>(bw, height, true, 0u);
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        SDL_Surface* s = rendered[i].get();
        if (!s) continue;
        int x = 0;
        // A line wider than the box gets a negative x: centred text loses both ends, right-aligned
        // text its beginning. blitLine() does the cutting.
        if (field.align() == TextAlign::Center) x = (bw - s->w) / 2;
        if (field.align() == TextAlign::Right) x = bw - s->w;
        blitLine(*bitmap, s, x, int(i) * skip);
    }
    bitmap->touch();
    // Elements of an unordered_map stay where they are when it grows, so the pointer kept in
    // `seen` holds until this entry is erased.
    Entry& entry = cache_[key];
    entry = {bitmap, tick_};
    seen.entry = &entry;
    return bitmap;
}

void TextRasterizer::endFrame() {
    ++tick_;
    // Sweeping only on every 60th tick keeps the other frames cheap; an entry therefore goes
    // between 61 and 120 ticks after its last use.
    if (tick_ % kKeepTicks != 0) return;
    // This pass must come before the one over cache_: it removes each record whose entry is about
    // to be erased, by the same age test, so no record is left with a dangling pointer.
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (it->second.lastUse + kKeepTicks < tick_ ||
            (it->second.entry && it->second.entry->lastUse + kKeepTicks < tick_))
            it = seen_.erase(it);
        else
            ++it;
    }
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second.lastUse + kKeepTicks < tick_)
            it = cache_.erase(it);
        else
            ++it;
    }
}

}  // namespace rt
