/*
 * Draws a display object once into a bitmap of its own, at a whole-pixel size held to MAX_SIDE.
 * The pixels stay until dispose() runs, by hand or on removal from the stage.
 */
#include "game/com/zubri/utils/SnapShot.h"

#include <cmath>
#include <memory>

#include "runtime/core/trace.h"
#include "runtime/render/renderer.h"

namespace tovina {

namespace {

// NaN, infinities and sizes below 1 give 0, and the constructor then makes no bitmap data at all.
int side(double v) {
    if (!std::isfinite(v) || v < 1) return 0;
    return static_cast<int>(std::min<double>(v, SnapShot::MAX_SIDE));
}

}  // namespace

SnapShot::SnapShot(const rt::DisplayObject& object, double width, double height, std::string quality,
                   bool smoothing, std::optional<rt::Matrix> matrix, std::optional<rt::Rect> clipRect,
                   bool transparent, std::string pixelSnapping, std::uint32_t fillColor)
    : rt::Bitmap(nullptr, smoothing), quality_(std::move(quality)), pixelSnapping_(std::move(pixelSnapping)) {
    if (width == 0) width = object.width();
    if (height == 0) height = object.height();
    const int w = side(width), h = side(height);
    if (w > 0 && h > 0) {
        // Losing a fraction, as from 100.5 to 100, passes this test too; the inner one keeps the
        // message for a side at the limit.
        if (w < width || h < height)
            if (w == MAX_SIDE || h == MAX_SIDE)
                rt::trace("SnapShot: size cut to " + std::to_string(MAX_SIDE) + " pixels");
        // An opaque bitmap gets its fill's alpha forced to 255.
        auto data = std::make_shared<rt::BitmapData>(w, h, transparent,
                                                     transparent ? fillColor : (fillColor | 0xFF000000u));
        const rt::Matrix m = matrix.value_or(rt::Matrix{});
        rt::drawInto(*data, object, m, clipRect ? &*clipRect : nullptr, smoothing);
        setBitmapData(std::move(data));
    }
    if (disposeOnRemoved_)
        onRemoved_ = listen(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) {
            if (e.target() == this) dispose();
        });
}

SnapShot::~SnapShot() = default;

void SnapShot::dispose() {
    setBitmapData(nullptr);
    onRemoved_.reset();
}

}  // namespace tovina
