/*
 * Prepares the model for a run: init copies the application ids to the parameter state, reads the
 * configuration, corrects the start screen and then starts the controllers on the stage. The start
 * check looks at the screen list, so setScreensList has to come before init. Classes are held as
 * callables that make an instance on request.
 */
#include "game/model/GameModel.h"

#include <algorithm>

#include "game/control/AccController.h"
#include "game/control/FrameController.h"
#include "game/params/GameParams.h"
#include "game/vobjects/ConfigVO.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"

namespace tovina {

namespace {
constexpr const char* kName = "GameModel";
}

GameModel::GameModel()
    : credits(classByName("Credits")), showcase(classByName("Showcase")), guard_(this, kName) {}

GameModel::~GameModel() = default;

GameModel& GameModel::getInstance() { return AppContext::current().get<GameModel>(); }

ClassRef GameModel::classByName(const std::string& name) {
    // The class space is looked up at each call, not here, so a reference can be made before one
    // exists; a non-empty reference may still yield nullptr.
    return [name]() -> std::shared_ptr<rt::DisplayObject> {
        rt::ClassSpace* space = rt::ClassSpace::current();
        return space ? space->instantiate(name, "") : nullptr;
    };
}

void GameModel::setScreensList(std::vector<ClassRef> list) {
    screensList_ = std::move(list);
    if (config) config->screenCount = static_cast<unsigned>(screensList_.size());
}

rt::Stage* GameModel::stage() const { return stage_.lock().get(); }

void GameModel::init(rt::xml::Document& xml, rt::Stage& stage, bool disposeXML) {
    rt::trace("+ ANDROID INIT");
    GameParams::classState().APP_ID = APP_ID;
    GameParams::classState().APP_DEMO_ID = APP_DEMO_ID;
    GameParams::classState().STORE_URL_PREFIX = STORE_URL_PREFIX;
    GameParams::classState().REVIEW_URL_PREFIX = REVIEW_URL_PREFIX;
    GameParams::classState().APP_ID_GRIBBLE = SHOWCASE_APP_ID;

    if (!config) config = std::make_shared<ConfigVO>();
    config->screenCount = static_cast<unsigned>(screensList_.size());
    if (xml.released()) rt::trace("CONFIG: the document has been released; using defaults");
    config->init(xml.root());

    // The first screen must be one this edition holds.
    const int start = config->screenIndex();
    const bool anyFilled =
        std::any_of(screensList_.begin(), screensList_.end(), [](const ClassRef& c) { return bool(c); });
    // With slots 2 and 5 filled and a start of 0, slot 0 is empty, so first counts up to 2.
    // anyFilled guarantees that the loop ends; with no slot filled the configured start stays.
    if (anyFilled && (start >= int(screensList_.size()) || !screensList_[start])) {
        int first = 0;
        while (!screensList_[first]) ++first;
        rt::trace("CONFIG: the start screen " + std::to_string(start) +
                  " is not in this edition; starting at " + std::to_string(first));
        config->setScreenIndex(first);
    }

    accController = std::make_shared<AccController>();
    frameController = &FrameController::getInstance();
    // Held weakly, so the model does not keep the stage alive; the stage must already be owned by
    // a shared_ptr.
    stage_ = std::static_pointer_cast<rt::Stage>(stage.shared_from_this());
    accController->init(stage);
    frameController->init(stage);

    // Has to follow config->init, which reads the root.
    if (disposeXML) xml.release();

    loaderContext = std::make_shared<LoaderContext>();
}

}  // namespace tovina
