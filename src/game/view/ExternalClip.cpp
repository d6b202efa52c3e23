/*
 * Fills the placeholder once, during construction, so the instance name and the screen's content
 * must both be in place before the clip is made.
 */
#include "game/view/ExternalClip.h"

#include "game/control/ExternalClipController.h"
#include "runtime/movie/class_space.h"

namespace tovina {

ExternalClip::ExternalClip() {
    removeChildren();
    setMouseEnabled(false);
    setMouseChildren(false);
    IScreenController* controller = ExternalClipController::getInstance().screenController();
    if (!controller) return;
    auto content = controller->getExternalContent(assetName(name()));
    if (!content) return;
    content->setMouseEnabled(false);
    addChild(content);
}

std::string ExternalClip::assetName(const std::string& instanceName) {
    // A name of three characters or fewer yields an empty asset name.
    return instanceName.size() > 3 ? instanceName.substr(3) : std::string();
}

}  // namespace tovina
