#include "game/view/screens/credits/CreditsCore.h"

#include "game/control/FrameController.h"
#include "game/view/screens/external/ShowcaseCore.h"
#include "runtime/movie/class_space.h"

namespace tovina {

CreditsCore::CreditsCore() {
    if (numChildren() == 0) ShowcaseCore::drawStandIn(*this, 0x2E4A62, "Credits");
}

void CreditsCore::init() {
    FrameController::getInstance().nextFrame(_subs, [this] { inited(); });
}

void CreditsCore::registerClasses() {
    for (const char* name : {CLASS_NAME, SYMBOL_NAME})
        if (!rt::ClassSpace::isProgramClass(name)) rt::ClassSpace::registerProgramClass<CreditsCore>(name);
}

}  // namespace tovina
