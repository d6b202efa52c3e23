/*
 * Turns polygons, strokes and bitmaps into blended pixels on the CPU. Polygons and strokes become
 * directed edges in a PolygonRaster; rasterize() adds up their signed areas per pixel and row,
 * turns the running sums into runs of coverage, and compositeMask() blends a colour through those
 * runs. Edges pile up until clear() is called, so several outlines can be filled together and
 * filling does not consume them. Bitmaps skip the edge stage: each target pixel centre is mapped
 * back into the source and the sample is blended directly. Both routes cut their work to the clip
 * and the surface before they write.
 */
#include "runtime/render/raster.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "runtime/core/display.h"

namespace rt {

namespace {

// Coordinates are held to 2^28 so that later integer arithmetic fits: a box from -2^28 to 2^28 is
// 2^29 wide, and the extra cells added to it still fit an int.
constexpr double kHuge = 1 << 28;

// NaN has to be caught first, because std::clamp would pass it through and converting it to int is
// undefined.
int clampToInt(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -kHuge, kHuge));
}

// The negated test sends NaN to 0 along with zero and negative values. In between the result is
// rounded: 0.5 gives 127.5, which becomes 128.
unsigned toAlpha255(double a) {
    if (!(a > 0)) return 0;
    if (a >= 1) return 255;
    return static_cast<unsigned>(std::lround(a * 255.0));
}

// Source-over blending for colours that are not premultiplied. The channels must be at most 255,
// since they are shifted into place without masking. Opaque sources, opaque destinations and empty
// destinations have cheaper forms; only a partly transparent destination needs the divisions at
// the end.
inline void over(std::uint32_t& d, unsigned r, unsigned g, unsigned b, unsigned sa) {
    if (sa == 0) return;
    if (sa >= 255) {
        d = 0xFF000000u | (r << 16) | (g << 8) | b;
        return;
    }
    const unsigned da = d >> 24;
    if (da == 255) {
        // Two channels per multiply, weights out of 256.
        const std::uint32_t s256 = sa + (sa >> 7), inv = 256 - s256;
        // An alpha of 128 becomes weight 129, leaving 127 for the destination. The weights sum to
        // 256, so each channel reaches at most 255 * 256 + 128 = 65408 and blue cannot carry into
        // red, 16 bits higher.
        const std::uint32_t rb =
            ((((r << 16) | b) * s256 + (d & 0xFF00FFu) * inv + 0x800080u) >> 8) & 0xFF00FFu;
        const std::uint32_t gg = (((g << 8) * s256 + (d & 0xFF00u) * inv + 0x8000u) >> 8) & 0xFF00u;
        d = 0xFF000000u | rb | gg;
        return;
    }
    // An empty destination takes the source as it is, so whatever colour its invisible pixel holds
    // does not tint the result.
    if (da == 0) {
        d = (sa << 24) | (r << 16) | (g << 8) | b;
        return;
    }
    const unsigned dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    // Dividing by the summed weight keeps the result unpremultiplied. With sa = 128 and da = 128,
    // dw is 128 * 127 = 16256, den is 32640 + 16256 = 48896, and the alpha comes out as 192. den
    // cannot be 0 because sa is at least 1 here.
    unsigned dw = da * (255 - sa);  // destination weight, scaled by 255
    unsigned den = sa * 255 + dw;
    unsigned half = den / 2;
    unsigned outR = (r * sa * 255 + dr * dw + half) / den;
    unsigned outG = (g * sa * 255 + dg * dw + half) / den;
    unsigned outB = (b * sa * 255 + db * dw + half) / den;
    unsigned outA = (den + 127) / 255;
    d = (outA << 24) | (outR << 16) | (outG << 8) | outB;
}

}  // namespace

// The surface borrows the bitmap's pixels, whose rows are packed without padding, so the stride is
// the width.
Surface surfaceOf(BitmapData& b) { return {b.data(), b.width(), b.height(), b.width()}; }

// Boxes that do not meet give the zero box, not one with negative sizes, so callers need only test
// empty().
PixelBox PixelBox::intersected(const PixelBox& o) const {
    PixelBox r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom)};
    if (r.empty()) return {};
    return r;
}

