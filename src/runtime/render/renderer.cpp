#include "runtime/render/renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rt {

namespace {

// Cairo keeps coordinates in 24.8 fixed point: geometry reaching past this many pixels is cut to
// the clip box (plus a margin) before it is handed over.
constexpr double kSafeCoord = 1 << 20;
constexpr std::uint64_t kKeepRenders = 30;  // renders an unused bitmap surface stays cached
constexpr std::size_t kMaxCachedBytes = std::size_t(64) << 20;

int clampToInt(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -double(1 << 28), double(1 << 28)));
}

// Integer pixel box [left, right) x [top, bottom).
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    PixelBox intersected(const PixelBox& o) const {
        PixelBox r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                   std::min(bottom, o.bottom)};
        return r.empty() ? PixelBox{} : r;
    }
    // The pixels whose centres fall inside `r`.
    static PixelBox covering(const Rect& r) {
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
            !std::isfinite(r.height) || r.isEmpty())
            return {};
        PixelBox b{clampToInt(std::ceil(r.x - 0.5)), clampToInt(std::ceil(r.y - 0.5)),
                   clampToInt(std::ceil(r.right() - 0.5)), clampToInt(std::ceil(r.bottom() - 0.5))};
        return b.empty() ? PixelBox{} : b;
    }
};

bool finiteMatrix(const Matrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

// Cairo refuses (and stops drawing after) a matrix it cannot invert.
bool invertible(const Matrix& m) {
    const double det = m.a * m.d - m.b * m.c;
    return finiteMatrix(m) && std::isfinite(det) && std::fabs(det) > 1e-12;
}

cairo_matrix_t toCairo(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

void setRgba(cairo_t* cr, std::uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          alpha);
}

// The part of a closed polygon inside a box (Sutherland-Hodgman).
std::vector<Point> clipPolygon(std::vector<Point> pts, double l, double t, double r, double b) {
    auto pass = [&](auto inside, auto cross) {
        std::vector<Point> out;
        out.reserve(pts.size() + 4);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Point& p = pts[i];
            const Point& q = pts[(i + 1) % pts.size()];
            const bool pi = inside(p), qi = inside(q);
            if (pi) out.push_back(p);
            if (pi != qi) out.push_back(cross(p, q));
        }
        pts.swap(out);
    };
    auto atX = [](Point p, Point q, double x) {
        const double k = (x - p.x) / (q.x - p.x);
        return Point{x, p.y + (q.y - p.y) * k};
    };
    auto atY = [](Point p, Point q, double y) {
        const double k = (y - p.y) / (q.y - p.y);
        return Point{p.x + (q.x - p.x) * k, y};
    };
    pass([&](Point p) { return p.x >= l; }, [&](Point p, Point q) { return atX(p, q, l); });
    pass([&](Point p) { return p.x <= r; }, [&](Point p, Point q) { return atX(p, q, r); });
    pass([&](Point p) { return p.y >= t; }, [&](Point p, Point q) { return atY(p, q, t); });
    pass([&](Point p) { return p.y <= b; }, [&](Point p, Point q) { return atY(p, q, b); });
    return pts;
}

// Mixes values into a 64-bit digest.
struct Digest {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    void add(std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
    }
    void add(double v) {
        std::uint64_t bits;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    void add(const void* p) { add(std::uint64_t(reinterpret_cast<std::uintptr_t>(p))); }
    void add(const Matrix& m) {
        for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) add(v);
    }
};

void collectMasks(const DisplayObject& o, std::unordered_set<const DisplayObject*>& masks) {
    if (o.mask()) masks.insert(o.mask().get());
    if (!o.isContainer()) return;
    for (const auto& c : static_cast<const DisplayObjectContainer&>(o).children())
        if (c) collectMasks(*c, masks);
}

