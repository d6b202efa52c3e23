/*
 * Ties the two narrator symbol names to their C++ classes, testing each name separately so that
 * repeated calls register nothing twice.
 */
#include "game/view/components/LectorClip.h"

#include "runtime/movie/class_space.h"

namespace tovina {

void LectorClip::registerClasses() {
    if (!rt::ClassSpace::isProgramClass(CLASS_NAME))
        rt::ClassSpace::registerProgramClass<LectorClip>(CLASS_NAME);
    if (!rt::ClassSpace::isProgramClass(TEXT_CLASS_NAME))
        rt::ClassSpace::registerProgramClass<LectorText>(TEXT_CLASS_NAME);
}

}  // namespace tovina
