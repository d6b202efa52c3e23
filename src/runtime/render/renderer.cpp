/*
 * Draws a display tree into 32-bit pixels with cairo, and separately works out which parts of a
 * frame differ from the one before. A render goes through paint(), which sets the context, mask
 * set and tick that the drawing methods share, then through draw(), which recurses over the tree
 * and hands shapes, bitmaps and text to their own methods. Cached surfaces and shape pictures are
 * trimmed only after painting, in finishRender(). The change side walks the same tree in the same
 * order through collectItems(), giving each drawn object a digest and a box that FrameTracker
 * compares. Whatever draw() makes pixels depend on must therefore also enter that digest.
 */
#include "runtime/render/renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/core/mask.h"

namespace rt {

namespace {

// Cairo keeps coordinates in 24.8 fixed point: geometry reaching past this many pixels is cut to
// the clip box (plus a margin) before it is handed over.
constexpr double kSafeCoord = 1 << 20;
// Counted in ticks, and paint() adds one tick per root, so a stage with an overlay uses up two. An
// entry last used at tick 10 survives through tick 40 and goes at tick 41.
constexpr std::uint64_t kKeepRenders = 30;  // renders an unused bitmap surface stays cached
// Applied separately to premultiplied bitmap copies and to shape pictures; whichever total goes
// past it has its whole cache emptied.
constexpr std::size_t kMaxCachedBytes = std::size_t(64) << 20;
// Vector drawings kept as pictures: no side past this, no more pixels than this.
constexpr double kMaxShapeSide = 2048, kMaxShapePixels = 512 * 512;
// Reaching this count drops the least recently used picture first, so a shape that keeps turning
// does not pile up one picture per angle.
constexpr std::size_t kMaxShapePictures = 32;  // of one drawing (places, turns, sizes)
// Also per drawing: measured over the pictures already held, before a new one is added.
constexpr std::size_t kMaxShapeBytes = std::size_t(4) << 20;
// Drawings with fewer points than this are always drawn directly.
constexpr std::size_t kMinShapePoints = 12;

// Converting an out-of-range double to int is undefined, hence the clamp. The limit of 2^28 also
// leaves headroom in an int for the pads and differences taken later: right minus left is at most
// 2^29.
int clampToInt(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -double(1 << 28), double(1 << 28)));
}

// Integer pixel box [left, right) x [top, bottom).
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    // Lets paint() recognise a single box that covers the whole surface.
    bool operator==(const PixelBox&) const = default;
    PixelBox intersected(const PixelBox& o) const {
        PixelBox r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                   std::min(bottom, o.bottom)};
        // Boxes that miss each other give the zero box, not one with its sides reversed: [0, 10)
        // with [20, 30) would have left 20 and right 10.
        return r.empty() ? PixelBox{} : r;
    }
    // The pixels whose centres fall inside `r`.
    static PixelBox covering(const Rect& r) {
        // NaN or infinite bounds count as covering nothing, as do empty ones.
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
            !std::isfinite(r.height) || r.isEmpty())
            return {};
        // Pixel i has its centre at i + 0.5. A box from 2.5 to 5.5 gives ceil(2.0) = 2 and
        // ceil(5.0) = 5, so pixels 2, 3 and 4. Two boxes sharing an edge therefore neither overlap
        // nor leave a gap.
        PixelBox b{clampToInt(std::ceil(r.x - 0.5)), clampToInt(std::ceil(r.y - 0.5)),
                   clampToInt(std::ceil(r.right() - 0.5)), clampToInt(std::ceil(r.bottom() - 0.5))};
        return b.empty() ? PixelBox{} : b;
    }
    // The pixels `r` reaches into at all, and `pad` more on each side.
    static PixelBox around(const Rect& r, int pad = 0) {
        // Unlike covering(), a rectangle of zero width or height is let through, as a straight
        // line has such bounds. At x = 3.2 with no width the result is [3, 4), and [2, 5) with a
        // pad of 1.
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
            !std::isfinite(r.height) || r.width < 0 || r.height < 0)
            return {};
        return {clampToInt(std::floor(r.x)) - pad, clampToInt(std::floor(r.y)) - pad,
                clampToInt(std::ceil(r.right())) + pad, clampToInt(std::ceil(r.bottom())) + pad};
    }
};

// One NaN or infinity in a matrix would spread to the points mapped through it, so drawings with
// such a matrix are skipped.
bool finiteMatrix(const Matrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

// Cairo refuses (and stops drawing after) a matrix it cannot invert.
bool invertible(const Matrix& m) {
    // The determinant is the factor by which areas grow. The threshold also refuses matrices that
    // shrink a drawing to nothing: a scale of 1e-7 both ways has a determinant of 1e-14.
    const double det = m.a * m.d - m.b * m.c;
    return finiteMatrix(m) && std::isfinite(det) && std::fabs(det) > 1e-12;
}

// Cairo's fields run xx, yx, xy, yy, x0, y0, which is the order used here: x' = a*x + c*y + tx and
// y' = b*x + d*y + ty.
cairo_matrix_t toCairo(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

// Takes 0xRRGGBB and ignores the top byte; opacity comes only from `alpha`. Cairo expects the
// colour here not premultiplied.
void setRgba(cairo_t* cr, std::uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          alpha);
}

// The part of a closed polygon inside a box (Sutherland-Hodgman).
std::vector<Point> clipPolygon(std::vector<Point> pts, double l, double t, double r, double b) {
    // One pass cuts the polygon by one side of the box. It walks the edges p to q, keeps p when it
    // is inside, and adds the crossing point when just one end is inside.
    auto pass = [&](auto inside, auto cross) {
        std::vector<Point> out;
        out.reserve(pts.size() + 4);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Point& p = pts[i];
            // The modulo supplies the closing edge from the last point to the first. An emptied
            // polygon does not enter the loop, so there is no modulo by zero.
            const Point& q = pts[(i + 1) % pts.size()];
            const bool pi = inside(p), qi = inside(q);
            if (pi) out.push_back(p);
            if (pi != qi) out.push_back(cross(p, q));
        }
        // The output becomes the input of the next pass, so after four passes the polygon is
        // inside all four sides.
        pts.swap(out);
    };
    auto atX = [](Point p, Point q, double x) {
        // Called only for edges whose ends lie on opposite sides of x, so q.x differs from p.x.
        // From (-2, 0) to (2, 4) cut at x = 0, k is 0.5 and the crossing is (0, 2).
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
    // A non-zero start, so that even a digest of one zero has its bits spread.
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    void add(std::uint64_t v) {
        // The running state is mixed into itself, so order counts: adding 1 then 2 gives another
        // digest than 2 then 1. That is how a change in stacking order shows up.
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
    }
    // Hashes the bit pattern, not the numeric value, so 0.0 and -0.0 count as different.
    void add(double v) {
        std::uint64_t bits;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    // An address tells objects apart within one run only, so digests cannot be stored and compared
    // with those of another run.
    void add(const void* p) { add(std::uint64_t(reinterpret_cast<std::uintptr_t>(p))); }
    void add(const Matrix& m) {
        for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) add(v);
    }
};

// A mask may sit anywhere in the tree, even after the object it masks, so the set has to be
// complete before the walk that skips masks begins.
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
    // For the root, its own matrix, alpha, visible flag and use as a mask are all ignored, so an
    // invisible object can still be drawn when it is passed as the root.
    if (!isRoot) {
        if (!o.visible() || masks.count(&o)) return false;
        // Alphas multiply down the tree: 0.5 inside 0.5 draws at 0.25. The object's own matrix is
        // applied first, then its parent's.
        alpha *= o.alpha();
        m = o.matrix().then(m);
    }
    // Callers return on false, so an object with alpha 0 takes its whole subtree with it. A NaN
    // alpha fails this test too.
    return alpha > 0;
}

