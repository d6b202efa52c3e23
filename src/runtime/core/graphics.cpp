/*
 * Records vector drawing as a list of fill entries, each holding its paths, curve segments and
 * line style, and answers bounds and hit-test queries from them. Drawing calls go through
 * current(), which returns the open entry or starts an outline-only one. Straight and curved
 * segments continue from the pen, while closed shapes are added as whole polygons and leave the
 * pen alone. Changes to the entries take a new version, and measure() rebuilds its cached results
 * only when that version differs from the one it last measured. Input that is not finite is
 * dropped or replaced, so stored points stay finite.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <span>

#include "runtime/core/display.h"

namespace rt {

namespace {
// Versions are unique across all graphics and text fields, so a new one never repeats an old one's
// version.
std::atomic<std::uint64_t> g_versions{0};
// Pre-increment, so the first version handed out is 1 and 0 is never issued until the counter
// wraps.
std::uint64_t nextVersion() { return ++g_versions; }

constexpr int kEllipseSegments = 64;
constexpr int kCornerSegments = 8;

bool finite(std::initializer_list<double> vs) {
    return std::all_of(vs.begin(), vs.end(), [](double v) { return std::isfinite(v); });
}

// Even-odd crossing test of one polygon (half-open edges).
bool crosses(const Graphics::Path& poly, Point p) {
    // Flips once for each edge crossed to the right of p. In a square from 0 to 10, the point (5,
    // 5) has only the right edge beyond it: one flip, inside.
    bool in = false;
    std::size_t n = poly.size();
    if (n < 3) return false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point &a = poly[i], &b = poly[j];
        // True only when the ends lie on different sides of p.y, so a horizontal edge is skipped
        // and the division below never sees a zero height. An end exactly at p.y counts as not
        // above, so a vertex shared by two edges is not counted twice.
        if ((a.y > p.y) != (b.y > p.y)) {
            double xCross = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < xCross) in = !in;
        }
    }
    return in;
}
}  // namespace

// The qualifier is needed: an unqualified call would find this member and recurse.
std::uint64_t TextField::nextVersion() { return rt::nextVersion(); }

void Graphics::clear() {
    fills_.clear();
    filling_ = false;
    pathOpen_ = false;
    pen_ = {};
    lineThickness_ = 0;
    lineColor_ = 0;
    lineAlpha_ = 1;
    version_ = nextVersion();
}

void Graphics::beginFill(std::uint32_t rgb, double alpha) {
    Fill f;
    f.color = rgb & 0xFFFFFF;
    f.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    // The entry starts with the line style in force; lineStyle() can still change it while the
    // entry is open.
    f.lineThickness = lineThickness_;
    f.lineColor = lineColor_;
    f.lineAlpha = lineAlpha_;
    fills_.push_back(std::move(f));
    filling_ = true;
    pathOpen_ = false;
    version_ = nextVersion();
}

void Graphics::beginGradientFill(Gradient g, double alpha) {
    for (auto& st : g.stops) {
        st.offset = std::isfinite(st.offset) ? std::clamp(st.offset, 0.0, 1.0) : 0.0;
        st.alpha = std::isfinite(st.alpha) ? std::clamp(st.alpha, 0.0, 1.0) : 1.0;
        st.color &= 0xFFFFFF;
    }
    // Offsets are made finite first, as NaN would break the ordering. Stable, so stops sharing an
    // offset keep the order given and a hard colour edge stays the right way round.
    std::stable_sort(g.stops.begin(), g.stops.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.offset < b.offset; });
    // One bad value resets the whole geometry, not just that field.
    if (!finite({g.x0, g.y0, g.x1, g.y1, g.r})) g.x0 = g.y0 = g.x1 = g.y1 = g.r = 0;
    g.r = std::max(0.0, g.r);
    // The lowest stop's colour becomes the entry's plain colour. It is read here because g is
    // moved away on the next line, which relies on beginFill() having just appended the entry.
    beginFill(g.stops.empty() ? 0 : g.stops.front().color, alpha);
    fills_.back().gradient = std::make_shared<const Gradient>(std::move(g));
}

void Graphics::beginStroke(double thickness, std::uint32_t rgb, double alpha) {
    // Closes the open entry first; otherwise lineStyle() would restyle it and current() would
    // return it instead of a new one.
    endFill();
    lineStyle(thickness, rgb, alpha);
    current().closed = false;
}

void Graphics::endFill() {
    filling_ = false;
    pathOpen_ = false;
    version_ = nextVersion();
}

void Graphics::lineStyle(double thickness, std::uint32_t rgb, double alpha) {
    lineThickness_ = std::isfinite(thickness) ? std::max(0.0, thickness) : 0.0;
    lineColor_ = rgb & 0xFFFFFF;
    lineAlpha_ = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    // Restyles the whole open entry, including paths already drawn in it. Finished entries keep
    // their style.
    if (filling_) {
        Fill& f = fills_.back();
        f.lineThickness = lineThickness_;
        f.lineColor = lineColor_;
        f.lineAlpha = lineAlpha_;
    }
    version_ = nextVersion();
}

Graphics::Fill& Graphics::current() {
    if (!filling_) {
        // Drawing without beginFill: an outline-only entry.
        Fill f;
        f.alpha = 0;
        // hitTest() skips entries that are not filled, so an outline alone never catches a point.
        f.filled = false;
        f.lineThickness = lineThickness_;
        f.lineColor = lineColor_;
        f.lineAlpha = lineAlpha_;
        fills_.push_back(std::move(f));
        filling_ = true;
    }
    version_ = nextVersion();
    return fills_.back();
}

void Graphics::drawPolygon(const std::vector<Point>& pts) { addPolygon(pts); }

void Graphics::addPolygon(std::span<const Point> pts) {
    // Checked before current(), so a rejected polygon leaves no empty entry and no version change.
    for (auto& p : pts)
        if (!finite({p.x, p.y})) return;
    Fill& f = current();
    f.paths.emplace_back(pts.begin(), pts.end());
    // A closed shape in an open stroke: back to its start, so its outline has no gap.
    if (!f.closed && !pts.empty() && !(pts.front() == pts.back())) f.paths.back().push_back(pts.front());
    // The next segment starts a new path at the pen rather than extending this polygon.
    pathOpen_ = false;
}

// Corners that are not finite, even through overflow in the sums, are rejected by addPolygon().
void Graphics::drawRect(double x, double y, double w, double h) {
    const Point corners[] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    addPolygon(corners);
}

void Graphics::drawEllipse(double x, double y, double w, double h) {
    if (!finite({x, y, w, h})) return;
    double cx = x + w / 2, cy = y + h / 2, rx = w / 2, ry = h / 2;
    std::vector<Point> pts;
    pts.reserve(kEllipseSegments);
    for (int i = 0; i < kEllipseSegments; ++i) {
        double t = 2 * M_PI * i / kEllipseSegments;
        pts.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    drawPolygon(pts);
}

// Converts centre and radius to a box: (10, 10, 5) becomes (5, 5, 10, 10).
void Graphics::drawCircle(double x, double y, double r) { drawEllipse(x - r, y - r, 2 * r, 2 * r); }

void Graphics::drawRoundRect(double x, double y, double w, double h, double ellipseW, double ellipseH) {
    // A negative ellipseH means "same as ellipseW".
    if (ellipseH < 0) ellipseH = ellipseW;
    if (!finite({x, y, w, h, ellipseW, ellipseH})) return;
    // Limited to half the side so that opposite arcs cannot overlap: w = 10 with ellipseW = 30
    // gives 5, not 15.
    double rx = std::min(std::abs(ellipseW) / 2, std::abs(w) / 2);
    double ry = std::min(std::abs(ellipseH) / 2, std::abs(h) / 2);
    if (rx <= 0 || ry <= 0) return drawRect(x, y, w, h);
    // Moves the origin so the size is positive, as the corner centres assume: x = 20, w = -10
    // becomes x = 10, w = 10.
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    // Corner centres clockwise from top-left, each arc a quarter turn.
    const Point centres[4] = {
        {x + rx, y + ry}, {x + w - rx, y + ry}, {x + w - rx, y + h - ry}, {x + rx, y + h - ry}};
    std::vector<Point> pts;
    pts.reserve(4 * (kCornerSegments + 1));
    for (int c = 0; c < 4; ++c) {
        double start = M_PI + c * M_PI / 2;
        // Both ends of the arc are included, giving 9 points per corner; the straight sides are
        // the joins between arcs.
        for (int i = 0; i <= kCornerSegments; ++i) {
            double t = start + (M_PI / 2) * i / kCornerSegments;
            pts.push_back({centres[c].x + rx * std::cos(t), centres[c].y + ry * std::sin(t)});
        }
    }
    drawPolygon(pts);
}

// Adds no path and takes no new version; the path begins with the next segment.
void Graphics::moveTo(double x, double y) {
    if (!finite({x, y})) return;
    pen_ = {x, y};
    pathOpen_ = false;
}

void Graphics::lineTo(double x, double y) {
    if (!finite({x, y})) return;
    addSegment({PathSegment::Kind::Line, {}, {}, {x, y}});
}

void Graphics::curveTo(double cx, double cy, double x, double y) {
    if (!finite({cx, cy, x, y})) return;
    addSegment({PathSegment::Kind::Quad, {cx, cy}, {}, {x, y}});
}

void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    if (!finite({c1x, c1y, c2x, c2y, x, y})) return;
    addSegment({PathSegment::Kind::Cubic, {c1x, c1y}, {c2x, c2y}, {x, y}});
}

void Graphics::addSegment(const PathSegment& seg) {
    Fill& f = current();
    if (!pathOpen_) {
        f.paths.emplace_back().push_back(pen_);
        pathOpen_ = true;
    }
    auto& poly = f.paths.back();
    const Point from = pen_;
    if (seg.kind == PathSegment::Kind::Line) {
        poly.push_back(seg.to);
        // curves runs parallel to paths but may be shorter. A line is recorded there only once
        // this path has a curve; until then the polyline alone describes it.
        if (f.curves.size() == f.paths.size() && !f.curves.back().empty()) f.curves.back().push_back(seg);
    } else {
        f.curves.resize(f.paths.size());  // the paths before it have none
        auto& segs = f.curves.back();
        if (segs.empty())  // the lines so far, so the segments start at the path's first point
            for (std::size_t i = 1; i < poly.size(); ++i)
                segs.push_back({PathSegment::Kind::Line, {}, {}, poly[i]});
        segs.push_back(seg);
        // A polyline fine enough for hit tests: about one point per 4 units of the control polygon.
        const bool quad = seg.kind == PathSegment::Kind::Quad;
        auto dist = [](Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); };
        const double len = quad ? dist(from, seg.c1) + dist(seg.c1, seg.to)
                                : dist(from, seg.c1) + dist(seg.c1, seg.c2) + dist(seg.c2, seg.to);
        // A control length of 100 gives 25 pieces; 8 is raised to 4 and 1000 is cut to 64.
        const int n = int(std::clamp(len / 4, 4.0, 64.0));
        // Starts at 1 because the start point is already in the polyline; at i = n, u is 0 and the
        // point is the segment's end.
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            Point p;
            if (quad) {
                p = {u * u * from.x + 2 * u * t * seg.c1.x + t * t * seg.to.x,
                     u * u * from.y + 2 * u * t * seg.c1.y + t * t * seg.to.y};
            } else {
                p = {u * u * u * from.x + 3 * u * u * t * seg.c1.x + 3 * u * t * t * seg.c2.x +
                         t * t * t * seg.to.x,
                     u * u * u * from.y + 3 * u * u * t * seg.c1.y + 3 * u * t * t * seg.c2.y +
                         t * t * t * seg.to.y};
            }
            poly.push_back(p);
        }
    }
    pen_ = seg.to;
}

void Graphics::measure() const {
    if (measured_ == version_) return;
    const double inf = std::numeric_limits<double>::infinity();
    double l = inf, t = inf, r = -inf, b = -inf;
    // Entries without points keep this empty rectangle.
    fillBounds_.assign(fills_.size(), Rect{});
    rectilinear_ = true;
    points_ = 0;
    for (std::size_t i = 0; i < fills_.size(); ++i) {
        const Fill& f = fills_[i];
        double fl = inf, ft = inf, fr = -inf, fb = -inf;
        if (!f.closed) rectilinear_ = false;
        for (std::size_t k = 0; k < f.paths.size(); ++k) {
            const auto& path = f.paths[k];
            if (k < f.curves.size() && !f.curves[k].empty()) rectilinear_ = false;
            points_ += path.size();
            for (std::size_t n = 0; n < path.size(); ++n) {
                // Wraps from the last point to the first, so a slanted closing edge also rules out
                // rectilinear.
                const Point &p = path[n], &q = path[(n + 1) % path.size()];
                if (p.x != q.x && p.y != q.y) rectilinear_ = false;
                fl = std::min(fl, p.x), ft = std::min(ft, p.y);
                fr = std::max(fr, p.x), fb = std::max(fb, p.y);
            }
        }
        if (fr < fl) continue;
        fillBounds_[i] = {fl, ft, fr - fl, fb - ft};
        // Half the line lies outside the path. Only the overall bounds include it; the per-entry
        // bounds do not.
        const double half = f.lineThickness > 0 ? f.lineThickness / 2 : 0;
        l = std::min(l, fl - half), t = std::min(t, ft - half);
        r = std::max(r, fr + half), b = std::max(b, fb + half);
    }
    bounds_ = r < l ? Rect{} : Rect{l, t, r - l, b - t};
    measured_ = version_;
}

Rect Graphics::bounds() const {
    measure();
    return bounds_;
}

bool Graphics::rectilinear() const {
    measure();
    return rectilinear_;
}

std::size_t Graphics::pointCount() const {
    measure();
    return points_;
}

const Rect& Graphics::fillBounds(std::size_t i) const {
    measure();
    static const Rect none;
    // An index past the end gets a shared empty rectangle, so the returned reference is still
    // valid.
    return i < fillBounds_.size() ? fillBounds_[i] : none;
}

bool Graphics::hitTest(Point local) const {
    for (auto& f : fills_) {
        if (!f.filled) continue;
        // Parity runs across all paths of one entry, so a point inside both an outer and an inner
        // path flips twice and falls in the hole. Entries are tested separately, so overlapping
        // ones do not cancel out.
        bool in = false;
        for (auto& path : f.paths)
            if (crosses(path, local)) in = !in;
        if (in) return true;
    }
    return false;
}

}  // namespace rt