// Pixel n is covered when its centre n + 0.5 lies in the half-open span. From x = 1.2 to 3.7 the
// bounds are ceil(0.7) = 1 and ceil(3.2) = 4, so pixels 1 to 3. Rectangles that share an edge
// therefore neither overlap nor leave a gap.
PixelBox PixelBox::covering(const Rect& r) {
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height) ||
        r.isEmpty())
        return {};
    PixelBox b{clampToInt(std::ceil(r.x - 0.5)), clampToInt(std::ceil(r.y - 0.5)),
               clampToInt(std::ceil(r.right() - 0.5)), clampToInt(std::ceil(r.bottom() - 0.5))};
    if (b.empty()) return {};
    return b;
}

// Both alphas are multiplied with rounding: 200 scaled by 128 gives (25600 + 127) / 255 = 100. A
// larger alpha255 is capped, so it cannot strengthen the colour.
void blendPixel(std::uint32_t& dst, std::uint32_t argb, unsigned alpha255) {
    unsigned sa = ((argb >> 24) * std::min(alpha255, 255u) + 127) / 255;
    over(dst, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, sa);
}

// ---- polygons ----

void PolygonRaster::clear() {
    edges_.clear();
    hasBounds_ = false;
}

// An edge with a non-finite end is dropped whole; other ends are clamped. The bounds grow before
// horizontal edges are discarded, so they describe what was added, not just the edges stored.
void PolygonRaster::addEdge(Point a, Point b) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
    a.x = std::clamp(a.x, -kHuge, kHuge), a.y = std::clamp(a.y, -kHuge, kHuge);
    b.x = std::clamp(b.x, -kHuge, kHuge), b.y = std::clamp(b.y, -kHuge, kHuge);
    if (!hasBounds_) minX_ = maxX_ = a.x, minY_ = maxY_ = a.y, hasBounds_ = true;
    minX_ = std::min({minX_, a.x, b.x}), maxX_ = std::max({maxX_, a.x, b.x});
    minY_ = std::min({minY_, a.y, b.y}), maxY_ = std::max({maxY_, a.y, b.y});
    if (a.y == b.y) return;  // a horizontal edge covers no area
    int dir = 1;
    // Stored edges run downwards, which the row walk relies on. `dir` keeps the original
    // direction, so that opposite sides of a shape cancel in the running sum.
    if (a.y > b.y) std::swap(a, b), dir = -1;
    edges_.push_back({a.x, a.y, b.y, (b.x - a.x) / (b.y - a.y), dir});
}

// The modulo joins the last point to the first. Two points give the same edge in both directions,
// whose areas cancel.
void PolygonRaster::addPolygon(const std::vector<Point>& pts) {
    if (pts.size() < 2) return;
    for (std::size_t i = 0; i < pts.size(); ++i) addEdge(pts[i], pts[(i + 1) % pts.size()]);
}

// Right and bottom are exclusive and carry one spare pixel beyond the rounded extent. A shape made
// only of horizontal edges has no stored edge and so an empty box.
PixelBox PolygonRaster::bounds() const {
    if (edges_.empty()) return {};
    return {clampToInt(std::floor(minX_)), clampToInt(std::floor(minY_)), clampToInt(std::ceil(maxX_)) + 1,
            clampToInt(std::ceil(maxY_)) + 1};
}

