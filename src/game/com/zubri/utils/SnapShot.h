#pragma once
// A bitmap copy of a display object, drawn once when made. It frees its pixels in dispose(),
// which runs by itself when the snapshot leaves the stage (disposeOnRemoved).
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/core/display.h"

namespace tovina {

class SnapShot : public rt::Bitmap {
  public:
    static constexpr int MAX_SIDE = 8192;

    // A width or height of 0 takes the object's current one. `quality` is kept for the record:
    // the renderer draws every quality alike. `fillColor` is 0xAARRGGBB.
    explicit SnapShot(const rt::DisplayObject& object, double width = 0, double height = 0,
                      std::string quality = "", bool smoothing = true,
                      std::optional<rt::Matrix> matrix = std::nullopt,
                      std::optional<rt::Rect> clipRect = std::nullopt, bool transparent = true,
                      std::string pixelSnapping = "auto", std::uint32_t fillColor = 0);
    ~SnapShot() override;

    void dispose();
    bool disposeOnRemoved() const { return disposeOnRemoved_; }
    void setDisposeOnRemoved(bool v) { disposeOnRemoved_ = v; }
    const std::string& quality() const { return quality_; }
    const std::string& pixelSnapping() const { return pixelSnapping_; }

  private:
    bool disposeOnRemoved_ = true;
    rt::Subscription onRemoved_;
    std::string quality_, pixelSnapping_;
};

}  // namespace tovina
