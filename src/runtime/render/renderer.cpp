/*
 * Draws trees of display objects into bitmaps through cairo, and separately works out which part
 * of a frame has changed. Renderer::render() prepares a cairo target, walks the tree with
 * Impl::draw(), where an object's own content comes before its children, and copies the pixels
 * back if they were drawn in a scratch buffer. Change tracking walks the tree in the same order,
 * hashing each drawn item, and FrameTracker compares the list with the previous one. asDrawn()
 * serves both walks, so what counts as visible must stay the same for them. The cairo context and
 * the collected masks in Impl belong to one render at a time, while bitmap surfaces stay cached
 * between renders.
 */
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
// Measured in calls to render(), not in frames: a surface last used at tick 10 survives tick 40
// and goes at 41.
constexpr std::uint64_t kKeepRenders = 30;  // renders an unused bitmap surface stays cached
// Applies to the premultiplied copies only, as wrapped opaque bitmaps own no pixels.
constexpr std::size_t kMaxCachedBytes = std::size_t(64) << 20;

// NaN becomes 0, as it would pass through the clamp and cannot be converted. The limit of 2^28
// leaves room to subtract two edges within an int.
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
        // Left and right round alike, so abutting boxes do not share pixels. From 0.6 to 2.4 the
        // bounds are ceil(0.1) = 1 and ceil(1.9) = 2: only pixel 1, with its centre at 1.5, is
        // inside.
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

// Relies on cairo's field order xx, yx, xy, yy, x0, y0, which puts b before c just as Matrix names
// them.
cairo_matrix_t toCairo(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

// Opacity comes from `alpha` alone; the top byte of `rgb` is ignored.
void setRgba(cairo_t* cr, std::uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          alpha);
}

// The part of a closed polygon inside a box (Sutherland-Hodgman).
std::vector<Point> clipPolygon(std::vector<Point> pts, double l, double t, double r, double b) {
    // Cuts along one side, and the next pass works on what is left. A point inside is kept, and
    // wherever an edge changes sides the crossing is added. An empty polygon passes through as
    // empty.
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
        // Called only when the ends lie on opposite sides of the line, so the divisor is not 0.
        // From x = -4 to 4 with the line at 0, k is 0.5.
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
    // Each value is mixed with all those before it, so the order of the calls matters: the same
    // values added in another order give another digest.
    void add(std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
    }
    void add(double v) {
        std::uint64_t bits;
        static_assert(sizeof bits == sizeof v);
        // The bit pattern is hashed, not the value, so even the smallest change to a coordinate
        // counts, and 0.0 differs from -0.0.
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    // Objects are told apart by address, so a digest has meaning only within the running process.
    void add(const void* p) { add(std::uint64_t(reinterpret_cast<std::uintptr_t>(p))); }
    void add(const Matrix& m) {
        for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) add(v);
    }
};

// The whole tree is searched before the drawing starts, because a mask may come earlier in the
// order than the object that uses it and must not be drawn there.
void collectMasks(const DisplayObject& o, std::unordered_set<const DisplayObject*>& masks) {
    if (o.mask()) masks.insert(o.mask().get());
    if (!o.isContainer()) return;
    for (const auto& c : static_cast<const DisplayObjectContainer&>(o).children())
        if (c) collectMasks(*c, masks);
}

// The object's transform and alpha as drawn under its parent's; false when it draws nothing (the
// root is drawn as it is, in its own coordinates).
bool asDrawn(const DisplayObject& o, bool isRoot, const std::unordered_set<const DisplayObject*>& masks,
             Matrix& m, double& alpha) {
    // For the root, its own matrix, alpha, visibility and use as a mask are passed over. For other
    // objects alpha multiplies down the tree, and the object's matrix applies before its parent's.
    if (!isRoot) {
        if (!o.visible() || masks.count(&o)) return false;
        alpha *= o.alpha();
        m = o.matrix().then(m);
    }
    // Also false for a NaN alpha. Both callers stop at false, so a hidden or fully transparent
    // object takes its children with it.
    return alpha > 0;
}

