/*
 * Implements a 32-bit ARGB pixel store and the display object that shows it. Rectangles are
 * floored and clipped to the pixel grid before any row is touched, so the loops need no bounds
 * checks of their own. Opaque bitmaps get full alpha forced in on each write. A write that changes
 * pixels ends by taking a new version number from a counter shared by all bitmaps, while a call
 * that is clipped away or refused leaves the version as it was.
 */
#include <algorithm>
#include <atomic>
#include <cmath>

#include "runtime/core/display.h"

namespace rt {

namespace {
std::atomic<std::uint64_t> g_versions{0};

constexpr std::uint32_t kOpaque = 0xFF000000u;

// The integer pixel span [x0, x1) x [y0, y1) of `r`, clipped to a w x h grid; false when empty.
bool clipRect(const Rect& r, int w, int h, int& x0, int& y0, int& x1, int& y1) {
    // NaN or infinite values must go first, since converting them to int is undefined.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
        return false;
    double l = std::max(0.0, std::floor(r.x)), t = std::max(0.0, std::floor(r.y));
    // Both edges are floored, not the width: x 0.5 with width 1 covers [0, 1), while x 1.6 with
    // width 0.3 covers nothing.
    double rr = std::min(double(w), std::floor(r.x + r.width)),
           bb = std::min(double(h), std::floor(r.y + r.height));
    if (rr <= l || bb <= t) return false;
    x0 = int(l), y0 = int(t), x1 = int(rr), y1 = int(bb);
    return true;
}

// Non-premultiplied "over".
std::uint32_t blendOver(std::uint32_t src, std::uint32_t dst) {
    // Half-transparent red 0x80FF0000 over opaque blue 0xFF0000FF gives 0xFF80007F: red 255 *
    // 128/255 = 128, blue 255 * 127/255 = 127.
    double sa = (src >> 24) / 255.0, da = (dst >> 24) / 255.0;
    double oa = sa + da * (1 - sa);
    // Both pixels fully transparent: stopping here avoids a division by zero below.
    if (oa <= 0) return 0;
    auto ch = [&](int shift) {
        double s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        return std::uint32_t(std::lround((s * sa + d * da * (1 - sa)) / oa)) & 0xFF;
    };
    return (std::uint32_t(std::lround(oa * 255)) << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}
}  // namespace

// Negative sizes become 0. pixels_ is sized from width_ and height_, so those must be declared
// ahead of it.
BitmapData::BitmapData(int width, int height, bool transparent, std::uint32_t fill)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      transparent_(transparent),
      pixels_(std::size_t(width_) * std::size_t(height_), transparent ? fill : (fill | kOpaque)) {
    touch();
}

// The counter is atomic and raised before it is read, so calls on different threads get different
// numbers, the first being 1.
void BitmapData::touch() { version_ = ++g_versions; }

std::uint32_t BitmapData::getPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
}

void BitmapData::setPixel32(int x, int y, std::uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = transparent_ ? argb : (argb | kOpaque);
    touch();
}

void BitmapData::fillRect(const Rect& r, std::uint32_t argb) {
    int x0, y0, x1, y1;
    if (!clipRect(r, width_, height_, x0, y0, x1, y1)) return;
    if (!transparent_) argb |= kOpaque;
    for (int y = y0; y < y1; ++y) {
        auto* row = pixels_.data() + std::size_t(y) * std::size_t(width_);
        std::fill(row + x0, row + x1, argb);
    }
    touch();
}

// Cutting the source on its left or top shifts the landing point by the same amount: source x -2
// with width 5 and dest x 10 copies source columns 0 to 2 to columns 12 to 14.
void BitmapData::copyPixels(const BitmapData& src, const Rect& srcRect, Point dest, bool mergeAlpha) {
    if (!std::isfinite(dest.x) || !std::isfinite(dest.y)) return;
    int sx0, sy0, sx1, sy1;
    if (!clipRect(srcRect, src.width_, src.height_, sx0, sy0, sx1, sy1)) return;
    // Where the source rectangle's clipped part lands.
    double dx = std::floor(dest.x) + (sx0 - std::floor(srcRect.x));
    double dy = std::floor(dest.y) + (sy0 - std::floor(srcRect.y));
    int dx0, dy0, dx1, dy1;
    if (!clipRect({dx, dy, double(sx1 - sx0), double(sy1 - sy0)}, width_, height_, dx0, dy0, dx1, dy1))
        return;
    // Converted only after the clip above succeeded, which proves dx and dy lie near the grid and
    // fit an int. With dx -3 and sx0 0, offX is 3, so column 0 reads source column 3.
    int offX = sx0 - int(dx), offY = sy0 - int(dy);  // source = dest + off
    // A copy within one bitmap may overlap: read from a snapshot.
    std::vector<std::uint32_t> copy;
    const std::uint32_t* from = src.pixels_.data();
    if (&src == this) {
        copy = pixels_;
        from = copy.data();
    }
    for (int y = dy0; y < dy1; ++y) {
        const std::uint32_t* srow = from + std::size_t(y + offY) * std::size_t(src.width_);
        std::uint32_t* drow = pixels_.data() + std::size_t(y) * std::size_t(width_);
        for (int x = dx0; x < dx1; ++x) {
            std::uint32_t s = srow[x + offX];
            std::uint32_t v = mergeAlpha ? blendOver(s, drow[x]) : s;
            drow[x] = transparent_ ? v : (v | kOpaque);
        }
    }
    touch();
}

// ---- Bitmap ----

Rect Bitmap::contentBounds() const {
    if (!data_) return {};
    return data_->rect();
}

// A hit needs a pixel with some alpha; fully transparent pixels let the point through.
bool Bitmap::hitTestLocal(Point p) const {
    if (!data_ || !data_->rect().contains(p.x, p.y)) return false;
    return (data_->getPixel32(int(std::floor(p.x)), int(std::floor(p.y))) >> 24) != 0;
}

}  // namespace rt
