#include "runtime/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace rt {

Renderer::Renderer(std::string fontPath) : text_(std::move(fontPath)) {}

void Renderer::render(const DisplayObject& root, BitmapData& target, const Matrix& m, const Rect* clip,
                      bool smoothing) {
    render(root, surfaceOf(target), m, clip, smoothing);
    target.touch();
}

void Renderer::render(const DisplayObject& root, const Surface& target, const Matrix& m, const Rect* clip,
                      bool smoothing) {
    if (!target.pixels || target.width <= 0 || target.height <= 0) return;
    PixelBox box{0, 0, target.width, target.height};
    if (clip) box = box.intersected(PixelBox::covering(*clip));
    if (box.empty()) return;
    target_ = target;
    smoothing_ = smoothing;
    masks_.clear();
    collectMasks(root);
    ++tick_;
    draw(root, m, 1.0, box, true);
    evictShapes();
    text_.endFrame();
}

void Renderer::renderStage(const Stage& stage, BitmapData& target) {
    render(stage, target, stage.deviceTransform());
}

void Renderer::drawInto(BitmapData& dst, const DisplayObject& src, const Matrix& m, const Rect* clip,
                        bool smoothing) {
    render(src, dst, m, clip, smoothing);
}

void Renderer::collectMasks(const DisplayObject& o) {
    if (o.mask()) masks_.insert(o.mask().get());
    if (!o.isContainer()) return;
    for (const auto& c : static_cast<const DisplayObjectContainer&>(o).children())
        if (c) collectMasks(*c);
}

void Renderer::draw(const DisplayObject& o, const Matrix& parent, double alpha, const PixelBox& clipIn,
                    bool isRoot) {
    Matrix m = parent;
    if (!isRoot) {
        if (!o.visible() || masks_.count(&o)) return;
        alpha *= o.alpha();
        m = o.matrix().then(parent);
    }
    if (!(alpha > 0)) return;
    PixelBox clip = clipIn;
    if (o.mask()) {
        clip = clip.intersected(PixelBox::covering(m.mapRect(o.mask()->getBounds(&o))));
        if (clip.empty()) return;
    }

    switch (o.kind()) {
        case DisplayKind::Stage: {
            const std::uint32_t bg = 0xFF000000u | (static_cast<const Stage&>(o).color() & 0xFFFFFF);
            for (int y = clip.top; y < clip.bottom; ++y) {
                std::uint32_t* row = target_.pixels + std::ptrdiff_t(y) * target_.stride;
                std::fill(row + clip.left, row + clip.right, bg);
            }
            break;
        }
        case DisplayKind::Shape:
            drawGraphics(o, static_cast<const Shape&>(o).graphics(), m, alpha, clip);
            break;
        case DisplayKind::Bitmap: {
            const auto& b = static_cast<const Bitmap&>(o);
            if (b.bitmapData())
                drawBitmapData(target_, clip, *b.bitmapData(), m, alpha, b.smoothing() || smoothing_);
            break;
        }
        case DisplayKind::Text:
            drawText(static_cast<const TextField&>(o), m, alpha, clip);
            break;
        default:
            if (const auto* s = dynamic_cast<const Sprite*>(&o))
                drawGraphics(o, s->graphics(), m, alpha, clip);
            break;
    }

    if (!o.isContainer()) return;
    for (const auto& c : static_cast<const DisplayObjectContainer&>(o).children())
        if (c) draw(*c, m, alpha, clip, false);
}

void Renderer::rasterizeGraphics(const Graphics& g, const Matrix& m, const PixelBox& limit,
                                 std::vector<CoverageMask>& out) {
    const auto& fills = g.fills();
    out.resize(fills.size() * 2);
    const double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    for (std::size_t i = 0; i < fills.size(); ++i) {
        const Graphics::Fill& f = fills[i];
        out[2 * i].clear();
        out[2 * i + 1].clear();
        if (f.filled && f.alpha > 0) {
            raster_.clear();
            for (const auto& path : f.paths) {
                scratch_.clear();
                for (const Point& p : path) scratch_.push_back(m.apply(p));
                raster_.addPolygon(scratch_);
            }
            raster_.rasterize(limit, FillRule::EvenOdd, out[2 * i]);
        }
        if (f.lineThickness > 0 && f.lineAlpha > 0) {
            raster_.clear();
            const double t = std::max(1.0, f.lineThickness * scale);
            for (const auto& path : f.paths) {
                scratch_.clear();
                for (const Point& p : path) scratch_.push_back(m.apply(p));
                // Every path is outlined as a closed shape (a two-point path is just its segment).
                addStroke(raster_, scratch_, true, t);
            }
            raster_.rasterize(limit, FillRule::NonZero, out[2 * i + 1]);
        }
    }
}

void Renderer::drawGraphics(const DisplayObject& owner, const Graphics& g, const Matrix& m, double alpha,
                            const PixelBox& clip) {
    if (g.empty()) return;
    const std::vector<CoverageMask>* masks = &scratchMasks_;
    std::weak_ptr<const DisplayObject> weak = owner.weak_from_this();
    if (weak.expired()) {
        rasterizeGraphics(g, m, clip, scratchMasks_);
    } else {
        ShapeEntry& e = shapes_[&owner];
        const bool sameOwner = !e.owner.owner_before(weak) && !weak.owner_before(e.owner);
        if (!e.built || !sameOwner || e.version != g.version() || !(e.m == m) || e.targetW != target_.width ||
            e.targetH != target_.height) {
            e.owner = weak;
            e.version = g.version();
            e.m = m;
            e.targetW = target_.width, e.targetH = target_.height;
            rasterizeGraphics(g, m, {0, 0, target_.width, target_.height}, e.masks);
            e.built = true;
        }
        e.lastUse = tick_;
        masks = &e.masks;
    }
    const auto& fills = g.fills();
    for (std::size_t i = 0; i < fills.size() && 2 * i + 1 < masks->size(); ++i) {
        compositeMask(target_, clip, (*masks)[2 * i], fills[i].color, fills[i].alpha * alpha);
        compositeMask(target_, clip, (*masks)[2 * i + 1], fills[i].lineColor, fills[i].lineAlpha * alpha);
    }
}

void Renderer::evictShapes() {
    constexpr std::uint64_t kKeepRenders = 30;
    constexpr std::size_t kMaxBytes = std::size_t(64) << 20;
    std::size_t bytes = 0;
    for (auto it = shapes_.begin(); it != shapes_.end();) {
        if (it->second.owner.expired() || it->second.lastUse + kKeepRenders < tick_) {
            it = shapes_.erase(it);
            continue;
        }
        for (const auto& mk : it->second.masks) bytes += mk.bytes();
        ++it;
    }
    if (bytes > kMaxBytes) shapes_.clear();
}

void Renderer::drawText(const TextField& t, const Matrix& m, double alpha, const PixelBox& clip) {
    const double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    if (!(scale > 0) || !std::isfinite(scale)) return;
    double used = 1;
    auto bitmap = text_.rasterize(t, scale, used);
    if (!bitmap) return;
    Matrix bm = Matrix{1 / used, 0, 0, 1 / used, 0, 0}.then(m);
    // Upright at its own size: place on whole pixels and sample nearest, so glyphs stay crisp.
    const bool upright = std::fabs(bm.a - 1) < 1e-6 && std::fabs(bm.d - 1) < 1e-6 && std::fabs(bm.b) < 1e-9 &&
                         std::fabs(bm.c) < 1e-9;
    if (upright) bm = Matrix::translation(std::round(bm.tx), std::round(bm.ty));
    drawBitmapData(target_, clip, *bitmap, bm, alpha, !upright);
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