// What one object puts on the target: its content and where, in target pixels.
struct DrawItem {
    std::uint64_t hash = 0;
    Rect box;
};

void collectItems(const DisplayObject& o, const Matrix& parent, double alpha, bool isRoot, const Rect* clip,
                  const std::unordered_set<const DisplayObject*>& masks, std::vector<DrawItem>& out) {
    // A null `clip` means no mask applies so far. `clipBox` is this call's own copy, so a mask
    // narrows the area for this object and its children but not for its siblings.
    Matrix m = parent;
    if (!asDrawn(o, isRoot, masks, m, alpha)) return;
    Rect clipBox;
    if (clip) clipBox = *clip;
    if (o.mask()) {
        // A mask works by its bounding box, not its shape. Under rotation this is the upright box
        // around the rotated bounds.
        const Rect mb = m.mapRect(o.mask()->getBounds(&o));
        clipBox = clip ? clipBox.intersected(mb) : mb;
        clip = &clipBox;
    }
    Digest d;
    // Placement, alpha and clip are hashed before the content, so a move or fade counts as a
    // change even when the content stays the same.
    d.add(&o);
    d.add(std::uint64_t(o.kind()));
    d.add(m);
    d.add(alpha);
    if (clip) d.add(clip->x), d.add(clip->y), d.add(clip->width), d.add(clip->height);
    bool draws = true;
    double pad = 2;  // anti-aliased edges, rounding
    switch (o.kind()) {
        case DisplayKind::Stage: {
            const auto& s = static_cast<const Stage&>(o);
            d.add(std::uint64_t(s.color()));
            d.add(std::uint64_t(s.fullScreenWidth()) << 32 | std::uint64_t(s.fullScreenHeight()));
            // The stage colour can reach any pixel, so its box runs from -1e9 to 1e9 and
            // FrameTracker cuts it to the target. The item is added here, and `draws` is turned
            // off to avoid a second one.
            out.push_back({d.h, {-1e9, -1e9, 2e9, 2e9}});
            draws = false;
            break;
        }
        case DisplayKind::Shape: {
            const Graphics& g = static_cast<const Shape&>(o).graphics();
            d.add(&g);
            // The version number stands for the paths, which are not hashed themselves. A change
            // that left it alone would go unnoticed.
            d.add(g.version());
            draws = !g.empty();
            break;
        }
        case DisplayKind::Bitmap: {
            const auto& b = static_cast<const Bitmap&>(o);
            d.add(b.bitmapData().get());
            d.add(b.bitmapData() ? b.bitmapData()->version() : 0);
            d.add(std::uint64_t(b.smoothing()));
            // A bitmap without data adds no item. Gaining or losing its data therefore changes the
            // length of the list, and FrameTracker then redraws everything.
            draws = b.bitmapData() != nullptr;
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
            // Sprites and the classes derived from them carry graphics of their own; other
            // containers add only their children's items.
            if (const auto* sp = dynamic_cast<const Sprite*>(&o)) {
                d.add(sp->graphics().version());
                draws = !sp->graphics().empty();
            } else {
                draws = false;
            }
            break;
    }
    if (draws) {
        // Outlines are at least one target pixel wide, whatever the scale.
        if (o.kind() == DisplayKind::Shape || o.kind() == DisplayKind::Sprite ||
            o.kind() == DisplayKind::MovieClip)
            pad += 1;
        // The object's own drawing, without its children.
        const auto* sprite = o.isContainer() ? dynamic_cast<const Sprite*>(&o) : nullptr;
        Rect box = m.mapRect(sprite ? sprite->graphics().bounds() : o.contentBounds());
        box = {box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad};
        // Cut after the padding, since nothing is drawn outside the mask. An item left with an
        // empty box is still added, which keeps the list's positions aligned from frame to frame.
        if (clip) box = box.intersected(*clip);
        out.push_back({d.h, box});
    }
    if (!o.isContainer()) return;
    const auto& kids = static_cast<const DisplayObjectContainer&>(o).children();
    for (const auto& c : kids)
        if (c) collectItems(*c, m, alpha, false, clip, masks, out);
}

// The overlay is a second root in target coordinates, with masks collected from its own tree. The
// marker before it has an empty box and so adds no area to redraw, but it makes the list longer
// when an overlay appears.
void collectFrame(const Stage& stage, const DisplayObject* overlay, std::vector<DrawItem>& out) {
    out.clear();
    std::unordered_set<const DisplayObject*> masks;
    collectMasks(stage, masks);
    collectItems(stage, stage.deviceTransform(), 1, true, nullptr, masks, out);
    if (overlay) {
        masks.clear();
        collectMasks(*overlay, masks);
        out.push_back({0x0F0F0F0F, {}});  // where the overlay starts
        collectItems(*overlay, {}, 1, true, nullptr, masks, out);
    }
}

}  // namespace

