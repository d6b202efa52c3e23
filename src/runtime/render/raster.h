#pragma once
// Low-level software rasterisation into 32-bit 0xAARRGGBB pixels (not premultiplied).
// Plain integer and floating-point code on the CPU, so a frame comes out the same in every mode.
#include <cstdint>
#include <vector>

#include "runtime/core/geom.h"

namespace rt {

class BitmapData;

// A view of pixels: `stride` is in pixels.
struct Surface {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
};
Surface surfaceOf(BitmapData& b);

// Integer pixel box [left, right) x [top, bottom).
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    PixelBox intersected(const PixelBox& o) const;
    // The pixels whose centres fall inside `r` (non-finite or huge values are clamped).
    static PixelBox covering(const Rect& r);
};

// Blends `argb` (its own alpha scaled by `alpha255` / 255) over the pixel.
void blendPixel(std::uint32_t& dst, std::uint32_t argb, unsigned alpha255);

enum class FillRule { EvenOdd, NonZero };

// Anti-aliased coverage (0..255) as runs of touched pixels on each row.
struct CoverageMask {
    struct Run {
        int y, x, length;
        int offset;  // into `cov`; -1: fully covered
    };
    PixelBox box;  // bounds of the runs
    std::vector<Run> runs;
    std::vector<std::uint8_t> cov;
    void clear() { box = {}, runs.clear(), cov.clear(); }
    std::size_t bytes() const { return runs.size() * sizeof(Run) + cov.size(); }
};

// Blends rgb at `alpha` (0..1) through the mask, inside `clip`.
void compositeMask(const Surface& s, const PixelBox& clip, const CoverageMask& mask, std::uint32_t rgb,
                   double alpha);

// Anti-aliased polygon fill by exact cell areas: collect the edges of any number of closed polygons (already
// in target pixel space), then fill them together by a rule.
class PolygonRaster {
  public:
    void clear();
    void addPolygon(const std::vector<Point>& pts);  // closed implicitly
    void addEdge(Point a, Point b);
    // Bounds of the edges added (in pixels, covering).
    PixelBox bounds() const;
    bool empty() const { return edges_.empty(); }
    // The coverage of the edges by a rule, inside `limit`.
    void rasterize(const PixelBox& limit, FillRule rule, CoverageMask& out);
    // Fills with rgb colour at `alpha` (0..1) inside `clip`.
    void fill(const Surface& s, const PixelBox& clip, std::uint32_t rgb, double alpha, FillRule rule);

  private:
    struct Edge {
        double x0, y0, y1, dxdy;  // y0 < y1
        int dir;                  // +1 downwards as added, -1 upwards
    };
    std::vector<Edge> edges_;
    bool hasBounds_ = false;
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    // Scratch buffers kept between fills.
    std::vector<float> acc_;
    std::vector<int> rowMin_, rowMax_;
    std::vector<std::uint8_t> scratchRow_;
    CoverageMask scratch_;
};

// Adds the outline of a polyline of `thickness` target pixels, to be filled with FillRule::NonZero
// (outlines added together merge). A closed path becomes the ring between its mitred offsets where
// those stay clean; otherwise every segment is a quad with square ends.
void addStroke(PolygonRaster& r, const std::vector<Point>& pts, bool closed, double thickness);

// Draws `src` through `m` (source pixels -> target pixels) at `alpha` (0..1); `smooth` selects
// bilinear sampling, otherwise nearest.
void drawBitmapData(const Surface& s, const PixelBox& clip, const BitmapData& src, const Matrix& m,
                    double alpha, bool smooth);

}  // namespace rt