// What one object puts on the target: its content and where, in target pixels.
struct DrawItem {
    // FrameTracker matches items of two frames by this address.
    const void* id = nullptr;  // the object, or a marker
    // Digest of what the object's pixels depend on, its transform, alpha and clip included. Equal
    // hashes are taken to mean that nothing has to be redrawn.
    std::uint64_t hash = 0;
    Rect box;
};

// The matrix from a mask's space to the target, for the object `o` it masks drawn through `m`: the
// mask's place relative to the object, as its bounds are taken.
Matrix maskToTarget(const DisplayObject& o, const Matrix& m) {
    // Shared ancestors cancel out, so mask and object need not have the same parent. With the
    // object at x = 100, its mask at x = 130 and the object drawn at x = 10, the mask lands at 130
    // - 100 + 10 = 40.
    return o.mask()->concatenatedMatrix().then(o.concatenatedMatrix().inverted()).then(m);
}

// `clipKey` stands for the clip: a digest of the filled shapes of the masks above (0 for none).
void collectItems(const DisplayObject& o, const Matrix& parent, double alpha, bool isRoot, const Rect* clip,
                  std::uint64_t clipKey, const std::unordered_set<const DisplayObject*>& masks,
                  std::vector<DrawItem>& out) {
    // Follows draw() step by step: the same asDrawn() test, the same mask placement, own content
    // before children. Anything new that draw() reacts to has to be added to the digest here, or a
    // change in it goes unnoticed.
    Matrix m = parent;
    if (!asDrawn(o, isRoot, masks, m, alpha)) return;
    // A copy local to this call. `clip` is pointed at it below and handed to the children, which
    // return before it goes out of scope; siblings keep the caller's clip.
    Rect clipBox;
    if (clip) clipBox = *clip;
    if (o.mask()) {
        // The parts draw() clips to: their places and shapes, and their bounds (outlines included,
        // a little more than draw() clips to).
        Digest k;
        // Starting from the outer key chains nested masks: a change in any mask above changes the
        // keys below it.
        k.add(clipKey);
        Rect bounds;
        forEachMaskPart(*o.mask(), maskToTarget(o, m),
                        [&](const Graphics* g, const Rect* box, const Matrix& pm) {
                            if (!finiteMatrix(pm)) return false;
                            // Moving the mask or editing its drawing each gives a new key, through
                            // the matrix and the version or box.
                            k.add(pm);
                            if (g) {
                                k.add(g->version());
                            } else {
                                for (double v : {box->x, box->y, box->width, box->height}) k.add(v);
                            }
                            bounds = bounds.united(pm.mapRect(g ? g->bounds() : *box));
                            return false;
                        });
        // The key goes into the hash of this object and of its descendants, so changing a mask
        // marks what it clips as changed although those objects themselves stayed the same.
        clipKey = k.h;
        clipBox = clip ? clipBox.intersected(bounds) : bounds;
        clip = &clipBox;
    }
    Digest d;
    // With the address in the digest, replacing an object by an equal one still counts as a
    // change.
    d.add(&o);
    d.add(std::uint64_t(o.kind()));
    d.add(m);
    d.add(alpha);
    d.add(clipKey);
    // False means the object adds no item of its own; its children are still visited.
    bool draws = true;
    double pad = 2;  // anti-aliased edges, rounding
    switch (o.kind()) {
        case DisplayKind::Stage: {
            const auto& s = static_cast<const Stage&>(o);
            d.add(std::uint64_t(s.color()));
            // Width goes in the upper 32 bits and height in the lower, so one value holds both.
            d.add(std::uint64_t(s.fullScreenWidth()) << 32 | std::uint64_t(s.fullScreenHeight()));
            // The stage paints its background over everything, so its box reaches from -1e9 to 1e9
            // both ways. addDamage() cuts it to the target, which means a change of colour or size
            // redraws the whole frame.
            out.push_back({&o, d.h, {-1e9, -1e9, 2e9, 2e9}});
            draws = false;
            break;
        }
        case DisplayKind::Shape: {
            const Graphics& g = static_cast<const Shape&>(o).graphics();
            d.add(&g);
            d.add(g.version());
            draws = !g.empty();
            break;
        }
        case DisplayKind::Bitmap: {
            const auto& b = static_cast<const Bitmap&>(o);
            d.add(b.bitmapData().get());
            // The pointer catches a swapped bitmap, the version catches new pixels in the same
            // one.
            d.add(b.bitmapData() ? b.bitmapData()->version() : 0);
            d.add(std::uint64_t(b.smoothing()));
            draws = b.bitmapData() != nullptr;
            break;
        }
        case DisplayKind::Text: {
            d.add(static_cast<const TextField&>(o).version());
            break;
        }
        default:
            // Sprites and classes derived from them reach this branch, the movie clip kind among
            // them. A container that is no Sprite has nothing of its own to draw.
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
        // The pad is added after mapping, so it is in target pixels at any scale: 3 for a shape,
        // making the box 6 wider and 6 higher.
        box = {box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad};
        if (clip) box = box.intersected(*clip);
        // Pushed even when the clip has left the box empty, so an object sliding out of its mask
        // keeps its place in the list.
        out.push_back({&o, d.h, box});
    }
    if (!o.isContainer()) return;
    // Children follow their parent, first to last, as they are painted. An item's index is thus
    // its stacking depth, which FrameTracker::update relies on.
    const auto& kids = static_cast<const DisplayObjectContainer&>(o).children();
    for (const auto& c : kids)
        if (c) collectItems(*c, m, alpha, false, clip, clipKey, masks, out);
}

void collectFrame(const Stage& stage, const DisplayObject* overlay, std::vector<DrawItem>& out) {
    // The tracker passes the same vectors again and again; clearing keeps their memory.
    out.clear();
    std::unordered_set<const DisplayObject*> masks;
    collectMasks(stage, masks);
    collectItems(stage, stage.deviceTransform(), 1, true, nullptr, 0, masks, out);
    if (overlay) {
        // paint() collects masks separately for each root, so the overlay gets its own set here
        // too.
        masks.clear();
        collectMasks(*overlay, masks);
        // The address of a static is no object's address, which makes it a usable id for the point
        // where the overlay begins. Its empty box adds no damage.
        static const char overlayStart = 0;
        out.push_back({&overlayStart, 0x0F0F0F0F, {}});
        // The overlay is laid out directly in target pixels, hence the identity matrix and not the
        // device transform.
        collectItems(*overlay, {}, 1, true, nullptr, 0, masks, out);
    }
}

}  // namespace

// ---- Renderer --------------------------------------------------------------------------------

struct Renderer::Impl {
    // A bitmap as a cairo surface: opaque pixels are wrapped as they are, transparent ones are
    // copied premultiplied (cairo's layout) and kept while their version stays the same.
    struct Source {
        // The cache is keyed by raw address, which a new bitmap can reuse once the old one is
        // freed. The weak reference tells the two apart without keeping the bitmap alive.
        std::weak_ptr<const BitmapData> owner;
        std::uint64_t version = 0;
        cairo_surface_t* surface = nullptr;
        // The surface points straight into this buffer. The destructor body releases the surface
        // before the members, and so the pixels, are destroyed.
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