namespace {

// Adds the signed area an edge covers in each cell of `acc` (rows of `stride` cells, box-relative
// coordinates), so that a running sum along a row gives the winding-weighted coverage.
void accumulateEdge(std::vector<float>& acc, int* rowMin, int* rowMax, int stride, int w, int h, double x0,
                    double y0, double y1, float dir, double dxdy) {
    // `x` is where the edge enters the current row. Each row is summed on its own, so the part
    // above the box can be skipped by moving x down the slope to row 0.
    double x = x0;
    const int rowFirst = std::max(0, int(std::floor(y0)));
    const int rowEnd = std::min(h, int(std::ceil(y1)));
    if (y0 < rowFirst) x += (rowFirst - y0) * dxdy;
    for (int y = rowFirst; y < rowEnd; ++y) {
        const double dy = std::min(double(y + 1), y1) - std::max(double(y), y0);
        const double xnext = x + dxdy * dy;
        const float d = float(dy) * dir;
        // Left of the box the edge is pressed onto cell 0, so that the pixels to its right still
        // receive its winding. Right of the box it lands in cell w, which is not shown.
        const double xa = std::clamp(x, 0.0, double(w)), xb = std::clamp(xnext, 0.0, double(w));
        const double lo = std::min(xa, xb), hi = std::max(xa, xb);
        float* row = acc.data() + std::ptrdiff_t(y) * stride;
        const double loFloor = std::floor(lo);
        const int i0 = int(loFloor);
        const int i1 = int(std::ceil(hi));
        rowMin[y] = std::min(rowMin[y], i0);
        rowMax[y] = std::max(rowMax[y], std::max(i0 + 1, i1));
        if (i1 <= i0 + 1) {
            // Within one cell: split by the mean x.
            const float mid = float(0.5 * (xa + xb) - loFloor);
            // A vertical edge at x = 2.25 crossing the whole row has mid 0.25: cell 2 gets 0.75
            // and cell 3 gets 0.25. The running sum is then 0.75 at pixel 2 and 1 from pixel 3 on.
            row[i0] += d - d * mid;
            row[i0 + 1] += d * mid;
        } else {
            // An edge that crosses several cells shares `d` among them: a corner triangle at each
            // end, equal steps of `inv` in the middle. Going from x = 0 to 2 over a full row, inv
            // is 0.5 and the cells get 0.25, 0.5 and 0.25, for running sums of 0.25, 0.75 and 1.
            // The shares must add up to d, or an error would smear along the rest of the row.
            const float inv = float(1.0 / (hi - lo));
            const float f0 = float(lo - loFloor);
            const float a0 = 0.5f * inv * (1 - f0) * (1 - f0);
            const float f1 = float(hi - i1 + 1);
            const float am = 0.5f * inv * f1 * f1;
            row[i0] += d * a0;
            if (i1 == i0 + 2) {
                row[i0 + 1] += d * (1 - a0 - am);
            } else {
                const float a1 = inv * (1.5f - f0);
                row[i0 + 1] += d * (a1 - a0);
                for (int i = i0 + 2; i < i1 - 1; ++i) row[i] += d * inv;
                const float a2 = a1 + float(i1 - i0 - 3) * inv;
                row[i1 - 1] += d * (1 - a2 - am);
            }
            row[i1] += d * am;
        }
        x = xnext;
    }
}

}  // namespace

// The mask is cleared before the early returns, so a caller sees an empty mask and not the last
// shape's. The edges stay in place.
void PolygonRaster::rasterize(const PixelBox& limit, FillRule rule, CoverageMask& out) {
    out.clear();
    if (edges_.empty()) return;
    const PixelBox box = bounds().intersected(limit);
    if (box.empty()) return;
    // Two cells beyond the width are needed: an edge clamped to x = w writes to cell w and also to
    // cell w + 1.
    const int w = box.right - box.left, h = box.bottom - box.top, stride = w + 2;
    acc_.assign(std::size_t(stride) * std::size_t(h), 0.f);
    rowMin_.assign(std::size_t(h), INT_MAX);
    rowMax_.assign(std::size_t(h), -1);
    for (const Edge& e : edges_) {
        // Only edges above or below the box are skipped. One lying to the left must still be
        // accumulated, because it sets the winding for the whole row.
        if (e.y1 <= box.top || e.y0 >= box.bottom) continue;
        accumulateEdge(acc_, rowMin_.data(), rowMax_.data(), stride, w, h, e.x0 - box.left, e.y0 - box.top,
                       e.y1 - box.top, float(e.dir), e.dxdy);
    }

    // One byte more than the width, because the zero written after the covered span can land at
    // index w.
    scratchRow_.resize(std::size_t(w) + 1);
    std::uint8_t* cov = scratchRow_.data();
    for (int y = 0; y < h; ++y) {
        // -1 marks a row that no edge touched.
        if (rowMax_[std::size_t(y)] < 0) continue;
        // Before the first touched cell the sum is zero, and after the last one it is back to zero.
        const int x0 = rowMin_[std::size_t(y)], x1 = std::min(w, rowMax_[std::size_t(y)] + 1);
        const float* row = acc_.data() + std::ptrdiff_t(y) * stride;
        float sum = 0;
        for (int x = x0; x < x1; ++x) {
            sum += row[x];
            float v = std::fabs(sum);
            // Even-odd coverage rises and falls with a period of 2: a sum of 1.25 folds to 0.75,
            // and 2.25 first drops to 0.25.
            if (rule == FillRule::EvenOdd) {
                while (v > 2) v -= 2;
                if (v > 1) v = 2 - v;
            } else {
                // Overlaps wound the same way add up beyond 1 and are capped, so they merge. Those
                // wound in opposite directions cancel to a hole.
                v = std::min(v, 1.f);
            }
            cov[x] = std::uint8_t(int(v * 255 + 0.5f));
        }
        cov[x1] = 0;
        // Zero pixels are left out, fully covered ones are stored as a length alone, and only the
        // rest keep their bytes. Coverage 0, 128, 255, 255, 64 gives three runs with offsets 0, -1
        // and 1, and cov holds just 128 and 64.
        for (int x = x0; x < x1;) {
            if (cov[x] == 0) {
                ++x;
                continue;
            }
            const int start = x;
            if (cov[x] == 255) {
                while (x < x1 && cov[x] == 255) ++x;
                out.runs.push_back({box.top + y, box.left + start, x - start, -1});
            } else {
                while (x < x1 && cov[x] != 0 && cov[x] != 255) ++x;
                out.runs.push_back({box.top + y, box.left + start, x - start, int(out.cov.size())});
                out.cov.insert(out.cov.end(), cov + start, cov + x);
            }
        }
    }
    if (out.runs.empty()) {
        out.clear();
        return;
    }
    // Runs are added from top to bottom, so the first and last give the vertical bounds. Only the
    // horizontal ones need a search.
    int l = INT_MAX, r = INT_MIN;
    for (const auto& run : out.runs) l = std::min(l, run.x), r = std::max(r, run.x + run.length);
    out.box = {l, out.runs.front().y, r, out.runs.back().y + 1};
}