// ---- Renderer --------------------------------------------------------------------------------

struct Renderer::Impl {
    // A bitmap as a cairo surface: opaque pixels are wrapped as they are, transparent ones are
    // copied premultiplied (cairo's layout) and kept while their version stays the same.
    struct Source {
        // Held weakly, so the cache does not keep a bitmap alive and can tell when it is gone.
        std::weak_ptr<const BitmapData> owner;
        std::uint64_t version = 0;
        cairo_surface_t* surface = nullptr;
        // The surface reads this memory directly, so the vector must not be reallocated while the
        // surface exists. The destructor's body runs before the members are destroyed, so the
        // surface goes first.
        std::vector<std::uint32_t> premultiplied;
        std::uint64_t lastUse = 0;
        ~Source() {
            if (surface) cairo_surface_destroy(surface);
        }
        Source() = default;
        // A copy would destroy the same surface twice.
        Source(const Source&) = delete;
        Source& operator=(const Source&) = delete;
    };

    // Set only while render() runs; the drawing methods below need it.
    cairo_t* cr = nullptr;
    PixelBox targetBox;
    // Smooths each bitmap drawn, even one whose own flag is off.
    bool smoothing = false;
    std::unordered_set<const DisplayObject*> masks;
    std::unordered_map<const BitmapData*, std::unique_ptr<Source>> sources;
    // Counts renders, so that the cache can tell how long a surface has lain unused.
    std::uint64_t tick = 0;
    std::vector<std::uint32_t> scratch;  // a transparent target, premultiplied while drawn
    std::vector<Point> points;
    // Points to the Renderer's own rasterizer and is not owned here.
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
    // An address alone is not enough, because a new bitmap can be placed where a freed one was.
    // Two weak pointers neither of which orders before the other share one owner, and this holds
    // even after the old bitmap has expired.
    const bool same = slot && !slot->owner.owner_before(std::weak_ptr<const BitmapData>(data)) &&
                      !std::weak_ptr<const BitmapData>(data).owner_before(slot->owner);
    if (!same) slot = std::make_unique<Source>();
    Source& s = *slot;
    s.lastUse = tick;
    if (same && s.surface && s.version == data->version()) return s.surface;
    const int w = data->width(), h = data->height();
    // Opaque pixels are wrapped without a copy, in a format that ignores the top byte. On a later
    // version the same memory is only marked dirty, which requires that the bitmap's buffer and
    // size have stayed the same.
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
                // Rounds to the nearest value: 200 at alpha 128 is stored as (25600 + 127) / 255 =
                // 100.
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

// Runs at the end of a render, when no cairo context refers to the surfaces any longer.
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
    // Over the limit the whole cache goes, and surfaces are rebuilt when next needed. One 4096 by
    // 4096 transparent bitmap takes exactly 64 MiB and may stay.
    if (bytes > kMaxCachedBytes) sources.clear();
}

// The SOURCE operator replaces the pixels where the default would blend. The identity matrix is
// set because the box is in target pixels, and the current clip still applies.
void Renderer::Impl::fillBox(const PixelBox& box, std::uint32_t rgb) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setRgba(cr, rgb, 1);
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_fill(cr);
    cairo_restore(cr);
}