void digestTree(const DisplayObject& o, bool isRoot, const std::unordered_set<const DisplayObject*>& masks,
                Digest& d) {
    if (!isRoot) {
        if (!o.visible() || masks.count(&o)) return;
        d.add(o.matrix());
        d.add(o.alpha());
    }
    d.add(&o);
    d.add(std::uint64_t(o.kind()));
    if (o.mask()) {
        d.add(o.mask().get());
        d.add(o.mask()->getBounds(&o).x), d.add(o.mask()->getBounds(&o).y);
        d.add(o.mask()->getBounds(&o).width), d.add(o.mask()->getBounds(&o).height);
    }
    switch (o.kind()) {
        case DisplayKind::Stage: {
            const auto& s = static_cast<const Stage&>(o);
            d.add(std::uint64_t(s.color()));
            d.add(s.deviceTransform());
            d.add(std::uint64_t(s.fullScreenWidth()) << 32 | std::uint64_t(s.fullScreenHeight()));
            break;
        }
        case DisplayKind::Shape:
            d.add(&static_cast<const Shape&>(o).graphics());
            d.add(static_cast<const Shape&>(o).graphics().version());
            break;
        case DisplayKind::Bitmap: {
            const auto& b = static_cast<const Bitmap&>(o);
            d.add(b.bitmapData().get());
            d.add(b.bitmapData() ? b.bitmapData()->version() : 0);
            d.add(std::uint64_t(b.smoothing()));
            break;
        }
        case DisplayKind::Text: {
            const auto& t = static_cast<const TextField&>(o);
            d.add(std::uint64_t(std::hash<std::string>{}(t.text())));
            d.add(t.fontSize()), d.add(t.boxWidth()), d.add(t.boxHeight());
            d.add(std::uint64_t(t.textColor()) << 8 | std::uint64_t(t.align()) << 1 |
                  std::uint64_t(t.wordWrap()));
            break;
        }
        default:
            if (const auto* s = dynamic_cast<const Sprite*>(&o)) d.add(s->graphics().version());
            break;
    }
    if (!o.isContainer()) return;
    const auto& kids = static_cast<const DisplayObjectContainer&>(o).children();
    d.add(std::uint64_t(kids.size()));
    for (const auto& c : kids)
        if (c) digestTree(*c, false, masks, d);
}

}  // namespace

// ---- Renderer --------------------------------------------------------------------------------

struct Renderer::Impl {
    // A bitmap as a cairo surface: opaque pixels are wrapped as they are, transparent ones are
    // copied premultiplied (cairo's layout) and kept while their version stays the same.
    struct Source {
        std::weak_ptr<const BitmapData> owner;
        std::uint64_t version = 0;
        cairo_surface_t* surface = nullptr;
        std::vector<std::uint32_t> premultiplied;
        std::uint64_t lastUse = 0;
        ~Source() {
            if (surface) cairo_surface_destroy(surface);
        }
        Source() = default;
        Source(const Source&) = delete;
        Source& operator=(const Source&) = delete;
    };

    cairo_t* cr = nullptr;
    PixelBox targetBox;
    bool smoothing = false;
    std::unordered_set<const DisplayObject*> masks;
    std::unordered_map<const BitmapData*, std::unique_ptr<Source>> sources;
    std::uint64_t tick = 0;
    std::vector<std::uint32_t> scratch;  // a transparent target, premultiplied while drawn
    std::vector<Point> points;
    TextRasterizer* text = nullptr;

    cairo_surface_t* sourceOf(const std::shared_ptr<const BitmapData>& data);
    void evict();
    void draw(const DisplayObject& o, const Matrix& m, double alpha, const PixelBox& clip, bool isRoot);
    void drawGraphics(const Graphics& g, const Matrix& m, double alpha, const PixelBox& clip);
    void drawBitmap(const std::shared_ptr<const BitmapData>& data, const Matrix& m, double alpha, bool smooth,
                    const PixelBox& clip);
    void drawText(const TextField& t, const Matrix& m, double alpha, const PixelBox& clip);
    void fillBox(const PixelBox& box, std::uint32_t rgb);
    void clipTo(const PixelBox& box);
};

