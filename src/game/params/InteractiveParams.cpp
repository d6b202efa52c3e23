/*
 * Switches the input event names between the mouse and touch sets, all five together so the sets
 * never mix.
 */
#include "game/params/InteractiveParams.h"

#include "game/model/AppContext.h"
#include "runtime/core/stage.h"

namespace tovina {

InteractiveParams::ClassState& InteractiveParams::classState() {
    return AppContext::current().get<ClassState>();
}

void InteractiveParams::setTouchEnabled(bool on) {
    ClassState& s = classState();
    // Listeners already added are not moved, so remove them under the name they were added with.
    s.touchEnabled = on;
    using rt::MouseEvent;
    s.TAP = on ? MouseEvent::TOUCH_TAP : MouseEvent::CLICK;
    s.DOWN = on ? MouseEvent::TOUCH_BEGIN : MouseEvent::MOUSE_DOWN;
    s.UP = on ? MouseEvent::TOUCH_END : MouseEvent::MOUSE_UP;
    s.ROLL_OUT = on ? MouseEvent::TOUCH_ROLL_OUT : MouseEvent::ROLL_OUT;
    s.MOVE = on ? MouseEvent::TOUCH_MOVE : MouseEvent::MOUSE_MOVE;
}

}  // namespace tovina