    // A vector drawing kept as premultiplied pixels: drawn once through (a, b, c, d) at an offset of
    // whole quarter pixels, then composited wherever the drawing moves to.
    struct ShapePicture {
        // Compared exactly on lookup: any change of scale or turn needs another picture, while a
        // plain move does not.
        double a = 0, b = 0, c = 0, d = 0;
        // 0 to 3 each.
        int qx = 0, qy = 0;     // the offset in quarter pixels
        int left = 0, top = 0;  // its pixel (0, 0) from the whole pixel of the drawing's origin
        cairo_surface_t* surface = nullptr;
        std::uint64_t lastUse = 0;
        ~ShapePicture() {
            if (surface) cairo_surface_destroy(surface);
        }
        ShapePicture() = default;
        ShapePicture(const ShapePicture&) = delete;
        ShapePicture& operator=(const ShapePicture&) = delete;
    };
    struct ShapeEntry {
        std::vector<std::unique_ptr<ShapePicture>> pictures;  // the most recently used last
    };

    // The context now being drawn to, null outside paint(). draw() and shapePicture() swap it for
    // a while to draw elsewhere with the same methods and must put it back.
    cairo_t* cr = nullptr;
    // Smoothing asked for by the whole render; a bitmap is filtered when either this or its own
    // flag is set.
    bool smoothing = false;
    std::unordered_set<const DisplayObject*> masks;
    std::unordered_map<const BitmapData*, std::unique_ptr<Source>> sources;
    // Editing a drawing gives it a new version and so a new entry; pictures of the old version are
    // no longer looked up and age out in evict().
    std::unordered_map<std::uint64_t, ShapeEntry> shapes;  // by graphics version (unique)
    // Raised once per paint(); the clock for every lastUse.
    std::uint64_t tick = 0;
    std::vector<std::uint32_t> scratch;  // a transparent target, premultiplied while drawn
    std::vector<Point> points;
    // Not owned: points at the renderer's own rasterizer.
    TextRasterizer* text = nullptr;