// cairo_clip can only shrink the current clip, so callers save the context first and restore it to
// widen the clip again. The matrix is left at identity.
void Renderer::Impl::clipTo(const PixelBox& box) {
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_clip(cr);
}

// Draws the object, then its children in order, so later children cover earlier ones. The matrix
// and alpha are passed down by value, and siblings do not affect each other.
void Renderer::Impl::draw(const DisplayObject& o, const Matrix& parent, double alpha, const PixelBox& clipIn,
                          bool isRoot) {
    Matrix m = parent;
    if (!asDrawn(o, isRoot, masks, m, alpha)) return;
    PixelBox clip = clipIn;
    bool clipped = false;
    if (o.mask()) {
        clip = clip.intersected(PixelBox::covering(m.mapRect(o.mask()->getBounds(&o))));
        // Returns before cairo_save, so that saves and restores stay paired.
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
            // Plain containers have no graphics and fall through to their children.
            if (const auto* s = dynamic_cast<const Sprite*>(&o)) drawGraphics(s->graphics(), m, alpha, clip);
            break;
    }

    // The children are drawn before the clip is restored, so a mask limits the whole subtree.
    if (o.isContainer())
        for (const auto& c : static_cast<const DisplayObjectContainer&>(o).children())
            if (c) draw(*c, m, alpha, clip, false);
    if (clipped) cairo_restore(cr);
}

