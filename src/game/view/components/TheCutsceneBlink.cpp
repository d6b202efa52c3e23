/*
 * Ties the clip's last step to `remove` and builds clips from the library, looking the symbol up
 * first so a missing one gives nullptr.
 */
#include "game/view/components/TheCutsceneBlink.h"

#include "runtime/movie/class_space.h"

namespace tovina {

TheCutsceneBlink::TheCutsceneBlink() {
    addFrameScript(REMOVE_FRAME, [this] { remove(); });
}

std::shared_ptr<TheCutsceneBlink> TheCutsceneBlink::fromLibrary() {
    auto* space = rt::ClassSpace::current();
    if (!space || !space->symbol(CLASS_NAME)) return nullptr;
    return space->instantiateAs<TheCutsceneBlink>(CLASS_NAME);
}

}  // namespace tovina
