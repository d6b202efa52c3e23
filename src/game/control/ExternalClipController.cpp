#include "game/control/ExternalClipController.h"

namespace tovina {

namespace {
constexpr const char* kName = "ExternalClipController";
}

ExternalClipController::ExternalClipController() : guard_(kName, this) {}

ExternalClipController::~ExternalClipController() = default;

ExternalClipController& ExternalClipController::getInstance() {
    return AppContext::current().instance<ExternalClipController>(kName);
}

}  // namespace tovina
