#include "game/params/InteractiveParams.h"

#include "runtime/core/stage.h"

namespace tovina {

void InteractiveParams::setTouchEnabled(bool on) {
    touchEnabled_ = on;
    using rt::MouseEvent;
    TAP = on ? MouseEvent::TOUCH_TAP : MouseEvent::CLICK;
    DOWN = on ? MouseEvent::TOUCH_BEGIN : MouseEvent::MOUSE_DOWN;
    UP = on ? MouseEvent::TOUCH_END : MouseEvent::MOUSE_UP;
    ROLL_OUT = on ? MouseEvent::TOUCH_ROLL_OUT : MouseEvent::ROLL_OUT;
    MOVE = on ? MouseEvent::TOUCH_MOVE : MouseEvent::MOUSE_MOVE;
}

}  // namespace tovina
