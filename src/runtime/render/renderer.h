#pragma once
// The software renderer of the display tree. The same code draws window frames, headless frames,
// screenshots and snapshots, so every mode shows the same pixels.
//
// What it draws, depth first in child order:
// - the root itself is drawn in its own coordinates through `m` (its own transform, alpha and
//   visibility are not applied, as when a snapshot is taken of it); a Stage root first fills the
//   clip area with its background colour;
// - children are drawn through their transforms, with alpha multiplied down the tree;
//   invisible objects (and everything under them) are skipped;
// - an object with a mask is clipped to the mask's bounds in target space; an object serving as
//   someone's mask is not drawn itself;
// - vector fills (even-odd over all paths of a fill, anti-aliased) then their outlines;
// - bitmaps through their full transform, bilinear when the bitmap or the call asks for smoothing;
// - text fields in the field's colour, aligned and wrapped inside the box, clipped to it.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/core/display.h"
#include "runtime/core/stage.h"
#include "runtime/render/raster.h"
#include "runtime/render/text.h"

namespace rt {

class Renderer {
  public:
    // `fontPath` empty: the system's DejaVu Sans (text draws nothing, with one trace line, if missing).
    explicit Renderer(std::string fontPath = {});

    // Draws `root` into `target` through `m` (root coordinates -> target pixels), only inside
    // `clip` (target pixels) when given. `smoothing` makes every bitmap bilinear.
    void render(const DisplayObject& root, BitmapData& target, const Matrix& m, const Rect* clip = nullptr,
                bool smoothing = false);
    void render(const DisplayObject& root, const Surface& target, const Matrix& m, const Rect* clip = nullptr,
                bool smoothing = false);
    // A frame of the stage: through deviceTransform() (ShowAll), background over the whole target.
    void renderStage(const Stage& stage, BitmapData& target);
    // A snapshot of `src` drawn over `dst` (the same drawing as render()).
    void drawInto(BitmapData& dst, const DisplayObject& src, const Matrix& m, const Rect* clip = nullptr,
                  bool smoothing = false);

    bool fontAvailable() { return text_.fontAvailable(); }

  private:
    void draw(const DisplayObject& o, const Matrix& m, double alpha, const PixelBox& clip, bool isRoot);
    void drawGraphics(const DisplayObject& owner, const Graphics& g, const Matrix& m, double alpha,
                      const PixelBox& clip);
    void drawText(const TextField& t, const Matrix& m, double alpha, const PixelBox& clip);
    void collectMasks(const DisplayObject& o);

    void rasterizeGraphics(const Graphics& g, const Matrix& m, const PixelBox& limit,
                           std::vector<CoverageMask>& out);
    void evictShapes();

    // Coverage of a shape's fills and outlines as last drawn, reused while its graphics, its
    // matrix and the target size stay the same.
    struct ShapeEntry {
        std::weak_ptr<const DisplayObject> owner;
        std::uint64_t version = 0;
        Matrix m;
        int targetW = 0, targetH = 0;
        bool built = false;
        std::vector<CoverageMask> masks;  // two per fill: the fill, then its outline
        std::uint64_t lastUse = 0;
    };

    Surface target_;
    bool smoothing_ = false;
    std::unordered_set<const DisplayObject*> masks_;
    PolygonRaster raster_;
    std::vector<Point> scratch_;
    std::vector<CoverageMask> scratchMasks_;
    std::unordered_map<const DisplayObject*, ShapeEntry> shapes_;
    std::uint64_t tick_ = 0;
    TextRasterizer text_;
};

// One renderer for the process (created on first use).
Renderer& defaultRenderer();

void render(const DisplayObject& root, BitmapData& target, const Matrix& m, const Rect* clip = nullptr,
            bool smoothing = false);
void drawInto(BitmapData& dst, const DisplayObject& src, const Matrix& m, const Rect* clip = nullptr,
              bool smoothing = false);

}  // namespace rt
