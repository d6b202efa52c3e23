/*
 * Steps one crack through its labelled frames, with `_stage` counting down from 4 and `_removing`
 * set while the vanish plays. `init` resets both, so a crack that has left its parent can be
 * placed again.
 */
#include "game/view/screens/screen_17/Crack_17.h"

#include "game/utils/RandomSource.h"
#include "runtime/core/display.h"

namespace tovina {

Crack_17::Crack_17() {
    setMouseEnabled(false);
    setMouseChildren(false);
    stop();
}

void Crack_17::init(int x, int y) {
    _removing = false;
    _stage = 4;
    gotoAndStop("r4");
    setX(x);
    setY(y);
    setRotation(static_cast<int>(-90 + RandomSource::random() * 180));
}

bool Crack_17::isClose(int x, int y, int distance) const {
    const int dx = static_cast<int>(x - this->x());
    const int dy = static_cast<int>(y - this->y());
    // Squares are compared, which spares a root. The edge counts as close: an offset of (66, 88)
    // gives 4356 + 7744 = 12100, just 110 squared.
    return dx * dx + dy * dy <= distance * distance;
}

void Crack_17::up() {
    if (_stage <= 1) {
        if (auto fn = onCompleted) fn(*this);
        return;
    }
    --_stage;
    gotoAndStop("r" + std::to_string(_stage));
}

void Crack_17::kill() {
    play();
    _removing = true;
}

void Crack_17::remove() {
    stop();
    if (parent()) parent()->removeChild(this);
    _removing = false;
}

void Crack_17::scriptHook(const std::string& word) {
    if (word == "remove") remove();
}

}  // namespace tovina
