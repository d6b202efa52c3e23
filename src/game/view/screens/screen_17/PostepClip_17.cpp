/*
 * Moves the bar by two values: the visible width and the step added to it in each update.
 * `setStep` renews the step, and `frameUpdate` applies it, redraws, checks the stars and lowers it
 * again. The update ends itself at an empty or a full bar; only an empty one can be started again
 * by `setStep`. Star thresholds are read when the clip reaches the stage.
 */
#include "game/view/screens/screen_17/PostepClip_17.h"

#include <cmath>

#include "game/control/FrameTicker.h"
#include "game/events/GameDispatcher.h"
#include "game/events/StarEvent.h"
#include "game/model/StarsParam.h"
#include "runtime/core/runtime.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"

namespace tovina {

PostepClip_17::PostepClip_17() {
    _arrival = listen(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        // Events aimed at other objects are passed over. The first arrival of the clip itself ends
        // the listening, so the stars are set up once.
        if (e.target() != this) return;
        _arrival.reset();
        setUpStars();
    });
}

std::shared_ptr<rt::MovieClip> PostepClip_17::star(int i) const {
    return child<rt::MovieClip>("star_" + std::to_string(i + 1));
}

void PostepClip_17::setUpStars() {
    const std::vector<int>* stars = StarsParam::stars();
    for (int i = 0; i < STARS_COUNT; ++i) {
        _thresholds[std::size_t(i)] = -1;
        // A star beyond the screen's vector is no star of this edition: left as the artwork shows it.
        if (!stars || i >= int(stars->size())) continue;
        auto clip = star(i);
        if (!clip) continue;
        // An entry of 0 is a star still to be won, at the width that equals its x cut to a whole
        // number: x 200.7 gives 200. Other entries show the star as found and keep -1.
        if ((*stars)[std::size_t(i)] == 0) {
            clip->gotoAndStop(1);
            _thresholds[std::size_t(i)] = static_cast<int>(clip->x());
        } else {
            clip->gotoAndStop("found");
        }
    }
}

void PostepClip_17::init() {
    if (_inited) return;
    _inited = true;
    rt::ClassSpace* space = rt::ClassSpace::current();
    auto picture = space ? space->instantiateAs<rt::Bitmap>(PICTURE) : nullptr;
    _full = picture ? picture->bitmapData() : nullptr;
    if (!_full) rt::trace(std::string("dome game: no bar picture ") + PICTURE);
    // Without the picture the width is 0, so the first update with a positive step already counts
    // as full and the game moves on.
    _w = _full ? _full->width() : 0;
    _h = _full ? _full->height() : 0;
    _visibleWidth = 0;
    _shown =
        rt::make<rt::Bitmap>(std::make_shared<rt::BitmapData>(std::max(_w, 1), std::max(_h, 1), true, 0));
    addChildAt(_shown, 0);  // under the stars
    _ticker = FrameTicker::getInstance().listen(this);
}

void PostepClip_17::setStep(double value) {
    if (_finished) return;
    _step = value;
    if (_inited && !_ticker) _ticker = FrameTicker::getInstance().listen(this);
}

void PostepClip_17::frameUpdate() {
    if (_finished) return;
    // One press on an empty bar gives widths 9, 15, 18 and 18, then 3 less each frame, and the
    // tenth update finds it empty and stops.
    const double n = _visibleWidth + _step;
    if (n <= 0) {
        _ticker.reset();
        if (_visibleWidth > 0) {
            _visibleWidth = 0;
            redraw();
        }
    } else if (n >= _w) {
        // The width is held at `_w`, so the last push does not overshoot. Stars are still checked
        // after `finish`, since this push may have reached one.
        _visibleWidth = _w;
        redraw();
        finish();
        examineStars();
    } else {
        _visibleWidth = n;
        redraw();
        if (_step > 0) examineStars();
    }
    if (_step > -DECREASE_STEP) _step -= DECREASE_STEP;
}

void PostepClip_17::finish() {
    _ticker.reset();
    // Set before the callback, so that a `setStep` made from within it does nothing.
    _finished = true;
    if (auto fn = onFinish) fn();
}

void PostepClip_17::examineStars() {
    for (int i = 0; i < STARS_COUNT; ++i) {
        const int threshold = _thresholds[std::size_t(i)];
        const std::vector<int>* stars = StarsParam::stars();
        // The entries are read afresh here, so a star is announced only while its entry is still
        // 0.
        if (threshold == -1 || _visibleWidth < threshold || !stars || i >= int(stars->size()) ||
            (*stars)[std::size_t(i)] != 0)
            continue;
        StarEvent e(StarEvent::STAR_SELECTED, i);
        GameDispatcher::getInstance().dispatchEvent(e);
        if (auto clip = star(i)) clip->play();
    }
}

void PostepClip_17::redraw() {
    if (!_shown || !_shown->bitmapData()) return;
    rt::BitmapData& shown = *_shown->bitmapData();
    // The strip is cleared first, or a shrinking bar would leave its old columns standing.
    shown.fillRect(shown.rect(), 0);
    const int columns = static_cast<int>(_visibleWidth);
    if (_full && columns > 0) shown.copyPixels(*_full, rt::Rect{0, 0, double(columns), double(_h)}, {0, 0});
}

void PostepClip_17::dispose() {
    _ticker.reset();
    _arrival.reset();
    if (_shown) {
        if (_shown->parent()) _shown->parent()->removeChild(_shown.get());
        _shown->setBitmapData(nullptr);
        _shown.reset();
    }
    _full.reset();
    _w = _h = 0;
    _visibleWidth = 0;
    _step = 0;
    _thresholds = {-1, -1};
    onFinish = nullptr;
    _inited = false;
    _finished = false;
}

}  // namespace tovina