void compositeMask(const Surface& s, const PixelBox& clip, const CoverageMask& mask, std::uint32_t rgb,
                   double alpha) {
    const unsigned a255 = toAlpha255(alpha);
    if (a255 == 0 || mask.box.empty()) return;
    // After this the rows and columns written lie within the surface, whatever the mask or the
    // clip holds.
    const PixelBox box = mask.box.intersected(clip).intersected({0, 0, s.width, s.height});
    if (box.empty()) return;
    const unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    const std::uint32_t solid = 0xFF000000u | (rgb & 0xFFFFFF);
    for (const CoverageMask::Run& run : mask.runs) {
        if (run.y < box.top || run.y >= box.bottom) continue;
        const int x0 = std::max(run.x, box.left), x1 = std::min(run.x + run.length, box.right);
        if (x1 <= x0) continue;
        std::uint32_t* row = s.pixels + std::ptrdiff_t(run.y) * s.stride;
        // Full coverage at full alpha replaces the pixels outright, and no coverage bytes may be
        // read since there are none for these runs.
        if (run.offset < 0) {
            if (a255 == 255) {
                std::fill(row + x0, row + x1, solid);
            } else {
                for (int x = x0; x < x1; ++x) over(row[x], r, g, b, a255);
            }
            continue;
        }
        // When the clip cuts off a run's left part, its coverage bytes are skipped too: a run at x
        // = 10 cut at 13 starts 3 bytes in.
        const std::uint8_t* cov = mask.cov.data() + run.offset + (x0 - run.x);
        for (int x = x0; x < x1; ++x) over(row[x], r, g, b, (a255 * cov[x - x0] + 127) / 255);
    }
}

// The mask goes through scratch_, so its storage is reused from fill to fill. Call clear() before
// collecting a new shape, or the old edges are filled again with it.
void PolygonRaster::fill(const Surface& s, const PixelBox& clip, std::uint32_t rgb, double alpha,
                         FillRule rule) {
    if (toAlpha255(alpha) == 0) return;
    rasterize(clip.intersected({0, 0, s.width, s.height}), rule, scratch_);
    compositeMask(s, clip, scratch_, rgb, alpha);
}

