/*
 * Splits one timeline into an idle loop and a vanishing run with scripts on their last frames.
 */
#include "game/view/components/TheStarButton.h"

#include "runtime/movie/class_space.h"

namespace tovina {

TheStarButton::TheStarButton() {
    // Plain playback goes from 30 back to 1, so later frames need a jump such as the one in hide.
    addFrameScript(IDLE_LAST_FRAME, [this] { gotoAndPlay(1); });
    addFrameScript(REMOVE_LAST_FRAME, [this] { remove(); });
}

std::shared_ptr<CoreTapButton> TheStarButton::fromLibrary() {
    rt::ClassSpace* space = rt::ClassSpace::current();
    if (!space || !space->hasClass(CLASS_NAME)) return nullptr;
    return space->instantiateAs<CoreTapButton>(CLASS_NAME);
}

}  // namespace tovina