cairo_surface_t* Renderer::Impl::sourceOf(const std::shared_ptr<const BitmapData>& data) {
    auto& slot = sources[data.get()];
    const bool same = slot && !slot->owner.owner_before(std::weak_ptr<const BitmapData>(data)) &&
                      !std::weak_ptr<const BitmapData>(data).owner_before(slot->owner);
    if (!same) slot = std::make_unique<Source>();
    Source& s = *slot;
    s.lastUse = tick;
    if (same && s.surface && s.version == data->version()) return s.surface;
    const int w = data->width(), h = data->height();
    if (!data->transparent()) {
        if (!s.surface) {
            s.surface = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(data->data())),
                CAIRO_FORMAT_RGB24, w, h, w * 4);
        } else {
            cairo_surface_mark_dirty(s.surface);
        }
    } else {
        s.premultiplied.resize(std::size_t(w) * std::size_t(h));
        const std::uint32_t* in = data->data();
        for (std::size_t i = 0; i < s.premultiplied.size(); ++i) {
            const std::uint32_t p = in[i], a = p >> 24;
            if (a == 255) {
                s.premultiplied[i] = p;
            } else if (a == 0) {
                s.premultiplied[i] = 0;
            } else {
                auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
                s.premultiplied[i] =
                    a << 24 | mul((p >> 16) & 0xFF) << 16 | mul((p >> 8) & 0xFF) << 8 | mul(p & 0xFF);
            }
        }
        if (!s.surface)
            s.surface = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(s.premultiplied.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
        else
            cairo_surface_mark_dirty(s.surface);
    }
    s.owner = data;
    s.version = data->version();
    return s.surface;
}

void Renderer::Impl::evict() {
    std::size_t bytes = 0;
    for (auto it = sources.begin(); it != sources.end();) {
        if (it->second->owner.expired() || it->second->lastUse + kKeepRenders < tick) {
            it = sources.erase(it);
            continue;
        }
        bytes += it->second->premultiplied.size() * 4;
        ++it;
    }
    if (bytes > kMaxCachedBytes) sources.clear();
}

void Renderer::Impl::fillBox(const PixelBox& box, std::uint32_t rgb) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setRgba(cr, rgb, 1);
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Renderer::Impl::clipTo(const PixelBox& box) {
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_clip(cr);
}

void Renderer::Impl::draw(const DisplayObject& o, const Matrix& parent, double alpha, const PixelBox& clipIn,
                          bool isRoot) {
    Matrix m = parent;
    if (!isRoot) {
        if (!o.visible() || masks.count(&o)) return;
        alpha *= o.alpha();
        m = o.matrix().then(parent);
    }
    if (!(alpha > 0)) return;
    PixelBox clip = clipIn;
    bool clipped = false;
    if (o.mask()) {
        clip = clip.intersected(PixelBox::covering(m.mapRect(o.mask()->getBounds(&o))));
        if (clip.empty()) return;
        cairo_save(cr);
        clipTo(clip);
        clipped = true;
    }

    switch (o.kind()) {
        case DisplayKind::Stage:
            fillBox(clip, static_cast<const Stage&>(o).color() & 0xFFFFFF);
            break;
        case DisplayKind::Shape:
            drawGraphics(static_cast<const Shape&>(o).graphics(), m, alpha, clip);
            break;
        case DisplayKind::Bitmap: {
            const auto& b = static_cast<const Bitmap&>(o);
            if (b.bitmapData()) drawBitmap(b.bitmapData(), m, alpha, b.smoothing() || smoothing, clip);
            break;
        }
        case DisplayKind::Text:
            drawText(static_cast<const TextField&>(o), m, alpha, clip);
            break;
        default:
            if (const auto* s = dynamic_cast<const Sprite*>(&o)) drawGraphics(s->graphics(), m, alpha, clip);
            break;
    }

    if (o.isContainer())
        for (const auto& c : static_cast<const DisplayObjectContainer&>(o).children())
            if (c) draw(*c, m, alpha, clip, false);
    if (clipped) cairo_restore(cr);
}

