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

    // Screen size in device pixels, landscape (the shell sets them).
    static inline int width = 1024;
    static inline int height = 768;

    // Recomputes every value from `width` and `height`. A size of 0 or less on either side
    // counts as the design size (with a trace line).
    static void update();

    static double screenScale() { return screenScale_; }
    static double scaledWidth() { return scaledWidth_; }
    static double scaledHeight() { return scaledHeight_; }
    // Both run update() first when it has not run yet.
    static rt::Point center();
    static rt::Point position();
    static int marginX() { return marginX_; }
    static int marginY() { return marginY_; }
    static const rt::Rect& visible() { return visible_; }
    static bool isWideScreen() { return isWideScreen_; }
    static bool updated() { return updated_; }
    static rt::Point resolution() { return {double(width), double(height)}; }

    static std::string toString();
    static void resetClassState();

  private:
    static inline double screenScale_ = 1;
    static inline double scaledWidth_ = 0, scaledHeight_ = 0;
    static inline rt::Point center_, position_;
    static inline int marginX_ = 0, marginY_ = 0;
    static inline rt::Rect visible_;
    static inline bool isWideScreen_ = false;
    static inline bool updated_ = false;
};

}  // namespace tovina