// Points are transformed here and cairo keeps the identity matrix, so a stroke has the same width
// in all directions even under a skewed or uneven scale.
void Renderer::Impl::drawGraphics(const Graphics& g, const Matrix& m, double alpha, const PixelBox& clip) {
    if (g.empty() || !finiteMatrix(m)) return;
    const double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    cairo_identity_matrix(cr);
    for (const Graphics::Fill& f : g.fills()) {
        // A gradient without stops has no colour to give, so it counts as no fill.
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
        // Written as a negated test so that a shape with no points is skipped as well: its right
        // bound is still minus infinity and fails the first comparison.
        if (!(r + pad >= clip.left && l - pad <= clip.right && b + pad >= clip.top && t - pad <= clip.bottom))
            continue;
        const bool huge = l < -kSafeCoord || t < -kSafeCoord || r > kSafeCoord || b > kSafeCoord;

        cairo_new_path(cr);
        for (std::size_t i = 0; i < f.paths.size(); ++i) {
            const auto& path = f.paths[i];
            if (path.empty()) continue;
            // Huge shapes use the plain point list, because clipPolygon handles only straight
            // edges.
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
                        // Cairo has only cubic curves. The same quadratic curve results when both
                        // cubic control points lie two thirds of the way from an end to the
                        // quadratic one: from 0 to 6 with control 3, they are 2 and 4.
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
            // Closing the path gives its start a proper join instead of two line caps.
            if (f.closed || path.front() == path.back()) cairo_close_path(cr);
        }

        if (fill) {
            // Paths of one fill that overlap cut holes in each other.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_pattern_t* pattern = nullptr;
            // Without an inverse the gradient cannot be placed, and the plain fill colour is used
            // instead.
            if (f.gradient && invertible(m)) {
                const Gradient& gr = *f.gradient;
                pattern = gr.type == Gradient::Type::Linear
                              ? cairo_pattern_create_linear(gr.x0, gr.y0, gr.x1, gr.y1)
                              : cairo_pattern_create_radial(gr.x0, gr.y0, 0, gr.x1, gr.y1, gr.r);
                // cairo_fill takes no opacity, so the fill's alpha and the object's are multiplied
                // into each stop.
                for (const GradientStop& s : gr.stops)
                    cairo_pattern_add_color_stop_rgba(pattern, s.offset, ((s.color >> 16) & 0xFF) / 255.0,
                                                      ((s.color >> 8) & 0xFF) / 255.0,
                                                      (s.color & 0xFF) / 255.0, s.alpha * f.alpha * alpha);
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
                cairo_matrix_t pm = toCairo(m);
                // A pattern matrix leads from the target back to the gradient's own coordinates,
                // so the drawing matrix has to be inverted.
                cairo_matrix_invert(&pm);
                cairo_pattern_set_matrix(pattern, &pm);
                cairo_set_source(cr, pattern);
            } else {
                setRgba(cr, f.color, f.alpha * alpha);
            }
            // cairo_fill discards the path, so it is preserved when an outline is to follow.
            if (line)
                cairo_fill_preserve(cr);
            else
                cairo_fill(cr);
            // Releases only this function's reference; the context holds its own for as long as
            // the pattern is its source.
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

// Needs a target in the context. The pattern carries the inverse matrix and supplies the colours,
// while a separate path decides which pixels are painted.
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
    // Fetched only after the tests above, so a bitmap that will not be seen is neither converted
    // nor marked as used.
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
    // Repeats the border pixels outwards, so bilinear sampling at the edge does not mix in
    // transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    // The picture's own outline, cut to the clip box in target space (no huge coordinates).
    std::vector<Point> quad = {m.apply({0, 0}), m.apply({double(w), 0}), m.apply({double(w), double(h)}),
                               m.apply({0, double(h)})};
    const bool upright = m.b == 0 && m.c == 0;
    // An upright picture is painted as a box of whole pixels and gets no half-covered edge. One
    // 10.3 pixels wide from x = 0 covers pixels 0 to 9.
    if (upright) {
        cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    } else {
        // Cut only where cairo's fixed point could not hold the corners: a cut edge is a new edge,
        // anti-aliased a little differently.
        bool huge = false;
        for (const Point& p : quad) huge = huge || std::fabs(p.x) > kSafeCoord || std::fabs(p.y) > kSafeCoord;
        if (huge) quad = clipPolygon(std::move(quad), box.left, box.top, box.right, box.bottom);
        // The pattern and the saved state must be released on this way out too.
        if (quad.empty()) {
            cairo_pattern_destroy(pattern);
            cairo_restore(cr);
            return;
        }
        cairo_move_to(cr, quad[0].x, quad[0].y);
        for (std::size_t i = 1; i < quad.size(); ++i) cairo_line_to(cr, quad[i].x, quad[i].y);
        cairo_close_path(cr);
    }
    // Filling has no opacity argument, so a faded picture turns its outline into a clip and paints
    // through it. The restore below removes that clip.
    if (alpha >= 1) {
        cairo_fill(cr);
    } else {
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

// The text is rasterized for the scale it will have on screen, then drawn like any other bitmap.
// Dividing by `used` takes back the scale already in it: at scale 2 with used = 2, the matrix
// comes to 1 and no resampling is needed.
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
    // Rounding the position makes it an exact pixel placement. The tolerances above absorb the
    // rounding left by dividing and multiplying the scale.
    if (upright) bm = Matrix::translation(std::round(bm.tx), std::round(bm.ty));
    drawBitmap(bitmap, bm, alpha, !upright, clip);
}

Renderer::Renderer(std::string fontPath) : impl_(std::make_unique<Impl>()), text_(std::move(fontPath)) {
    // A raw pointer to a sibling member, so text_ has to stay at this address as long as impl_
    // uses it.
    impl_->text = &text_;
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
Renderer::~Renderer() = default;

// `m` leads from the root's coordinates to target pixels, and `clip` is in target pixels. Nothing
// is drawn or counted when the target or the clipped box is empty.
void Renderer::render(const DisplayObject& root, BitmapData& target, const Matrix& m, const Rect* clip,
                      bool smoothing) {
    const int w = target.width(), h = target.height();
    if (w <= 0 || h <= 0) return;
    PixelBox box{0, 0, w, h};
    if (clip) box = box.intersected(PixelBox::covering(*clip));
    if (box.empty()) return;
    Impl& d = *impl_;
    const bool whole = box.left == 0 && box.top == 0 && box.right == w && box.bottom == h;
    const bool transparent = target.transparent();

    // An opaque target drawn whole is drawn in place: it is already in cairo's layout (alpha 255
    // everywhere). Otherwise the box and a margin around it are drawn in a scratch copy
    // (premultiplied, cairo's layout) and the box is copied back: cairo cuts edges at the limits of
    // what it draws into, which would shade the pixels along them a little differently from a
    // drawing of the whole target.
    constexpr int kMargin = 4;
    const PixelBox work =
        whole ? box
              : PixelBox{box.left - kMargin, box.top - kMargin, box.right + kMargin, box.bottom + kMargin}
                    .intersected({0, 0, w, h});
    const int ww = work.right - work.left, wh = work.bottom - work.top;
    unsigned char* pixels = reinterpret_cast<unsigned char*>(target.data());
    int stride = w;
    const bool inPlace = whole && !transparent;
    if (!inPlace) {
        // Old content does not matter, since every pixel of the work box is copied in below. The
        // copy has to include the margin, as drawing blends over what is there.
        d.scratch.resize(std::size_t(ww) * std::size_t(wh));
        for (int y = work.top; y < work.bottom; ++y) {
            const std::uint32_t* in =
                target.data() + std::size_t(y) * std::size_t(w) + std::size_t(work.left);
            std::uint32_t* out = d.scratch.data() + std::size_t(y - work.top) * std::size_t(ww);
            if (!transparent) {
                std::memcpy(out, in, std::size_t(ww) * 4);
                continue;
            }
            for (int x = 0; x < ww; ++x) {
                const std::uint32_t p = in[x], a = p >> 24;
                if (!transparent || a == 255) {
                    out[x] = p;
                    continue;
                }
                auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
                out[x] = a << 24 | mul((p >> 16) & 0xFF) << 16 | mul((p >> 8) & 0xFF) << 8 | mul(p & 0xFF);
            }
        }
        pixels = reinterpret_cast<unsigned char*>(d.scratch.data());
        stride = ww;
    }
    // Cairo draws straight into `pixels`, so that memory must not move until the surface is
    // destroyed.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, ww, wh, stride * 4);
    d.cr = cairo_create(surface);
    cairo_set_antialias(d.cr, CAIRO_ANTIALIAS_FAST);
    d.smoothing = smoothing;
    d.masks.clear();
    // Done before draw(), which looks up each object in this set.
    collectMasks(root, d.masks);
    // Advanced before drawing, so surfaces used in this render carry the new tick and are not
    // dropped for age when it ends.
    ++d.tick;
    cairo_save(d.cr);
    const PixelBox inWork{box.left - work.left, box.top - work.top, box.right - work.left,
                          box.bottom - work.top};
    // Shifts the target so that the work box starts at 0. With box.left = 100, work.left is 96 and
    // pixel 100 is drawn in column 4, where inWork begins.
    d.draw(root, m.then(Matrix::translation(-work.left, -work.top)), 1.0, inWork, true);
    cairo_restore(d.cr);
    cairo_destroy(d.cr);
    d.cr = nullptr;
    // Cairo may still hold drawing back, so it is flushed before the pixels are read.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);

    if (!inPlace) {
        // Only the box is copied back; what was drawn in the margin is dropped.
        for (int y = box.top; y < box.bottom; ++y) {
            const std::uint32_t* in = d.scratch.data() + std::size_t(y - work.top) * std::size_t(ww) +
                                      std::size_t(box.left - work.left);
            std::uint32_t* out = target.data() + std::size_t(y) * std::size_t(w) + std::size_t(box.left);
            if (!transparent) {
                std::memcpy(out, in, std::size_t(box.right - box.left) * 4);
                continue;
            }
            for (int x = 0; x < box.right - box.left; ++x) {
                const std::uint32_t p = in[x], a = p >> 24;
                if (!transparent || a == 255) {
                    out[x] = p;
                    continue;
                }
                if (a == 0) {
                    out[x] = 0;
                    continue;
                }
                // Undoes the premultiplication with rounding: 100 at alpha 128 becomes (25500 +
                // 64) / 128 = 199. The cap keeps a channel greater than its alpha from spilling
                // into the next one.
                auto div = [a](std::uint32_t c) {
                    return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
                };
                out[x] = a << 24 | div((p >> 16) & 0xFF) << 16 | div((p >> 8) & 0xFF) << 8 | div(p & 0xFF);
            }
        }
    }
    target.touch();
    d.evict();
    text_.endFrame();
}

// The overlay is drawn second, so it lies on top. It uses target coordinates and not the stage's
// device transform, just as collectFrame assumes.
void Renderer::renderStage(const Stage& stage, BitmapData& target, const DisplayObject* overlay,
                           const Rect* clip) {
    render(stage, target, stage.deviceTransform(), clip);
    if (overlay) render(*overlay, target, {}, clip);
}

void Renderer::drawInto(BitmapData& dst, const DisplayObject& src, const Matrix& m, const Rect* clip,
                        bool smoothing) {
    render(src, dst, m, clip, smoothing);
}

// Adds the number of items and their hashes in paint order, so swapping two objects changes the
// result even if neither changed itself.
std::uint64_t frameDigest(const Stage& stage, const DisplayObject* overlay) {
    std::vector<DrawItem> items;
    collectFrame(stage, overlay, items);
    Digest d;
    d.add(std::uint64_t(items.size()));
    for (const DrawItem& i : items) d.add(i.hash);
    return d.h;
}

// A struct derived from vector, not an alias, because only a class type can be declared ahead and
// defined here.
struct FrameTracker::Items : std::vector<DrawItem> {};

FrameTracker::FrameTracker() : last_(std::make_unique<Items>()), now_(std::make_unique<Items>()) {}
FrameTracker::~FrameTracker() = default;

// nullopt means that nothing changed. An empty rectangle means something changed but not visibly.
// Otherwise the result is the area to redraw, in whole pixels within the target. Each call stores
// its list for the next one, so it should be called once per frame.
std::optional<Rect> FrameTracker::update(const Stage& stage, const DisplayObject* overlay, int width,
                                         int height) {
    collectFrame(stage, overlay, *now_);
    const Rect whole{0, 0, double(width), double(height)};
    std::optional<Rect> damage;
    // Items are compared by position, so when their number differs they no longer correspond and
    // the whole target is redrawn.
    if (!valid_ || width != width_ || height != height_ || now_->size() != last_->size()) {
        damage = whole;
    } else {
        for (std::size_t i = 0; i < now_->size(); ++i) {
            const DrawItem &a = (*last_)[i], &b = (*now_)[i];
            if (a.hash == b.hash) continue;
            // Both places count: an item moved from x 10–20 to 30–40 has to be erased in one and
            // drawn in the other, so the area spans 10 to 40.
            for (const Rect& r : {a.box, b.box}) {
                // A non-finite box is left out, as it would spoil the union.
                if (r.isEmpty() || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
                    !std::isfinite(r.height))
                    continue;
                damage = damage ? damage->united(r) : r;
            }
            if (!damage) damage = Rect{};  // changed, but drew nothing before or after
        }
        if (damage) {
            // Whole pixels inside the target.
            const Rect d = damage->intersected(whole);
            if (d.isEmpty()) {
                damage = Rect{};
            } else {
                // Rounded outwards so that partly touched pixels are included: 2.3 to 5.1 becomes
                // 2 to 6.
                const double l = std::floor(d.x), t = std::floor(d.y);
                damage = Rect{l, t, std::ceil(d.right()) - l, std::ceil(d.bottom()) - t};
            }
        }
    }
    // The new list becomes the old one. The other is cleared by the next collectFrame, so both
    // keep their storage.
    std::swap(last_, now_);
    valid_ = true;
    width_ = width, height_ = height;
    return damage;
}

// Makes the next update() report the whole target, for when its pixels no longer match the last
// list.
void FrameTracker::reset() { valid_ = false; }

Renderer& defaultRenderer() {
    // Created on first use and shared by the free functions below, so they also share its caches
    // and its single drawing state. Two renders through it must not overlap.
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