namespace {

// The shoelace sum. The points (0,0), (1,0), (1,1), (0,1) give +1, which with y pointing down is
// clockwise on screen.
double signedArea(const std::vector<Point>& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point &u = p[i], &v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

// Quads of addStroke wind negatively; rings are oriented to match so overlaps add up.
void orient(std::vector<Point>& p, bool negative) {
    if ((signedArea(p) < 0) != negative) std::reverse(p.begin(), p.end());
}

// The outline of a closed path as the ring between its two mitred offsets; false when the offsets
// would fold (sharp corners, a stroke wider than the shape), leaving the quads to do it.
bool addRing(PolygonRaster& r, const std::vector<Point>& pts, double h) {
    // Needs at least three points with no two neighbours equal, the last and first included, since
    // each direction is divided by its length. addStroke sees to both. The edges are added only
    // after all tests pass, so a false return leaves the raster untouched.
    const std::size_t n = pts.size();
    std::vector<Point> dir(n), outer(n), inner(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Point &p = pts[i], &q = pts[(i + 1) % n];
        const double len = std::hypot(q.x - p.x, q.y - p.y);
        dir[i] = {(q.x - p.x) / len, (q.y - p.y) / len};
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Point d0 = dir[(i + n - 1) % n], d1 = dir[i];
        const Point n0{-d0.y, d0.x}, n1{-d1.y, d1.x};
        // `c` is 1 plus the cosine of the turn, and the miter is h * sqrt(2 / c) long. A right
        // angle has c = 1 and a miter of 1.41 h; at 0.125 it reaches 4 h. A path doubling back has
        // c near 0, so this test also guards the division.
        const double c = 1 + n0.x * n1.x + n0.y * n1.y;
        if (c < 0.125) return false;  // miter longer than 4 half-widths
        const Point m{(n0.x + n1.x) * h / c, (n0.y + n1.y) * h / c};
        outer[i] = {pts[i].x + m.x, pts[i].y + m.y};
        inner[i] = {pts[i].x - m.x, pts[i].y - m.y};
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        // Each offset edge must still point the way its path edge does. In a 10 by 10 square
        // stroked 20 wide, the inner offset shrinks to a point, the product is 0 and the ring is
        // refused.
        if ((outer[j].x - outer[i].x) * dir[i].x + (outer[j].y - outer[i].y) * dir[i].y <= 0) return false;
        if ((inner[j].x - inner[i].x) * dir[i].x + (inner[j].y - inner[i].y) * dir[i].y <= 0) return false;
    }
    // Which offset lies outside depends on the way the path was drawn, so the areas decide.
    if (std::fabs(signedArea(outer)) < std::fabs(signedArea(inner))) std::swap(outer, inner);
    // Opposite windings make the hole sum to -1 + 1 = 0, which the non-zero rule leaves empty,
    // while the band between keeps -1.
    orient(outer, true);
    orient(inner, false);
    r.addPolygon(outer);
    r.addPolygon(inner);
    return true;
}

}  // namespace

// A non-finite point rejects the whole stroke before anything is added. Repeated points are
// dropped because they have no direction, including a last point that repeats the first of a
// closed path.
void addStroke(PolygonRaster& r, const std::vector<Point>& path, bool closed, double thickness) {
    if (path.empty() || !(thickness > 0) || !std::isfinite(thickness)) return;
    const double h = thickness / 2;
    std::vector<Point> pts;
    pts.reserve(path.size());
    for (const Point& p : path) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        if (pts.empty() || std::hypot(p.x - pts.back().x, p.y - pts.back().y) > 1e-9) pts.push_back(p);
    }
    if (closed && pts.size() > 1 && std::hypot(pts.back().x - pts[0].x, pts.back().y - pts[0].y) <= 1e-9)
        pts.pop_back();
    if (closed && pts.size() >= 3 && addRing(r, pts, h)) return;

    // Each quad reaches h past both ends, which forms the square cap and fills the outer corner
    // where two segments meet. From (0,0) to (10,0) with thickness 2, it spans x from -1 to 11 and
    // y from -1 to 1.
    auto segment = [&](Point p, Point q) {
        double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
        if (!(len > 1e-9)) return;
        dx = dx / len * h, dy = dy / len * h;
        double nx = -dy, ny = dx;
        r.addPolygon({{p.x - dx + nx, p.y - dy + ny},
                      {q.x + dx + nx, q.y + dy + ny},
                      {q.x + dx - nx, q.y + dy - ny},
                      {p.x - dx - nx, p.y - dy - ny}});
    };
    // A path reduced to a single point has no segment and adds nothing.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) segment(pts[i], pts[i + 1]);
    // With only two points the closing segment would retrace the first.
    if (closed && pts.size() > 2) segment(pts.back(), pts.front());
}

// ---- bitmaps ----

