#include "game/model/ScreenSize.h"

#include "game/utils/TextValues.h"
#include "runtime/core/trace.h"

namespace tovina {

void ScreenSize::update() {
    double w = width, h = height;
    if (w <= 0 || h <= 0) {
        rt::trace("ScreenSize: no screen size (" + std::to_string(width) + "x" + std::to_string(height) +
                  "), using the design size");
        w = DEFAULT_WIDTH;
        h = DEFAULT_HEIGHT;
    }
    screenScale_ = DEFAULT_HEIGHT / h;
    scaledWidth_ = w * screenScale_;
    scaledHeight_ = h * screenScale_;
    center_ = {scaledWidth_ * 0.5, scaledHeight_ * 0.5};
    position_ = {center_.x - DEFAULT_WIDTH / 2, center_.y - DEFAULT_HEIGHT / 2};
    if (position_.x > 64) {
        marginX_ = static_cast<int>((scaledWidth_ - MAX_WIDTH) / 2);
        isWideScreen_ = true;
        visible_ = {center_.x - MAX_WIDTH / 2, 0, MAX_WIDTH, scaledHeight_};
    } else {
        // A narrower screen than before drops the wide-screen values.
        marginX_ = 0;
        isWideScreen_ = false;
        visible_ = {0, 0, DEFAULT_WIDTH, scaledHeight_};
    }
    updated_ = true;
}

rt::Point ScreenSize::center() {
    if (!updated_) update();
    return center_;
}

rt::Point ScreenSize::position() {
    if (!updated_) update();
    return position_;
}

std::string ScreenSize::toString() {
    auto n = TextValues::formatNumber;
    auto pt = [&](rt::Point p) { return "(x=" + n(p.x) + ", y=" + n(p.y) + ")"; };
    return "[ScreenSize]\n\twidth: " + std::to_string(width) + "\n\theight: " + std::to_string(height) +
           "\n\tscreenScale: " + n(screenScale_) + "\n\tscaledWidth: " + n(scaledWidth_) +
           "\n\tscaledHeight: " + n(scaledHeight_) + "\n\tcenter: " + pt(center_) +
           "\n\tposition: " + pt(position_) + "\n\tmarginX: " + std::to_string(marginX_) +
           "\n\tmarginY: " + std::to_string(marginY_) + "\n\tvisible: (x=" + n(visible_.x) +
           ", y=" + n(visible_.y) + ", w=" + n(visible_.width) + ", h=" + n(visible_.height) +
           ")\n\tisWideScreen: " + (isWideScreen_ ? "true" : "false") + "\n";
}

void ScreenSize::resetClassState() {
    width = 1024;
    height = 768;
    screenScale_ = 1;
    scaledWidth_ = scaledHeight_ = 0;
    center_ = position_ = {};
    marginX_ = marginY_ = 0;
    visible_ = {};
    isWideScreen_ = false;
    updated_ = false;
}

}  // namespace tovina
