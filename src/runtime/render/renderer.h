#pragma once
// The renderer of the display tree, on cairo's image backend (composited by pixman). The same code
// draws window frames, headless frames, screenshots and snapshots, so every mode shows the same
// pixels.
//
// What it draws, depth first in child order:
// - the root itself is drawn in its own coordinates through `m` (its own transform, alpha and
//   visibility are not applied, as when a snapshot is taken of it); a Stage root first fills the
//   clip area with its background colour;
// - children are drawn through their transforms, with alpha multiplied down the tree;
//   invisible objects (and everything under them) are skipped;
// - an object with a mask is clipped to the mask's filled shape in target space: the fills of its
//   own graphics (whatever its visibility) and of its visible descendants' by the even-odd rule,
//   pictures and text by their boxes; edges that are all horizontal and vertical cut at pixel
//   centres, others are anti-aliased; an object serving as someone's mask is not drawn itself;
// - a vector drawing of a dozen points or more that is not made of upright boxes is drawn once into
//   a picture per transform (its translation rounded to a quarter pixel) and composited from it
//   wherever it moves, but only when that draws what drawing it directly draws: at full alpha, or
//   when it paints one layer (one fill's inside or one outline); faded, a drawing of several layers
//   is drawn directly, each fill and outline faded on its own so that they show through each other;
// - vector fills (even-odd over all paths of a fill, anti-aliased, in a colour or a gradient), then
//   their outlines (closed, mitred) or open strokes (round ends and joins);
// - bitmaps through their full transform, bilinear when the bitmap or the call asks for smoothing,
//   else nearest;
// - text fields in the field's colour, aligned and wrapped inside the box, clipped to it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/display.h"
#include "runtime/core/stage.h"
#include "runtime/render/text.h"

namespace rt {

// Opaque pixels drawn in place: rows of 0x..RRGGBB words (the top byte is not kept), `stride` bytes
// apart, as a window's surface holds them.
struct PixelView {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    int stride = 0;
};

class Renderer {
  public:
    // `fontPath` empty: the system's DejaVu Sans (text draws nothing, with one trace line, if missing).
    explicit Renderer(std::string fontPath = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws `root` into `target` through `m` (root coordinates -> target pixels), only inside
    // `clip` (target pixels) when given. `smoothing` makes every bitmap bilinear.
    void render(const DisplayObject& root, BitmapData& target, const Matrix& m, const Rect* clip = nullptr,
                bool smoothing = false);
    // A frame of the stage: through deviceTransform() (ShowAll), background over the whole target;
    // then `overlay` (in target pixels) over it when given. Only inside `clip` when given.
    void renderStage(const Stage& stage, BitmapData& target, const DisplayObject* overlay = nullptr,
                     const Rect* clip = nullptr);
    // The same frame drawn only inside `parts` (target pixels), over what the target holds: an
    // opaque target is drawn in place, the tree drawn once per part (parts near each other merged
    // first), each time clipped to that part and a small margin whose pixels are put back after.
    void renderStage(const Stage& stage, BitmapData& target, const DisplayObject* overlay,
                     const std::vector<Rect>& parts);
    void renderStage(const Stage& stage, const PixelView& target, const DisplayObject* overlay,
                     const std::vector<Rect>& parts);
    // A snapshot of `src` drawn over `dst` (the same drawing as render()).
    void drawInto(BitmapData& dst, const DisplayObject& src, const Matrix& m, const Rect* clip = nullptr,
                  bool smoothing = false);

    bool fontAvailable() { return text_.fontAvailable(); }

  private:
    void finishRender();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    TextRasterizer text_;
};

// A digest of everything renderStage() would draw for this stage and overlay: equal digests give
// equal frames, so a caller may skip drawing while it stays the same. Costs a walk of the visible
// tree, no pixels.
std::uint64_t frameDigest(const Stage& stage, const DisplayObject* overlay = nullptr);

// Tells, frame by frame, what parts of the target a stage frame changes: rectangles of whole target
// pixels outside which it equals the frame before (none when it stays the same). A frame drawn only
// inside them over the previous one is the full frame. Each changed object (one under a mask changes
// with the mask's filled shape too) gives the boxes it covered before and covers now; boxes that
// overlap are merged, and while there are more than kMaxParts the two whose union adds the least area
// are.
class FrameTracker {
  public:
    static constexpr std::size_t kMaxParts = 12;
    FrameTracker();
    ~FrameTracker();
    std::vector<Rect> update(const Stage& stage, const DisplayObject* overlay, int width, int height);
    // The next update() reports the whole target (the target was drawn over or replaced).
    void reset();

  private:
    struct Items;
    std::unique_ptr<Items> last_, now_;
    bool valid_ = false;
    int width_ = 0, height_ = 0;
};

// One renderer for the process (created on first use).
Renderer& defaultRenderer();

void render(const DisplayObject& root, BitmapData& target, const Matrix& m, const Rect* clip = nullptr,
            bool smoothing = false);
void drawInto(BitmapData& dst, const DisplayObject& src, const Matrix& m, const Rect* clip = nullptr,
              bool smoothing = false);

}  // namespace rt