namespace {

// The range of x (pixel indices) whose centre maps to 0 <= c0 + k * (x + 0.5) < limit.
bool solveRange(double c0, double k, double limit, double& lo, double& hi) {
    // When the coordinate does not change along the row, the row is wholly in or wholly out. 1 and
    // 0 mark an empty range.
    if (std::fabs(k) < 1e-12) {
        if (c0 >= 0 && c0 < limit) return true;
        lo = 1, hi = 0;
        return false;
    }
    // With c0 = 0, k = 0.5 and limit 4, x + 0.5 must lie between 0 and 8. lo and hi are only ever
    // narrowed, so calling this for both source axes yields the overlap.
    double t0 = (0 - c0) / k, t1 = (limit - c0) / k;
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0), hi = std::min(hi, t1);
    return lo < hi;
}

// In an opaque bitmap the alpha byte is disregarded and read as 255, so its content cannot make a
// pixel transparent.
inline std::uint32_t srcPixel(const std::uint32_t* px, bool opaque, int i) {
    return opaque ? (px[i] | 0xFF000000u) : px[i];
}

}  // namespace

void drawBitmapData(const Surface& s, const PixelBox& clip, const BitmapData& src, const Matrix& m,
                    double alpha, bool smooth) {
    const int sw = src.width(), sh = src.height();
    unsigned a255 = toAlpha255(alpha);
    if (sw <= 0 || sh <= 0 || a255 == 0) return;
    // A matrix with almost no area has no usable inverse, and the sampling below depends on one.
    double det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12 || !std::isfinite(m.tx) || !std::isfinite(m.ty)) return;
    PixelBox box = PixelBox::covering(m.mapRect({0, 0, double(sw), double(sh)}))
                       .intersected(clip)
                       .intersected({0, 0, s.width, s.height});
    if (box.empty()) return;
    const std::uint32_t* px = src.data();
    const bool opaque = !src.transparent();

    // Unscaled integer placement: copy rows.
    if (m.a == 1 && m.d == 1 && m.b == 0 && m.c == 0 && m.tx == std::floor(m.tx) &&
        m.ty == std::floor(m.ty)) {
        const int ox = int(m.tx), oy = int(m.ty);
        for (int py = box.top; py < box.bottom; ++py) {
            // The box lies within the placed picture, so the source index stays in range. With the
            // picture at x = -3 and the box starting at 0, reading begins at column 3.
            const std::uint32_t* in = px + std::ptrdiff_t(py - oy) * sw + (box.left - ox);
            std::uint32_t* out = s.pixels + std::ptrdiff_t(py) * s.stride + box.left;
            const int n = box.right - box.left;
            if (opaque && a255 == 255) {
                for (int i = 0; i < n; ++i) out[i] = in[i] | 0xFF000000u;
            } else {
                for (int i = 0; i < n; ++i) blendPixel(out[i], srcPixel(in, opaque, i), a255);
            }
        }
        return;
    }

    const Matrix inv = m.inverted();

    // Upright and unrotated, nearest: a table of source columns serves every row.
    if (!smooth && inv.b == 0 && inv.c == 0) {
        // At double size inv.a is 0.5, so pixel 3 samples at 1.75 and takes column 1. The clamps
        // catch rounding that would step just outside the first or last column.
        std::vector<int> cols(std::size_t(box.right - box.left));
        for (int x = box.left; x < box.right; ++x)
            cols[std::size_t(x - box.left)] =
                std::clamp(int(std::floor(inv.a * (x + 0.5) + inv.tx)), 0, sw - 1);
        for (int py = box.top; py < box.bottom; ++py) {
            const int iy = std::clamp(int(std::floor(inv.d * (py + 0.5) + inv.ty)), 0, sh - 1);
            const std::uint32_t* in = px + std::ptrdiff_t(iy) * sw;
            std::uint32_t* out = s.pixels + std::ptrdiff_t(py) * s.stride + box.left;
            const int n = box.right - box.left;
            if (opaque && a255 == 255) {
                for (int i = 0; i < n; ++i) out[i] = in[cols[std::size_t(i)]] | 0xFF000000u;
            } else {
                for (int i = 0; i < n; ++i)
                    blendPixel(out[i], srcPixel(in, opaque, cols[std::size_t(i)]), a255);
            }
        }
        return;
    }

    for (int py = box.top; py < box.bottom; ++py) {
        const double cy = py + 0.5;
        // The source position moves linearly along a row, by inv.a and inv.b per pixel, so the
        // row's start is worked out once.
        const double u0 = inv.c * cy + inv.tx, v0 = inv.d * cy + inv.ty;  // at x + 0.5 == 0
        // The pixels of this row whose centres land inside the source.
        double tlo = box.left + 0.5 - 1e-9, thi = box.right + 0.5;
        // Only pixels inside the source on both axes remain. Those outside are left untouched, not
        // painted with border colour.
        if (!solveRange(u0, inv.a, sw, tlo, thi) || !solveRange(v0, inv.b, sh, tlo, thi)) continue;
        const int xa = std::max(box.left, clampToInt(std::ceil(tlo - 0.5)));
        const int xb = std::min(box.right, clampToInt(std::ceil(thi - 0.5)));
        std::uint32_t* out = s.pixels + std::ptrdiff_t(py) * s.stride;
        for (int x = xa; x < xb; ++x) {
            const double u = u0 + inv.a * (x + 0.5), v = v0 + inv.b * (x + 0.5);
            if (!smooth) {
                const int ix = std::clamp(int(std::floor(u)), 0, sw - 1);
                const int iy = std::clamp(int(std::floor(v)), 0, sh - 1);
                blendPixel(out[x], srcPixel(px, opaque, iy * sw + ix), a255);
                continue;
            }
            // Source pixels have their centres at half coordinates, hence the shift. At u = 2.0,
            // su is 1.5, so columns 1 and 2 mix with wx = 128. Beyond the border the clamps repeat
            // the edge pixel.
            const double su = u - 0.5, sv = v - 0.5;
            const double fu = std::floor(su), fv = std::floor(sv);
            const unsigned wx = unsigned((su - fu) * 256), wy = unsigned((sv - fv) * 256);
            const int x0 = std::clamp(int(fu), 0, sw - 1), x1 = std::clamp(int(fu) + 1, 0, sw - 1);
            const int y0 = std::clamp(int(fv), 0, sh - 1), y1 = std::clamp(int(fv) + 1, 0, sh - 1);
            const std::uint32_t p[4] = {
                srcPixel(px, opaque, y0 * sw + x0), srcPixel(px, opaque, y0 * sw + x1),
                srcPixel(px, opaque, y1 * sw + x0), srcPixel(px, opaque, y1 * sw + x1)};
            // The four weights add up to 256 * 256 = 65536, so shifting by 16 gives the mean and a
            // start of 32768 rounds it.
            const std::uint32_t wt[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
            if (((p[0] & p[1] & p[2] & p[3]) >> 24) == 0xFF) {
                // All opaque: a plain weighted mean.
                std::uint32_t sr = 32768, sg = 32768, sb = 32768;
                for (int i = 0; i < 4; ++i)
                    sr += wt[i] * ((p[i] >> 16) & 0xFF), sg += wt[i] * ((p[i] >> 8) & 0xFF),
                        sb += wt[i] * (p[i] & 0xFF);
                blendPixel(out[x], 0xFF000000u | ((sr >> 16) << 16) | ((sg >> 16) << 8) | (sb >> 16), a255);
                continue;
            }
            // Interpolate premultiplied so transparent neighbours add no colour.
            std::uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
            for (int i = 0; i < 4; ++i) {
                const std::uint64_t wa = std::uint64_t(wt[i]) * (p[i] >> 24);
                sa += wa;
                sr += wa * ((p[i] >> 16) & 0xFF), sg += wa * ((p[i] >> 8) & 0xFF), sb += wa * (p[i] & 0xFF);
            }
            // With four transparent neighbours there is nothing to draw, and the divisions by sa
            // below would fail.
            if (sa == 0) continue;
            // Two opaque red and two clear pixels of equal weight give sa = 8355840, an alpha of
            // 128, and a red of 255 once divided by sa: half transparent, but not darkened.
            const unsigned outA = std::min(unsigned((sa + 32768) >> 16), 255u);
            const std::uint32_t c = (std::uint32_t(outA) << 24) | (std::uint32_t((sr + sa / 2) / sa) << 16) |
                                    (std::uint32_t((sg + sa / 2) / sa) << 8) |
                                    std::uint32_t((sb + sa / 2) / sa);
            blendPixel(out[x], c, a255);
        }
    }
}

}  // namespace rt