void Renderer::Impl::drawGraphics(const Graphics& g, const Matrix& m, double alpha, const PixelBox& clip) {
    if (g.empty() || !finiteMatrix(m)) return;
    const double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    cairo_identity_matrix(cr);
    for (const Graphics::Fill& f : g.fills()) {
        const bool fill = f.filled && f.alpha > 0 && (f.gradient ? !f.gradient->stops.empty() : true);
        const bool line = f.lineThickness > 0 && f.lineAlpha > 0;
        if ((!fill && !line) || f.paths.empty()) continue;
        // Stroke width in target pixels, at least one.
        const double width = std::max(1.0, f.lineThickness * scale);

        // Target-space bounds: nothing to do outside the clip; huge geometry is cut to it.
        double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
        for (const auto& path : f.paths)
            for (const Point& p : path) {
                const Point q = m.apply(p);
                l = std::min(l, q.x), t = std::min(t, q.y), r = std::max(r, q.x), b = std::max(b, q.y);
            }
        const double pad = line ? width : 0;
        if (!(r + pad >= clip.left && l - pad <= clip.right && b + pad >= clip.top && t - pad <= clip.bottom))
            continue;
        const bool huge = l < -kSafeCoord || t < -kSafeCoord || r > kSafeCoord || b > kSafeCoord;

        cairo_new_path(cr);
        for (std::size_t i = 0; i < f.paths.size(); ++i) {
            const auto& path = f.paths[i];
            if (path.empty()) continue;
            const bool curved = !huge && i < f.curves.size() && !f.curves[i].empty();
            if (curved) {
                Point cur = m.apply(path.front());
                cairo_move_to(cr, cur.x, cur.y);
                for (const PathSegment& s : f.curves[i]) {
                    const Point to = m.apply(s.to);
                    if (s.kind == PathSegment::Kind::Line) {
                        cairo_line_to(cr, to.x, to.y);
                    } else if (s.kind == PathSegment::Kind::Quad) {
                        const Point c = m.apply(s.c1);
                        cairo_curve_to(cr, cur.x + 2.0 / 3 * (c.x - cur.x), cur.y + 2.0 / 3 * (c.y - cur.y),
                                       to.x + 2.0 / 3 * (c.x - to.x), to.y + 2.0 / 3 * (c.y - to.y), to.x,
                                       to.y);
                    } else {
                        const Point c1 = m.apply(s.c1), c2 = m.apply(s.c2);
                        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, to.x, to.y);
                    }
                    cur = to;
                }
            } else {
                points.clear();
                for (const Point& p : path) points.push_back(m.apply(p));
                if (huge)
                    points = clipPolygon(std::move(points), clip.left - 2 * pad - 8, clip.top - 2 * pad - 8,
                                         clip.right + 2 * pad + 8, clip.bottom + 2 * pad + 8);
                if (points.empty()) continue;
                cairo_move_to(cr, points[0].x, points[0].y);
                for (std::size_t k = 1; k < points.size(); ++k) cairo_line_to(cr, points[k].x, points[k].y);
            }
            if (f.closed || path.front() == path.back()) cairo_close_path(cr);
        }

        if (fill) {
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_pattern_t* pattern = nullptr;
            if (f.gradient && invertible(m)) {
                const Gradient& gr = *f.gradient;
                pattern = gr.type == Gradient::Type::Linear
                              ? cairo_pattern_create_linear(gr.x0, gr.y0, gr.x1, gr.y1)
                              : cairo_pattern_create_radial(gr.x0, gr.y0, 0, gr.x1, gr.y1, gr.r);
                for (const GradientStop& s : gr.stops)
                    cairo_pattern_add_color_stop_rgba(pattern, s.offset, ((s.color >> 16) & 0xFF) / 255.0,
                                                      ((s.color >> 8) & 0xFF) / 255.0,
                                                      (s.color & 0xFF) / 255.0, s.alpha * f.alpha * alpha);
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
                cairo_matrix_t pm = toCairo(m);
                cairo_matrix_invert(&pm);
                cairo_pattern_set_matrix(pattern, &pm);
                cairo_set_source(cr, pattern);
            } else {
                setRgba(cr, f.color, f.alpha * alpha);
            }
            if (line)
                cairo_fill_preserve(cr);
            else
                cairo_fill(cr);
            if (pattern) cairo_pattern_destroy(pattern);
        }
        if (line) {
            cairo_set_line_width(cr, width);
            if (f.closed) {
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
            } else {
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            }
            setRgba(cr, f.lineColor, f.lineAlpha * alpha);
            cairo_stroke(cr);
        }
        cairo_new_path(cr);
    }
}

