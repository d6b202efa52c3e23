#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/core/display.h"

namespace rt {

namespace {
constexpr int kEllipseSegments = 64;
constexpr int kCornerSegments = 8;

bool finite(std::initializer_list<double> vs) {
    return std::all_of(vs.begin(), vs.end(), [](double v) { return std::isfinite(v); });
}

// Even-odd crossing test of one polygon (half-open edges).
bool crosses(const std::vector<Point>& poly, Point p) {
    bool in = false;
    std::size_t n = poly.size();
    if (n < 3) return false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point &a = poly[i], &b = poly[j];
        if ((a.y > p.y) != (b.y > p.y)) {
            double xCross = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < xCross) in = !in;
        }
    }
    return in;
}
}  // namespace

void Graphics::clear() {
    fills_.clear();
    filling_ = false;
    pathOpen_ = false;
    pen_ = {};
    lineThickness_ = 0;
    lineColor_ = 0;
    lineAlpha_ = 1;
    ++version_;
}

void Graphics::beginFill(std::uint32_t rgb, double alpha) {
    Fill f;
    f.color = rgb & 0xFFFFFF;
    f.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    f.lineThickness = lineThickness_;
    f.lineColor = lineColor_;
    f.lineAlpha = lineAlpha_;
    fills_.push_back(std::move(f));
    filling_ = true;
    pathOpen_ = false;
    ++version_;
}

void Graphics::endFill() {
    filling_ = false;
    pathOpen_ = false;
    ++version_;
}

void Graphics::lineStyle(double thickness, std::uint32_t rgb, double alpha) {
    lineThickness_ = std::isfinite(thickness) ? std::max(0.0, thickness) : 0.0;
    lineColor_ = rgb & 0xFFFFFF;
    lineAlpha_ = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    if (filling_) {
        Fill& f = fills_.back();
        f.lineThickness = lineThickness_;
        f.lineColor = lineColor_;
        f.lineAlpha = lineAlpha_;
    }
    ++version_;
}

Graphics::Fill& Graphics::current() {
    if (!filling_) {
        // Drawing without beginFill: an outline-only entry.
        Fill f;
        f.alpha = 0;
        f.filled = false;
        f.lineThickness = lineThickness_;
        f.lineColor = lineColor_;
        f.lineAlpha = lineAlpha_;
        fills_.push_back(std::move(f));
        filling_ = true;
    }
    ++version_;
    return fills_.back();
}

void Graphics::drawPolygon(const std::vector<Point>& pts) {
    for (auto& p : pts)
        if (!finite({p.x, p.y})) return;
    Fill& f = current();
    f.paths.push_back(pts);
    pathOpen_ = false;
}

void Graphics::drawRect(double x, double y, double w, double h) {
    drawPolygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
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

void Graphics::drawCircle(double x, double y, double r) { drawEllipse(x - r, y - r, 2 * r, 2 * r); }

void Graphics::drawRoundRect(double x, double y, double w, double h, double ellipseW, double ellipseH) {
    if (ellipseH < 0) ellipseH = ellipseW;
    if (!finite({x, y, w, h, ellipseW, ellipseH})) return;
    double rx = std::min(std::abs(ellipseW) / 2, std::abs(w) / 2);
    double ry = std::min(std::abs(ellipseH) / 2, std::abs(h) / 2);
    if (rx <= 0 || ry <= 0) return drawRect(x, y, w, h);
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    // Corner centres clockwise from top-left, each arc a quarter turn.
    const Point centres[4] = {
        {x + rx, y + ry}, {x + w - rx, y + ry}, {x + w - rx, y + h - ry}, {x + rx, y + h - ry}};
    std::vector<Point> pts;
    pts.reserve(4 * (kCornerSegments + 1));
    for (int c = 0; c < 4; ++c) {
        double start = M_PI + c * M_PI / 2;
        for (int i = 0; i <= kCornerSegments; ++i) {
            double t = start + (M_PI / 2) * i / kCornerSegments;
            pts.push_back({centres[c].x + rx * std::cos(t), centres[c].y + ry * std::sin(t)});
        }
    }
    drawPolygon(pts);
}

void Graphics::moveTo(double x, double y) {
    if (!finite({x, y})) return;
    pen_ = {x, y};
    pathOpen_ = false;
}

void Graphics::lineTo(double x, double y) {
    if (!finite({x, y})) return;
    Fill& f = current();
    if (!pathOpen_) {
        f.paths.push_back({pen_});
        pathOpen_ = true;
    }
    f.paths.back().push_back({x, y});
    pen_ = {x, y};
}

Rect Graphics::bounds() const {
    double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
    for (auto& f : fills_) {
        double half = f.lineThickness > 0 ? f.lineThickness / 2 : 0;
        for (auto& path : f.paths)
            for (auto& p : path) {
                l = std::min(l, p.x - half), t = std::min(t, p.y - half);
                r = std::max(r, p.x + half), b = std::max(b, p.y + half);
            }
    }
    if (r < l) return {};
    return {l, t, r - l, b - t};
}

bool Graphics::hitTest(Point local) const {
    for (auto& f : fills_) {
        if (!f.filled) continue;
        bool in = false;
        for (auto& path : f.paths)
            if (crosses(path, local)) in = !in;
        if (in) return true;
    }
    return false;
}

}  // namespace rt