    // The surface stays owned by the cache; callers must not destroy it.
    cairo_surface_t* sourceOf(const std::shared_ptr<const BitmapData>& data);
    // Must not run while painting, since the drawing methods hold plain pointers into both caches.
    void evict();
    void draw(const DisplayObject& o, const Matrix& m, double alpha, const PixelBox& clip, bool isRoot);
    void drawGraphics(const Graphics& g, const Matrix& m, double alpha, const PixelBox& clip);
    // A drawing of many points, not made of upright boxes, drawn opaque or of one layer, is composited
    // from its picture (made as needed); others are drawn as they are.
    void drawShape(const Graphics& g, const Matrix& m, double alpha, const PixelBox& clip);
    // Returns a picture owned by the cache, or null when its surface could not be created.
    ShapePicture* shapePicture(const Graphics& g, const Matrix& m, int qx, int qy, int pad);
    void drawBitmap(const std::shared_ptr<const BitmapData>& data, const Matrix& m, double alpha, bool smooth,
                    const PixelBox& clip);
    void drawText(const TextField& t, const Matrix& m, double alpha, const PixelBox& clip);
    // A filled shape of a mask, in target space: a fill (even-odd over its paths) or a box.
    struct MaskPart {
        // Points into the mask's Graphics, so the tree must not change while a part is in use.
        // Null for a box.
        const Graphics::Fill* fill = nullptr;
        Rect box;
        Matrix m;
        Rect bounds;           // target space
        bool upright = false;  // all its edges are horizontal or vertical
    };
    // The parts of the mask's filled shape (forEachMaskPart) through `toTarget`.
    void collectMaskParts(const DisplayObject& mask, const Matrix& toTarget,
                          std::vector<MaskPart>& out) const;
    // Replaces cairo's current path with the part's outline, moved left by dx and up by dy.
    void maskPath(const MaskPart& p, int dx, int dy);
    void fillBox(const PixelBox& box, std::uint32_t rgb);
    void clipTo(const PixelBox& box);
    // Draws `root` through `m` into `surface` (taken over), only inside `boxes` (one at least).
    void paint(cairo_surface_t* surface, const DisplayObject& root, const Matrix& m,
               const std::vector<PixelBox>& boxes, bool smooth);
    // A transparent target: drawn premultiplied in a scratch copy of the box.
    void renderTransparent(const DisplayObject& root, BitmapData& target, const Matrix& m,
                           const PixelBox& box, bool smooth);
    std::vector<std::uint32_t> ring;  // pixels around the parts drawn, put back after
};

cairo_surface_t* Renderer::Impl::sourceOf(const std::shared_ptr<const BitmapData>& data) {
    auto& slot = sources[data.get()];
    // Two weak pointers that neither come before the other share one control block, so they belong
    // to the same bitmap. This works on an expired owner too, as the weak reference keeps the
    // control block from being reused.
    const bool same = slot && !slot->owner.owner_before(std::weak_ptr<const BitmapData>(data)) &&
                      !std::weak_ptr<const BitmapData>(data).owner_before(slot->owner);
    if (!same) slot = std::make_unique<Source>();
    Source& s = *slot;
    // Set before the early return, so that a hit also renews the entry.
    s.lastUse = tick;
    if (same && s.surface && s.version == data->version()) return s.surface;
    const int w = data->width(), h = data->height();
    if (!data->transparent()) {
        // The surface shares the bitmap's own pixels, so a new version needs no copy, only a
        // notice that they changed. This relies on data() keeping its address while the entry
        // lives. RGB24 ignores the top byte.
        if (!s.surface) {
            s.surface = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(data->data())),
                CAIRO_FORMAT_RGB24, w, h, w * 4);
        } else {
            cairo_surface_mark_dirty(s.surface);
        }
    } else {
        // An existing surface goes on pointing into this buffer, so the pixel count must not grow
        // for the same bitmap.
        s.premultiplied.resize(std::size_t(w) * std::size_t(h));
        const std::uint32_t* in = data->data();
        for (std::size_t i = 0; i < s.premultiplied.size(); ++i) {
            const std::uint32_t p = in[i], a = p >> 24;
            if (a == 255) {
                s.premultiplied[i] = p;
            } else if (a == 0) {
                s.premultiplied[i] = 0;
            } else {
                // Scales a channel by alpha, rounding to nearest: 200 at alpha 128 gives (25600 +
                // 127) / 255 = 100.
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
    // Stored only after the pixels are up to date; from here on, equal versions mean a hit.
    s.version = data->version();
    return s.surface;
}

// Drops what was not used lately, then checks the totals. Losing an entry costs only time, as the
// next draw makes it again.
void Renderer::Impl::evict() {
    std::size_t shapeBytes = 0;
    for (auto it = shapes.begin(); it != shapes.end();) {
        auto& pics = it->second.pictures;
        pics.erase(std::remove_if(pics.begin(), pics.end(),
                                  [&](const auto& p) { return p->lastUse + kKeepRenders < tick; }),
                   pics.end());
        // This also clears entries that shapePicture() created but could not fill because its
        // surface failed.
        if (pics.empty()) {
            it = shapes.erase(it);
            continue;
        }
        for (const auto& p : pics)
            shapeBytes += std::size_t(cairo_image_surface_get_stride(p->surface)) *
                          std::size_t(cairo_image_surface_get_height(p->surface));
        ++it;
    }
    if (shapeBytes > kMaxCachedBytes) shapes.clear();
    std::size_t bytes = 0;
    for (auto it = sources.begin(); it != sources.end();) {
        // An expired owner goes at once, whatever its age.
        if (it->second->owner.expired() || it->second->lastUse + kKeepRenders < tick) {
            it = sources.erase(it);
            continue;
        }
        // Four bytes per pixel. Wrapped opaque bitmaps have an empty buffer and count as nothing.
        bytes += it->second->premultiplied.size() * 4;
        ++it;
    }
    if (bytes > kMaxCachedBytes) sources.clear();
}

void Renderer::Impl::fillBox(const PixelBox& box, std::uint32_t rgb) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // SOURCE replaces the pixels under the box where OVER would blend, so nothing of the previous
    // frame shows through. The current clip still applies.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setRgba(cr, rgb, 1);
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A cairo clip can only be narrowed, and the matrix is reset as well, so callers put cairo_save()
// and cairo_restore() around the call and the drawing it limits.
void Renderer::Impl::clipTo(const PixelBox& box) {
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_clip(cr);
}

void Renderer::Impl::draw(const DisplayObject& o, const Matrix& parent, double alpha, const PixelBox& clipIn,
                          bool isRoot) {
    Matrix m = parent;
    // Returning here skips the children too.
    if (!asDrawn(o, isRoot, masks, m, alpha)) return;
    PixelBox clip = clipIn;
    std::vector<MaskPart> maskParts;
    bool grouped = false;
    if (o.mask()) {
        // Placed relative to `m`, the object's own matrix as drawn, so the mask follows the object
        // wherever the root is drawn.
        collectMaskParts(*o.mask(), maskToTarget(o, m), maskParts);
        Rect bounds;
        for (const MaskPart& p : maskParts) bounds = bounds.united(p.bounds);
        // The box limits the work to whole pixels around the mask; the exact outline is applied on
        // top of it.
        clip = clip.intersected(PixelBox::around(bounds));
        // A mask without any filled shape hides the object and its children. The return comes
        // before cairo_save(), so there is nothing to undo.
        if (maskParts.empty() || clip.empty()) return;
        cairo_save(cr);
        clipTo(clip);
        if (maskParts.size() == 1) {
            // One filled shape: a clip path.
            cairo_set_antialias(cr, maskParts[0].upright ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_FAST);
            // The parts are already in target space, so no offset is needed. The antialias mode in
            // force when cairo_clip() runs decides how the clip's edge looks; it is then set back
            // for the content.
            maskPath(maskParts[0], 0, 0);
            cairo_clip(cr);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
        } else {
            // Several: the drawing is put through their union, made as an alpha mask.
            cairo_push_group(cr);
            // From here on drawing goes into a temporary layer until the pop below. Clipping to
            // one part after another would leave their intersection, not their union.
            grouped = true;
        }
    }

    switch (o.kind()) {
        case DisplayKind::Stage:
            // The background fills the clip whatever `alpha` is, which only covers the part being
            // drawn.
            fillBox(clip, static_cast<const Stage&>(o).color() & 0xFFFFFF);
            break;
        case DisplayKind::Shape:
            drawShape(static_cast<const Shape&>(o).graphics(), m, alpha, clip);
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
            if (const auto* s = dynamic_cast<const Sprite*>(&o)) drawShape(s->graphics(), m, alpha, clip);
            break;
    }

    // Drawn after the parent's own content and in list order, so later children cover earlier
    // ones. They inherit the narrowed clip.
    if (o.isContainer())
        for (const auto& c : static_cast<const DisplayObjectContainer&>(o).children())
            if (c) draw(*c, m, alpha, clip, false);
    if (grouped) {
        cairo_identity_matrix(cr);
        // Ends the layer and makes it the source that the mask call below paints with.
        cairo_pop_group_to_source(cr);
        const int w = clip.right - clip.left, h = clip.bottom - clip.top;
        // Just as large as the clip, which is known not to be empty here. A new image surface
        // starts fully transparent.
        cairo_surface_t* union_ = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        // maskPath() draws through `cr`, so the mask surface's context takes its place for the
        // loop.
        cairo_t* target = cr;
        cr = cairo_create(union_);
        for (const MaskPart& p : maskParts) {
            cairo_set_antialias(cr, p.upright ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_FAST);
            // Target coordinates are moved so that the clip's corner becomes pixel (0, 0) of the
            // mask. Parts that overlap simply stay covered, which makes the result a union.
            maskPath(p, clip.left, clip.top);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cr = target;
        cairo_surface_flush(union_);
        // Paints the layer through the mask's alpha, with the mask moved back to its place on the
        // target.
        cairo_mask_surface(cr, union_, clip.left, clip.top);
        cairo_surface_destroy(union_);
    }
    // Pairs with the cairo_save() above, reached only when there was at least one part.
    if (!maskParts.empty()) cairo_restore(cr);
}

void Renderer::Impl::collectMaskParts(const DisplayObject& mask, const Matrix& toTarget,
                                      std::vector<MaskPart>& out) const {
    forEachMaskPart(mask, toTarget, [&](const Graphics* g, const Rect* box, const Matrix& m) {
        if (!finiteMatrix(m)) return false;
        // True for plain scaling and for quarter turns: both map horizontal and vertical edges to
        // horizontal or vertical ones.
        const bool upright = (m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0);
        if (!g) {
            out.push_back({nullptr, *box, m, m.mapRect(*box), upright});
            return false;
        }
        for (std::size_t i = 0; i < g->fills().size(); ++i) {
            const Graphics::Fill& f = g->fills()[i];
            // Only filled insides mask; a fill with nothing but an outline adds no part.
            if (!f.filled || f.paths.empty()) continue;
            MaskPart p{&f, {}, m, m.mapRect(g->fillBounds(i)), upright};
            // Curves are followed by their fine polylines, as hit tests do.
            for (const auto& path : f.paths)
                for (std::size_t k = 0; p.upright && k < path.size(); ++k) {
                    // The modulo takes in the closing edge. One slanted edge is enough to make the
                    // part smooth-edged; a part with none is clipped without anti-aliasing, to
                    // whole pixels.
                    const Point &a = path[k], &b = path[(k + 1) % path.size()];
                    p.upright = a.x == b.x || a.y == b.y;
                }
            out.push_back(p);
        }
        return false;
    });
}

void Renderer::Impl::maskPath(const MaskPart& p, int dx, int dy) {
    // Points are mapped by hand below, so cairo's own matrix has to be the identity or they would
    // be transformed twice.
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    const Matrix m = p.m.then(Matrix::translation(-dx, -dy));
    auto polygon = [&](std::span<const Point> pts) {
        if (pts.empty()) return;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Point q = m.apply(pts[i]);
            if (i == 0)
                cairo_move_to(cr, q.x, q.y);
            else
                cairo_line_to(cr, q.x, q.y);
        }
        cairo_close_path(cr);
    };
    // All paths go into one cairo path, so under the even-odd rule a path inside another cuts a
    // hole.
    if (p.fill) {
        for (const auto& path : p.fill->paths) polygon(path);
    } else {
        // Mapping the four corners instead of a rectangle keeps a turned box turned.
        const Point box[] = {{p.box.x, p.box.y},
                             {p.box.right(), p.box.y},
                             {p.box.right(), p.box.bottom()},
                             {p.box.x, p.box.bottom()}};
        polygon(box);
    }
}

namespace {

// Whether a fill paints its inside and whether it paints an outline.
bool paintsFill(const Graphics::Fill& f) {
    // A gradient without stops paints nothing, and the flat colour does not step in for it.
    return f.filled && f.alpha > 0 && (f.gradient ? !f.gradient->stops.empty() : true);
}
bool paintsLine(const Graphics::Fill& f) { return f.lineThickness > 0 && f.lineAlpha > 0; }

// Whether the drawing paints at most one layer: one fill's inside or one outline.
bool oneLayer(const Graphics& g) {
    // A fill with both an inside and an outline counts as two layers, because the stroke lies half
    // over the inside.
    int layers = 0;
    for (const Graphics::Fill& f : g.fills())
        if (!f.paths.empty()) layers += int(paintsFill(f)) + int(paintsLine(f));
    return layers <= 1;
}

}  // namespace

void Renderer::Impl::drawGraphics(const Graphics& g, const Matrix& m, double alpha, const PixelBox& clip) {
    if (g.empty() || !finiteMatrix(m)) return;
    // The square root of the area factor gives one scale for line widths: stretching 4 times
    // across and 1 time down gives 2.
    const double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    cairo_identity_matrix(cr);
    for (std::size_t i = 0; i < g.fills().size(); ++i) {
        const Graphics::Fill& f = g.fills()[i];
        const bool fill = paintsFill(f), line = paintsLine(f);
        if ((!fill && !line) || f.paths.empty()) continue;
        // Stroke width in target pixels, at least one.
        const double width = std::max(1.0, f.lineThickness * scale);

        // Target-space bounds (of the fill's bounds, before any point is touched): nothing to do
        // outside the parts being drawn; huge geometry is cut to the clip.
        const Rect tb = m.mapRect(g.fillBounds(i));
        const double l = tb.x, t = tb.y, r = tb.right(), b = tb.bottom();
        const double pad = line ? width : 0;
        // Written as a negated test so that NaN bounds, which fail every comparison, are skipped
        // as well.
        if (!(r + pad >= clip.left && l - pad <= clip.right && b + pad >= clip.top && t - pad <= clip.bottom))
            continue;
        // The exact curves are used only below this size, since clipPolygon() can cut straight
        // edges only; past it the polylines take over.
        const bool huge = l < -kSafeCoord || t < -kSafeCoord || r > kSafeCoord || b > kSafeCoord;

        cairo_new_path(cr);
        for (std::size_t k = 0; k < f.paths.size(); ++k) {
            const auto& path = f.paths[k];
            if (path.empty()) continue;
            const bool curved = !huge && k < f.curves.size() && !f.curves[k].empty();
            if (curved) {
                Point cur = m.apply(path.front());
                cairo_move_to(cr, cur.x, cur.y);
                for (const PathSegment& s : f.curves[k]) {
                    const Point to = m.apply(s.to);
                    if (s.kind == PathSegment::Kind::Line) {
                        cairo_line_to(cr, to.x, to.y);
                    } else if (s.kind == PathSegment::Kind::Quad) {
                        const Point c = m.apply(s.c1);
                        // Cairo has only cubic curves. A quadratic becomes an equal cubic when
                        // both control points lie two thirds of the way from an end to its control
                        // point: ends 0 and 6 with control 3 give 2 and 4.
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
                for (std::size_t n = 1; n < points.size(); ++n) cairo_line_to(cr, points[n].x, points[n].y);
            }
            // Ends that coincide are closed too, so they meet in a join and not in two caps.
            if (f.closed || path.front() == path.back()) cairo_close_path(cr);
        }

        if (fill) {
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_pattern_t* pattern = nullptr;
            // A gradient needs the inverse matrix, so under a matrix without one the flat colour
            // is used.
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
                // A pattern matrix maps target pixels back to gradient space, the reverse of the
                // drawing matrix, hence the inversion.
                cairo_matrix_t pm = toCairo(m);
                cairo_matrix_invert(&pm);
                cairo_pattern_set_matrix(pattern, &pm);
                cairo_set_source(cr, pattern);
            } else {
                setRgba(cr, f.color, f.alpha * alpha);
            }
            // The plain fill would discard the path, which the stroke below still needs.
            if (line)
                cairo_fill_preserve(cr);
            else
                cairo_fill(cr);
            // The context holds its own reference to the source, so ours can go.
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
            // The line is centred on the path: half of its width falls outside the outline.
            cairo_stroke(cr);
        }
        cairo_new_path(cr);
    }
}

// Chooses between direct drawing and a cached picture. Each case that a picture could not show
// faithfully, or that would make it too large, falls back to drawGraphics(), so the cache is only
// a shortcut.
void Renderer::Impl::drawShape(const Graphics& g, const Matrix& m, double alpha, const PixelBox& clip) {
    if (g.empty() || !finiteMatrix(m)) return;
    // Boxes upright are drawn as boxes, and a few straight edges cost less drawn than composited.
    // Faded, each layer is faded on its own (one shows through another), which a picture faded as a
    // whole would not show.
    const bool upright = (m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0);
    if ((upright && g.rectilinear()) || g.pointCount() < kMinShapePoints || !invertible(m) ||
        (alpha < 1 && !oneLayer(g)))
        return drawGraphics(g, m, alpha, clip);
    // Outlines are a pixel wide at least, and mitred corners reach past the bounds.
    const double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    // Taken from the same rule as in drawGraphics(); the two have to agree, or the picture's pad
    // is too small for its lines.
    double widest = 0;
    for (const Graphics::Fill& f : g.fills())
        if (f.lineThickness > 0) widest = std::max(widest, std::max(1.0, f.lineThickness * scale));
    // The offset is left out, so that whether a picture is used does not depend on where the
    // drawing stands, short of extreme positions.
    const Rect around = Matrix{m.a, m.b, m.c, m.d, 0, 0}.mapRect(g.bounds());
    // The first three tests are negated so that NaN also leads to direct drawing. The area limit
    // is 262144 pixels: without lines, 600 by 400 (240000) is kept as a picture and 600 by 500
    // (300000) is not.
    if (!(widest < kMaxShapeSide) || !(around.width < kMaxShapeSide) || !(around.height < kMaxShapeSide) ||
        (around.width + 2 * widest) * (around.height + 2 * widest) > kMaxShapePixels ||
        std::fabs(m.tx) > kSafeCoord || std::fabs(m.ty) > kSafeCoord)
        return drawGraphics(g, m, alpha, clip);
    const int pad = int(std::ceil(widest * 5)) + 2;
    // Checked before the lookup, so drawings out of sight do not make pictures.
    if (PixelBox::around(m.mapRect(g.bounds()), pad).intersected(clip).empty()) return;

    // The origin's whole pixel and the rest in quarter pixels.
    double ox = std::floor(m.tx), oy = std::floor(m.ty);
    // Rounding to quarters means at most 16 pictures per scale and turn, each shown at most an
    // eighth of a pixel off. For tx = 10.3 the whole part is 10 and qx is 1, so it is drawn at
    // 10.25.
    int qx = int(std::lround((m.tx - ox) * 4)), qy = int(std::lround((m.ty - oy) * 4));
    // Rounding up can reach a full pixel: tx = 10.9 gives qx = 4, which becomes 0 with the origin
    // moved to 11.
    if (qx == 4) qx = 0, ox += 1;
    if (qy == 4) qy = 0, oy += 1;
    ShapePicture* pic = shapePicture(g, m, qx, qy, pad);
    if (!pic) return drawGraphics(g, m, alpha, clip);
    const int x = int(ox) + pic->left, y = int(oy) + pic->top;
    const PixelBox box = PixelBox{x, y, x + cairo_image_surface_get_width(pic->surface),
                                  y + cairo_image_surface_get_height(pic->surface)}
                             .intersected(clip);
    if (box.empty()) return;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // x and y are whole pixels, so the picture is copied without resampling; the fraction is
    // already drawn into it.
    cairo_set_source_surface(cr, pic->surface, x, y);
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    if (alpha >= 1) {
        cairo_fill(cr);
    } else {
        // Painting with an alpha has no path of its own, so the box becomes the clip. The restore
        // below takes that clip off again.
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

Renderer::Impl::ShapePicture* Renderer::Impl::shapePicture(const Graphics& g, const Matrix& m, int qx, int qy,
                                                           int pad) {
    // Creates the entry when there is none yet.
    auto& pics = shapes[g.version()].pictures;
    // Searched from the back, where the most recently used pictures are.
    for (std::size_t i = pics.size(); i-- > 0;) {
        ShapePicture& p = *pics[i];
        if (p.a == m.a && p.b == m.b && p.c == m.c && p.d == m.d && p.qx == qx && p.qy == qy) {
            p.lastUse = tick;
            // Moves the hit to the end and keeps the order of the others: a hit on the first of A,
            // B, C leaves B, C, A. The front is thus the next to be dropped.
            std::rotate(pics.begin() + std::ptrdiff_t(i), pics.begin() + std::ptrdiff_t(i) + 1, pics.end());
            return pics.back().get();
        }
    }
    auto bytes = [](const ShapePicture& p) {
        return std::size_t(cairo_image_surface_get_stride(p.surface)) *
               std::size_t(cairo_image_surface_get_height(p.surface));
    };
    std::size_t kept = 0;
    for (const auto& p : pics) kept += bytes(*p);
    // Makes room before the new picture is made: with 32 held, the oldest goes and the count
    // returns to 32.
    while (!pics.empty() && (pics.size() >= kMaxShapePictures || kept > kMaxShapeBytes)) {
        kept -= bytes(*pics.front());
        pics.erase(pics.begin());
    }
    // The drawing's origin with only its quarter-pixel fraction, so one picture serves every
    // whole-pixel position.
    const Matrix at{m.a, m.b, m.c, m.d, qx / 4.0, qy / 4.0};
    const Rect r = at.mapRect(g.bounds());
    // Can be negative. drawShape() adds it to the origin's whole pixel to find the picture's
    // corner on the target.
    const int left = int(std::floor(r.x)) - pad, top = int(std::floor(r.y)) - pad;
    const int w = int(std::ceil(r.right())) + pad - left, h = int(std::ceil(r.bottom())) + pad - top;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo reports failure through the status, not a null pointer, and the failed surface is
    // still released. The caller then draws directly.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // drawGraphics() draws through `cr`, so the picture's context stands in for the target's until
    // it is done.
    cairo_t* target = cr;
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
    // Drawn opaque: the object's alpha is applied when the picture is composited, so fading needs
    // no new picture.
    drawGraphics(g, at.then(Matrix::translation(-left, -top)), 1.0, PixelBox{0, 0, w, h});
    cairo_destroy(cr);
    cr = target;
    cairo_surface_flush(surface);
    auto pic = std::make_unique<ShapePicture>();
    pic->a = m.a, pic->b = m.b, pic->c = m.c, pic->d = m.d;
    // The picture now owns the surface and releases it when it is dropped.
    pic->qx = qx, pic->qy = qy, pic->left = left, pic->top = top, pic->surface = surface, pic->lastUse = tick;
    pics.push_back(std::move(pic));
    return pics.back().get();
}

void Renderer::Impl::drawBitmap(const std::shared_ptr<const BitmapData>& data, const Matrix& m, double alpha,
                                bool smooth, const PixelBox& clip) {
    const int w = data->width(), h = data->height();
    if (w <= 0 || h <= 0 || !(alpha > 0) || !invertible(m)) return;
    const Rect bounds = m.mapRect({0, 0, double(w), double(h)});
    const PixelBox box = PixelBox::covering(bounds).intersected(clip);
    const bool upright = m.b == 0 && m.c == 0;
    // Upright, it fills whole pixels (those of `box`); turned, its edges shade the pixels they cross.
    if (upright ? box.empty() : PixelBox::around(bounds).intersected(clip).empty()) return;
    cairo_matrix_t pm = toCairo(m);
    if (cairo_matrix_invert(&pm) != CAIRO_STATUS_SUCCESS) return;
    // The filter works on the inverse matrix, so a tiny scale is what makes these values large:
    // shrinking by 1e-8 gives 1e8.
    for (double v : {pm.xx, pm.yx, pm.xy, pm.yy, pm.x0, pm.y0})
        if (!std::isfinite(v) || std::fabs(v) > 1e7) return;  // beyond what pixman's fixed point holds
    // Left until after the cheap tests, as it may have to premultiply the whole bitmap.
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
    // Samples taken just past the picture repeat its edge pixels; otherwise smoothing would fade
    // the border into transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    // The picture's own outline, cut to the clip box in target space (no huge coordinates).
    std::vector<Point> quad = {m.apply({0, 0}), m.apply({double(w), 0}), m.apply({double(w), double(h)}),
                               m.apply({0, double(h)})};
    // The box was rounded to pixel centres by covering(), so upright neighbours that share an edge
    // meet without a seam.
    if (upright) {
        cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    } else {
        // Cut only where cairo's fixed point could not hold the corners: a cut edge is a new edge,
        // anti-aliased a little differently.
        bool huge = false;
        for (const Point& p : quad) huge = huge || std::fabs(p.x) > kSafeCoord || std::fabs(p.y) > kSafeCoord;
        // Cuts at the clip itself, since there is no stroke to keep out of sight.
        if (huge) quad = clipPolygon(std::move(quad), clip.left, clip.top, clip.right, clip.bottom);
        // Nothing is left inside the clip, but the pattern and the saved state still have to be
        // released.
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
    // The negated test also catches NaN, which a plain `scale <= 0` would let through.
    if (!(scale > 0) || !std::isfinite(scale)) return;
    // The picture never reaches past the box (but for the rounding of its place).
    if (PixelBox::around(m.mapRect(t.contentBounds()), 1).intersected(clip).empty()) return;
    double used = 1;
    // The rasterizer reports in `used` the scale it really worked at, which may differ from the
    // one asked for.
    auto bitmap = text->rasterize(t, scale, used);
    if (!bitmap) return;
    // Undoes that scale before applying `m`: a picture made at 2 for a drawing scale of 3 is
    // enlarged by 1.5.
    Matrix bm = Matrix{1 / used, 0, 0, 1 / used, 0, 0}.then(m);
    // Upright at its own size: place on whole pixels and sample nearest, so glyphs stay crisp.
    const bool upright = std::fabs(bm.a - 1) < 1e-6 && std::fabs(bm.d - 1) < 1e-6 && std::fabs(bm.b) < 1e-9 &&
                         std::fabs(bm.c) < 1e-9;
    // An origin at 10.4 goes to 10. Without this, nearest sampling at a fraction could take a
    // neighbouring column or row.
    if (upright) bm = Matrix::translation(std::round(bm.tx), std::round(bm.ty));
    drawBitmap(bitmap, bm, alpha, !upright, clip);
}

Renderer::Renderer(std::string fontPath) : impl_(std::make_unique<Impl>()), text_(std::move(fontPath)) {
    // Set in the body, when both members exist whatever their order of declaration.
    impl_->text = &text_;
}

// Defined here because destroying the unique_ptr needs the complete Impl.
Renderer::~Renderer() = default;

namespace {

// How far past a part it is drawn: cairo shades edges that cross the limits of what it draws a
// little differently from a drawing of the whole target, within a pixel or two of those limits.
constexpr int kMargin = 4;

// Not cut to the surface; callers intersect the result with it.
PixelBox grown(const PixelBox& b, int by) { return {b.left - by, b.top - by, b.right + by, b.bottom + by}; }

// The boxes merged until none comes within `gap` of another.
std::vector<PixelBox> spacedApart(std::vector<PixelBox> boxes, int gap) {
    // With a gap of 4, [0, 10) and [12, 20) merge into [0, 20), while [0, 10) and [14, 20) stay
    // apart. After this, no part's margin reaches into another part.
    for (std::size_t i = 0; i < boxes.size();) {
        bool merged = false;
        for (std::size_t j = 0; j < boxes.size() && !merged; ++j) {
            if (j == i || grown(boxes[i], gap).intersected(boxes[j]).empty()) continue;
            const PixelBox &a = boxes[i], &b = boxes[j];
            // The union takes the lower index and the higher one is erased, so the slot just
            // written does not move.
            boxes[std::min(i, j)] = {std::min(a.left, b.left), std::min(a.top, b.top),
                                     std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
            boxes.erase(boxes.begin() + std::ptrdiff_t(std::max(i, j)));
            merged = true;
        }
        // Starts over after a merge, as the larger box may now come near one that was already
        // passed.
        i = merged ? 0 : i + 1;
    }
    return boxes;
}

// Calls fn(first pixel, count) for each row piece of `outer` outside `inner` (which it holds).
template <class Fn>
void forRing(unsigned char* data, int stride, const PixelBox& outer, const PixelBox& inner, Fn fn) {
    auto rows = [&](int top, int bottom, int left, int right) {
        for (int y = top; y < bottom && left < right; ++y)
            fn(reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride) + left,
               std::size_t(right - left));
    };
    // Full-width strips above and below, then the two sides over the inner rows only, so each ring
    // pixel comes up once, corners included.
    rows(outer.top, inner.top, outer.left, outer.right);
    rows(inner.bottom, outer.bottom, outer.left, outer.right);
    rows(inner.top, inner.bottom, outer.left, inner.left);
    rows(inner.top, inner.bottom, inner.right, outer.right);
}

}  // namespace

void Renderer::Impl::paint(cairo_surface_t* surface, const DisplayObject& root, const Matrix& m,
                           const std::vector<PixelBox>& boxes, bool smooth) {
    const PixelBox all{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
    // Takes over the caller's surface; it is destroyed at the end of this method.
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
    smoothing = smooth;
    // Rebuilt for every root, as draw() skips whatever is in this set.
    masks.clear();
    collectMasks(root, masks);
    ++tick;
    if (boxes.size() == 1 && boxes[0] == all) {
        cairo_save(cr);
        draw(root, m, 1.0, all, true);
        cairo_restore(cr);
    } else {
        // Each part is drawn with a margin in place, and the margin's pixels are put back after.
        const std::vector<PixelBox> spaced = spacedApart(boxes, kMargin);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // Every ring is saved before the first part is drawn. Two margins may overlap, and saving
        // one after the other's drawing would keep changed pixels.
        ring.clear();
        for (const PixelBox& p : spaced)
            forRing(data, stride, grown(p, kMargin).intersected(all), p,
                    [&](const std::uint32_t* px, std::size_t n) { ring.insert(ring.end(), px, px + n); });
        for (const PixelBox& p : spaced) {
            const PixelBox e = grown(p, kMargin).intersected(all);
            cairo_save(cr);
            // draw() gets the box only as a hint for skipping and fitting; this clip is what holds
            // cairo inside it.
            clipTo(e);
            draw(root, m, 1.0, e, true);
            cairo_restore(cr);
        }
        // Cairo has to finish its drawing before the pixels are written behind its back.
        cairo_surface_flush(surface);
        // Runs on through all parts. The order of parts and row pieces is the same as when saving,
        // so each piece gets its own pixels back.
        std::size_t at = 0;
        for (const PixelBox& p : spaced)
            forRing(data, stride, grown(p, kMargin).intersected(all), p,
                    [&](std::uint32_t* px, std::size_t n) {
                        std::copy_n(ring.begin() + std::ptrdiff_t(at), n, px);
                        at += n;
                    });
    }
    cairo_destroy(cr);
    cr = nullptr;
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

void Renderer::render(const DisplayObject& root, BitmapData& target, const Matrix& m, const Rect* clip,
                      bool smoothing) {
    const int w = target.width(), h = target.height();
    if (w <= 0 || h <= 0) return;
    PixelBox box{0, 0, w, h};
    // A clip takes the pixels whose centres it holds; without one the whole target is drawn.
    if (clip) box = box.intersected(PixelBox::covering(*clip));
    if (box.empty()) return;
    if (!target.transparent()) {
        // Opaque pixels are already in cairo's layout (alpha 255 everywhere): drawn in place.
        impl_->paint(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.data()),
                                                         CAIRO_FORMAT_ARGB32, w, h, w * 4),
                     root, m, {box}, smoothing);
    } else {
        impl_->renderTransparent(root, target, m, box, smoothing);
    }
    target.touch();
    // Only now are the cached surfaces out of use and free to be dropped.
    finishRender();
}

void Renderer::finishRender() {
    impl_->evict();
    text_.endFrame();
}

void Renderer::Impl::renderTransparent(const DisplayObject& root, BitmapData& target, const Matrix& m,
                                       const PixelBox& box, bool smooth) {
    const int w = target.width(), h = target.height();
    Impl& d = *this;
    // The box and a margin around it are drawn in a scratch copy (premultiplied, cairo's layout) and
    // the box is copied back.
    const PixelBox work = grown(box, kMargin).intersected({0, 0, w, h});
    // The margin is cut at the target's sides, so the work box can begin at the box itself.
    const int ww = work.right - work.left, wh = work.bottom - work.top;
    d.scratch.resize(std::size_t(ww) * std::size_t(wh));
    for (int y = work.top; y < work.bottom; ++y) {
        const std::uint32_t* in = target.data() + std::size_t(y) * std::size_t(w) + std::size_t(work.left);
        std::uint32_t* out = d.scratch.data() + std::size_t(y - work.top) * std::size_t(ww);
        for (int x = 0; x < ww; ++x) {
            const std::uint32_t p = in[x], a = p >> 24;
            if (a == 255) {
                out[x] = p;
                continue;
            }
            // Rounds like the copy in sourceOf(). Alpha 0 needs no case of its own: (c * 0 + 127)
            // / 255 is 0.
            auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            out[x] = a << 24 | mul((p >> 16) & 0xFF) << 16 | mul((p >> 8) & 0xFF) << 8 | mul(p & 0xFF);
        }
    }
    // The scratch copy is passed as one box covering all of it, so paint() draws it straight
    // through and saves no ring. Moving the matrix puts the work box's corner at (0, 0).
    d.paint(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(d.scratch.data()),
                                                CAIRO_FORMAT_ARGB32, ww, wh, ww * 4),
            root, m.then(Matrix::translation(-work.left, -work.top)), {PixelBox{0, 0, ww, wh}}, smooth);
    // Only the box is written back; the margin stays in the scratch copy and the target's pixels
    // around the box keep their values.
    for (int y = box.top; y < box.bottom; ++y) {
        const std::uint32_t* in = d.scratch.data() + std::size_t(y - work.top) * std::size_t(ww) +
                                  std::size_t(box.left - work.left);
        std::uint32_t* out = target.data() + std::size_t(y) * std::size_t(w) + std::size_t(box.left);
        for (int x = 0; x < box.right - box.left; ++x) {
            const std::uint32_t p = in[x], a = p >> 24;
            if (a == 255 || a == 0) {
                out[x] = a ? p : 0;
                continue;
            }
            // The reverse of premultiplying: 100 at alpha 128 gives (25500 + 64) / 128 = 199. The
            // cap at 255 keeps a channel from spilling into the next one.
            auto div = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
            out[x] = a << 24 | div((p >> 16) & 0xFF) << 16 | div((p >> 8) & 0xFF) << 8 | div(p & 0xFF);
        }
    }
}

void Renderer::renderStage(const Stage& stage, BitmapData& target, const DisplayObject* overlay,
                           const Rect* clip) {
    render(stage, target, stage.deviceTransform(), clip);
    // Second, so that it lies over the stage, and without the device transform.
    if (overlay) render(*overlay, target, {}, clip);
}

void Renderer::renderStage(const Stage& stage, BitmapData& target, const DisplayObject* overlay,
                           const std::vector<Rect>& parts) {
    // A transparent target needs its own conversion to and from premultiplied pixels, so each part
    // becomes a separate render.
    if (target.transparent()) {
        for (const Rect& r : parts) renderStage(stage, target, overlay, &r);
        return;
    }
    renderStage(stage,
                PixelView{reinterpret_cast<unsigned char*>(target.data()), target.width(), target.height(),
                          target.width() * 4},
                overlay, parts);
    target.touch();
}

void Renderer::renderStage(const Stage& stage, const PixelView& target, const DisplayObject* overlay,
                           const std::vector<Rect>& parts) {
    if (!target.pixels || target.width <= 0 || target.height <= 0) return;
    std::vector<PixelBox> boxes;
    for (const Rect& r : parts) {
        const PixelBox b = PixelBox::covering(r).intersected({0, 0, target.width, target.height});
        if (!b.empty()) boxes.push_back(b);
    }
    // paint() needs at least one box.
    if (boxes.empty()) return;
    // Builds a fresh surface for each call, because paint() destroys the one it is given. All of
    // them share the target's pixels.
    auto surface = [&] {
        return cairo_image_surface_create_for_data(target.pixels, CAIRO_FORMAT_RGB24, target.width,
                                                   target.height, target.stride);
    };
    impl_->paint(surface(), stage, stage.deviceTransform(), boxes, false);
    if (overlay) impl_->paint(surface(), *overlay, {}, boxes, false);
    // Once for stage and overlay together, so what either of them used is judged after both.
    finishRender();
}

void Renderer::drawInto(BitmapData& dst, const DisplayObject& src, const Matrix& m, const Rect* clip,
                        bool smoothing) {
    render(src, dst, m, clip, smoothing);
}

std::uint64_t frameDigest(const Stage& stage, const DisplayObject* overlay) {
    std::vector<DrawItem> items;
    collectFrame(stage, overlay, items);
    Digest d;
    // The count goes in first, then the hashes in drawing order, so objects added, removed or
    // restacked also change the result.
    d.add(std::uint64_t(items.size()));
    for (const DrawItem& i : items) d.add(i.hash);
    return d.h;
}

// Gives the nested type its body here, where DrawItem is known.
struct FrameTracker::Items : std::vector<DrawItem> {};

FrameTracker::FrameTracker() : last_(std::make_unique<Items>()), now_(std::make_unique<Items>()) {}
FrameTracker::~FrameTracker() = default;

namespace {

double area(const Rect& r) { return r.width * r.height; }

// Boxes that only touch do not overlap: [0, 10) and [10, 20) stay two parts.
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// Adds a box (whole pixels, inside the target) to the damaged parts, merging as FrameTracker says.
void addDamage(std::vector<Rect>& parts, const Rect& box, const Rect& whole) {
    if (box.isEmpty() || !std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.width) ||
        !std::isfinite(box.height))
        return;
    const Rect in = box.intersected(whole);
    if (in.isEmpty()) return;
    // Rounded outward to whole pixels: from 2.3 to 7.1 becomes x = 2 with a width of 6.
    const double l = std::floor(in.x), t = std::floor(in.y);
    Rect r{l, t, std::ceil(in.right()) - l, std::ceil(in.bottom()) - t};
    // Keeps the parts free of overlaps: each one that meets the new box is taken out and joined
    // into it.
    for (std::size_t i = 0; i < parts.size();) {
        if (overlap(parts[i], r)) {
            r = r.united(parts[i]);
            parts.erase(parts.begin() + std::ptrdiff_t(i));
            i = 0;  // the union may meet one passed already
        } else {
            ++i;
        }
    }
    parts.push_back(r);
    while (parts.size() > FrameTracker::kMaxParts) {
        std::size_t bi = 0, bj = 1;
        double best = INFINITY;
        for (std::size_t i = 0; i < parts.size(); ++i)
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                // The area that merging the two would redraw needlessly. Two 10 by 10 boxes side
                // by side grow by 0, so they are joined before a distant pair.
                const double grows = area(parts[i].united(parts[j])) - area(parts[i]) - area(parts[j]);
                if (grows < best) best = grows, bi = i, bj = j;
            }
        const Rect u = parts[bi].united(parts[bj]);
        // bj is the larger index, so erasing it first leaves bi valid.
        parts.erase(parts.begin() + std::ptrdiff_t(bj));
        parts.erase(parts.begin() + std::ptrdiff_t(bi));
        // The union may overlap other parts, so it goes through the same steps. Each round removes
        // two parts and adds one at most, so this ends.
        addDamage(parts, u, whole);
    }
}

}  // namespace

std::vector<Rect> FrameTracker::update(const Stage& stage, const DisplayObject* overlay, int width,
                                       int height) {
    collectFrame(stage, overlay, *now_);
    const Rect whole{0, 0, double(width), double(height)};
    std::vector<Rect> parts;
    const Items &before = *last_, &now = *now_;
    // The usual case of a frame in which objects only changed in place can be compared index by
    // index.
    bool sameOrder = before.size() == now.size();
    for (std::size_t i = 0; sameOrder && i < now.size(); ++i) sameOrder = before[i].id == now[i].id;
    // With no earlier frame to compare with, or another target size, everything counts as damaged.
    if (!valid_ || width != width_ || height != height_) {
        addDamage(parts, whole, whole);
    } else if (sameOrder) {
        // Both boxes are needed: the old one to uncover what the object leaves behind, the new one
        // to draw it.
        for (std::size_t i = 0; i < now.size(); ++i)
            if (before[i].hash != now[i].hash) {
                addDamage(parts, before[i].box, whole);
                addDamage(parts, now[i].box, whole);
            }
    } else {
        // Objects came, went or changed places: matched by identity. An object drawn now below one
        // that was drawn above it before has changed too (where they overlap).
        std::unordered_map<const void*, std::size_t> at;
        at.reserve(before.size());
        // If one object was listed twice before, matching by address would be ambiguous. Then
        // nothing is matched, and the boxes of both frames are all damaged.
        bool unique = true;
        for (std::size_t i = 0; i < before.size(); ++i) unique = at.emplace(before[i].id, i).second && unique;
        std::vector<char> kept(before.size(), 0);
        // The highest earlier position met so far. With A, B before and B, A now, B sets it to 1
        // and A, at 0, is found to have moved below it.
        std::size_t highest = 0;
        bool any = false;
        for (const DrawItem& item : now) {
            const auto it = unique ? at.find(item.id) : at.end();
            // Either new, or its earlier item has been matched already; only the present box needs
            // drawing.
            if (it == at.end() || kept[it->second]) {
                addDamage(parts, item.box, whole);
                continue;
            }
            const std::size_t j = it->second;
            kept[j] = 1;
            if (before[j].hash != item.hash || (any && j < highest)) {
                addDamage(parts, before[j].box, whole);
                addDamage(parts, item.box, whole);
            }
            highest = std::max(highest, j), any = true;
        }
        // Items without a match are gone, and what lay beneath them has to be drawn again.
        for (std::size_t j = 0; j < before.size(); ++j)
            if (!kept[j]) addDamage(parts, before[j].box, whole);
    }
    // This frame becomes the one the next call compares with, so the caller has to draw the
    // returned parts before then. The old list's memory is reused.
    std::swap(last_, now_);
    valid_ = true;
    width_ = width, height_ = height;
    return parts;
}

// The next update() then returns the whole target, for when its pixels are no longer those last
// drawn.
void FrameTracker::reset() { valid_ = false; }

Renderer& defaultRenderer() {
    // Built on first use. The free functions below share its caches and drawing state, so their
    // calls must not overlap.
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