void Renderer::Impl::drawBitmap(const std::shared_ptr<const BitmapData>& data, const Matrix& m, double alpha,
                                bool smooth, const PixelBox& clip) {
    const int w = data->width(), h = data->height();
    if (w <= 0 || h <= 0 || !(alpha > 0) || !invertible(m)) return;
    const PixelBox box = PixelBox::covering(m.mapRect({0, 0, double(w), double(h)})).intersected(clip);
    if (box.empty()) return;
    cairo_matrix_t pm = toCairo(m);
    if (cairo_matrix_invert(&pm) != CAIRO_STATUS_SUCCESS) return;
    for (double v : {pm.xx, pm.yx, pm.xy, pm.yy, pm.x0, pm.y0})
        if (!std::isfinite(v) || std::fabs(v) > 1e7) return;  // beyond what pixman's fixed point holds
    cairo_surface_t* surface = sourceOf(data);
    if (!surface) return;

    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_matrix(pattern, &pm);
    // Pixel-exact placements need no filtering, whatever the flag says.
    const bool exact =
        m.a == 1 && m.d == 1 && m.b == 0 && m.c == 0 && m.tx == std::floor(m.tx) && m.ty == std::floor(m.ty);
    cairo_pattern_set_filter(pattern, smooth && !exact ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    // The picture's own outline, cut to the clip box in target space (no huge coordinates).
    std::vector<Point> quad = {m.apply({0, 0}), m.apply({double(w), 0}), m.apply({double(w), double(h)}),
                               m.apply({0, double(h)})};
    const bool upright = m.b == 0 && m.c == 0;
    if (upright) {
        cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    } else {
        quad = clipPolygon(std::move(quad), box.left, box.top, box.right, box.bottom);
        if (quad.empty()) {
            cairo_pattern_destroy(pattern);
            cairo_restore(cr);
            return;
        }
        cairo_move_to(cr, quad[0].x, quad[0].y);
        for (std::size_t i = 1; i < quad.size(); ++i) cairo_line_to(cr, quad[i].x, quad[i].y);
        cairo_close_path(cr);
    }
    if (alpha >= 1) {
        cairo_fill(cr);
    } else {
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

void Renderer::Impl::drawText(const TextField& t, const Matrix& m, double alpha, const PixelBox& clip) {
    const double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    if (!(scale > 0) || !std::isfinite(scale)) return;
    double used = 1;
    auto bitmap = text->rasterize(t, scale, used);
    if (!bitmap) return;
    Matrix bm = Matrix{1 / used, 0, 0, 1 / used, 0, 0}.then(m);
    // Upright at its own size: place on whole pixels and sample nearest, so glyphs stay crisp.
    const bool upright = std::fabs(bm.a - 1) < 1e-6 && std::fabs(bm.d - 1) < 1e-6 && std::fabs(bm.b) < 1e-9 &&
                         std::fabs(bm.c) < 1e-9;
    if (upright) bm = Matrix::translation(std::round(bm.tx), std::round(bm.ty));
    drawBitmap(bitmap, bm, alpha, !upright, clip);
}

Renderer::Renderer(std::string fontPath) : impl_(std::make_unique<Impl>()), text_(std::move(fontPath)) {
    impl_->text = &text_;
}

Renderer::~Renderer() = default;

void Renderer::render(const DisplayObject& root, BitmapData& target, const Matrix& m, const Rect* clip,
                      bool smoothing) {
    const int w = target.width(), h = target.height();
    if (w <= 0 || h <= 0) return;
    PixelBox box{0, 0, w, h};
    if (clip) box = box.intersected(PixelBox::covering(*clip));
    if (box.empty()) return;
    Impl& d = *impl_;

    // An opaque target is already in cairo's layout (alpha 255 everywhere); a transparent one is
    // premultiplied for the drawing and back after it, inside the box.
    unsigned char* pixels = reinterpret_cast<unsigned char*>(target.data());
    const bool transparent = target.transparent();
    if (transparent) {
        d.scratch.assign(target.data(), target.data() + std::size_t(w) * std::size_t(h));
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                std::uint32_t& p = d.scratch[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                const std::uint32_t a = p >> 24;
                if (a == 255) continue;
                auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
                p = a << 24 | mul((p >> 16) & 0xFF) << 16 | mul((p >> 8) & 0xFF) << 8 | mul(p & 0xFF);
            }
        pixels = reinterpret_cast<unsigned char*>(d.scratch.data());
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, w, h, w * 4);
    d.cr = cairo_create(surface);
    cairo_set_antialias(d.cr, CAIRO_ANTIALIAS_FAST);
    d.smoothing = smoothing;
    d.masks.clear();
    collectMasks(root, d.masks);
    ++d.tick;
    cairo_save(d.cr);
    if (box.left != 0 || box.top != 0 || box.right != w || box.bottom != h)
        d.clipTo(box);  // else no clip to test
    d.draw(root, m, 1.0, box, true);
    cairo_restore(d.cr);
    cairo_destroy(d.cr);
    d.cr = nullptr;
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);

    if (transparent) {
        std::uint32_t* out = target.data();
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
                const std::uint32_t p = d.scratch[i], a = p >> 24;
                if (a == 255 || a == 0) {
                    out[i] = a == 0 ? 0 : p;
                    continue;
                }
                auto div = [a](std::uint32_t c) {
                    return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
                };
                out[i] = a << 24 | div((p >> 16) & 0xFF) << 16 | div((p >> 8) & 0xFF) << 8 | div(p & 0xFF);
            }
    }
    target.touch();
    d.evict();
    text_.endFrame();
}

void Renderer::renderStage(const Stage& stage, BitmapData& target, const DisplayObject* overlay) {
    render(stage, target, stage.deviceTransform());
    if (overlay) render(*overlay, target, {});
}

void Renderer::drawInto(BitmapData& dst, const DisplayObject& src, const Matrix& m, const Rect* clip,
                        bool smoothing) {
    render(src, dst, m, clip, smoothing);
}

std::uint64_t frameDigest(const Stage& stage, const DisplayObject* overlay) {
    Digest d;
    std::unordered_set<const DisplayObject*> masks;
    collectMasks(stage, masks);
    digestTree(stage, true, masks, d);
    if (overlay) {
        masks.clear();
        collectMasks(*overlay, masks);
        d.add(std::uint64_t(1));
        digestTree(*overlay, true, masks, d);
    }
    return d.h;
}

Renderer& defaultRenderer() {
    static Renderer r;
    return r;
}

void render(const DisplayObject& root, BitmapData& target, const Matrix& m, const Rect* clip,
            bool smoothing) {
    defaultRenderer().render(root, target, m, clip, smoothing);
}

void drawInto(BitmapData& dst, const DisplayObject& src, const Matrix& m, const Rect* clip, bool smoothing) {
    defaultRenderer().drawInto(dst, src, m, clip, smoothing);
}

}  // namespace rt
