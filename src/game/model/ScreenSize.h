#pragma once
// Layout metrics of the 1024 by 768 design scaled to the screen height (class-level). Wide
// screens show up to 1152 design pixels.
#include <string>

#include "runtime/core/geom.h"

namespace tovina {

class ScreenSize {
  public:
    ScreenSize() = delete;

    static constexpr double DEFAULT_WIDTH = 1024;
    static constexpr double DEFAULT_HEIGHT = 768;
    static constexpr double MAX_WIDTH = 1152;

    // The class-level values, one set per application context.
    struct ClassState {
        // Screen size in device pixels, landscape (the shell sets them).
        int width = 1024;
        int height = 768;
        double screenScale = 1;
        double scaledWidth = 0, scaledHeight = 0;
        rt::Point center, position;
        int marginX = 0, marginY = 0;
        rt::Rect visible;
        bool isWideScreen = false;
        bool updated = false;
    };
    static ClassState& classState();

    // Recomputes every value from `width` and `height`. A size of 0 or less on either side
    // counts as the design size (with a trace line).
    static void update();

    static double screenScale() { return classState().screenScale; }
    static double scaledWidth() { return classState().scaledWidth; }
    static double scaledHeight() { return classState().scaledHeight; }
    // Both run update() first when it has not run yet.
    static rt::Point center();
    static rt::Point position();
    static int marginX() { return classState().marginX; }
    static int marginY() { return classState().marginY; }
    static const rt::Rect& visible() { return classState().visible; }
    static bool isWideScreen() { return classState().isWideScreen; }
    static bool updated() { return classState().updated; }
    static rt::Point resolution() { return {double(classState().width), double(classState().height)}; }

    static std::string toString();
};

}  // namespace tovina
