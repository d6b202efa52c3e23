/*
 * Remembers the current screen controller as a raw pointer paired with its life token, one
 * instance per application context.
 */
#include "game/control/ExternalClipController.h"

namespace tovina {

namespace {
constexpr const char* kName = "ExternalClipController";
}

ExternalClipController::ExternalClipController() : guard_(this, kName) {}

ExternalClipController::~ExternalClipController() = default;

ExternalClipController& ExternalClipController::getInstance() {
    return AppContext::current().get<ExternalClipController>();
}

void ExternalClipController::setScreenController(IScreenController* controller) {
    screenController_ = controller;
    // Null stores an empty token, which counts as expired, so the getter returns nullptr.
    screenControllerLife_ = controller ? controller->screenControllerLife() : std::weak_ptr<const int>();
}

}  // namespace tovina
