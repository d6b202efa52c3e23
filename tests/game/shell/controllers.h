#pragma once
// The shell's wiring for tests that run screens or cutscenes without the shell: the frame services
// on the stage and the model's sound, narration and parallax controllers.
#include <memory>

#include "game/control/AccController.h"
#include "game/control/FrameController.h"
#include "game/control/FrameTicker.h"
#include "game/control/sound/LectorController.h"
#include "game/control/sound/SoundController.h"
#include "game/events/GameDispatcher.h"
#include "game/model/GameModel.h"
#include "runtime/core/stage.h"

namespace shell_test {

// The frame ticker and the frame controller on the stage.
inline void wireFrameServices(rt::Stage& stage) {
    tovina::FrameTicker::getInstance().setStage(stage);
    tovina::FrameController::getInstance().init(stage);
}

inline void wireControllers(tovina::GameModel& model, tovina::GameDispatcher& bus, rt::Stage& stage) {
    wireFrameServices(stage);
    model.soundController = std::make_shared<tovina::SoundController>(bus, model);
    model.lectorController = std::make_shared<tovina::LectorController>(bus, model);
    model.accController = std::make_shared<tovina::AccController>();
    model.accController->init(stage);
}

}  // namespace shell_test
