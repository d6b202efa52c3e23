#pragma once
// The progress bar of the dome game. Each press sets the per-frame step to 9; every frame the
// visible width grows by the step, which then drops by 3 down to -3, so a press adds 9, 6, 3 and 0
// on the next four frames and the bar then shrinks by 3 a frame. The bar shows the leftmost
// columns of the library bitmap `s17_shape_black`. The stars `star_1` and `star_2` on it are won
// ("starSelected" with 0 or 1) when the growing bar reaches them; a full bar calls `onFinish`
// and stays full.
#include <array>
#include <functional>
#include <memory>

#include "game/interfaces/IDisposable.h"
#include "game/interfaces/IFrameUpdatable.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/subscription.h"

namespace tovina {

class PostepClip_17 : public rt::Sprite, public IDisposable, public IFrameUpdatable {
  public:
    static constexpr const char* CLASS_NAME = "PostepClip_17";
    static constexpr const char* PICTURE = "s17_shape_black";
    static constexpr double DECREASE_STEP = 3;
    static constexpr int STARS_COUNT = 2;

    PostepClip_17();

    std::function<void()> onFinish;

    // Takes the picture and starts the per-frame update; only the first call acts.
    void init();
    // Sets the per-frame change (nothing once the bar is full) and restarts a stopped update.
    void setStep(double value);
    void frameUpdate() override;
    void dispose() override;

    double visibleWidth() const { return _visibleWidth; }
    double step() const { return _step; }
    int pictureWidth() const { return _w; }
    bool inited() const { return _inited; }
    bool finished() const { return _finished; }
    bool updating() const { return static_cast<bool>(_ticker); }
    // The width each star is won at (-1: it cannot be won any more).
    const std::array<int, STARS_COUNT>& thresholds() const { return _thresholds; }
    const std::shared_ptr<rt::Bitmap>& shown() const { return _shown; }

  private:
    void setUpStars();
    void examineStars();
    void redraw();
    void finish();
    std::shared_ptr<rt::MovieClip> star(int i) const;

    std::shared_ptr<rt::BitmapData> _full;
    std::shared_ptr<rt::Bitmap> _shown;
    int _w = 0, _h = 0;
    double _visibleWidth = 0;
    double _step = 0;
    std::array<int, STARS_COUNT> _thresholds{-1, -1};
    bool _inited = false;
    bool _finished = false;
    rt::Subscription _ticker;
    rt::Subscription _arrival;
};

}  // namespace tovina
