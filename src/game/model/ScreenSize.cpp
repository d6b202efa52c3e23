/*
 * Fits the 1024 by 768 design to the device by height: the scaled height comes to 768 and the
 * scaled width varies with the screen's shape. update() derives the whole layout from the width
 * and height in the shared state. center() and position() run it on demand, while the header's
 * other getters return the starting values until it has run.
 */
#include "game/model/ScreenSize.h"

#include "game/model/AppContext.h"
#include "game/utils/TextValues.h"
#include "runtime/core/trace.h"

namespace tovina {

ScreenSize::ClassState& ScreenSize::classState() { return AppContext::current().get<ClassState>(); }

void ScreenSize::update() {
    ClassState& s = classState();
    const int width = s.width, height = s.height;
    double w = width, h = height;
    if (w <= 0 || h <= 0) {
        rt::trace("ScreenSize: no screen size (" + std::to_string(width) + "x" + std::to_string(height) +
                  "), using the design size");
        w = DEFAULT_WIDTH;
        h = DEFAULT_HEIGHT;
    }
    // A 1920 by 1080 screen gives 768 / 1080 = 0.711, so a scaled width of 1365.3 and a position.x
    // of 682.7 - 512 = 170.7.
    s.screenScale = DEFAULT_HEIGHT / h;
    s.scaledWidth = w * s.screenScale;
    s.scaledHeight = h * s.screenScale;
    s.center = {s.scaledWidth * 0.5, s.scaledHeight * 0.5};
    s.position = {s.center.x - DEFAULT_WIDTH / 2, s.center.y - DEFAULT_HEIGHT / 2};
    // 64 is half of 1152 - 1024, so past it the screen is wider than MAX_WIDTH and the rest
    // becomes side margins: (1365.3 - 1152) / 2, cut to 106.
    if (s.position.x > 64) {
        s.marginX = static_cast<int>((s.scaledWidth - MAX_WIDTH) / 2);
        s.isWideScreen = true;
        s.visible = {s.center.x - MAX_WIDTH / 2, 0, MAX_WIDTH, s.scaledHeight};
    } else {
        // A narrower screen than before drops the wide-screen values.
        s.marginX = 0;
        s.isWideScreen = false;
        s.visible = {0, 0, DEFAULT_WIDTH, s.scaledHeight};
    }
    // Setting a new width or height does not clear this flag, so update() must then be called
    // again.
    s.updated = true;
}

rt::Point ScreenSize::center() {
    if (!classState().updated) update();
    return classState().center;
}

rt::Point ScreenSize::position() {
    if (!classState().updated) update();
    return classState().position;
}

std::string ScreenSize::toString() {
    const ClassState& s = classState();
    auto n = TextValues::formatNumber;
    auto pt = [&](rt::Point p) { return "(x=" + n(p.x) + ", y=" + n(p.y) + ")"; };
    return "[ScreenSize]\n\twidth: " + std::to_string(s.width) + "\n\theight: " + std::to_string(s.height) +
           "\n\tscreenScale: " + n(s.screenScale) + "\n\tscaledWidth: " + n(s.scaledWidth) +
           "\n\tscaledHeight: " + n(s.scaledHeight) + "\n\tcenter: " + pt(s.center) +
           "\n\tposition: " + pt(s.position) + "\n\tmarginX: " + std::to_string(s.marginX) +
           "\n\tmarginY: " + std::to_string(s.marginY) + "\n\tvisible: (x=" + n(s.visible.x) +
           ", y=" + n(s.visible.y) + ", w=" + n(s.visible.width) + ", h=" + n(s.visible.height) +
           ")\n\tisWideScreen: " + (s.isWideScreen ? "true" : "false") + "\n";
}

}  // namespace tovina
