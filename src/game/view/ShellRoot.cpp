/*
 * Starts the application in two stages, each of which runs at most once. construct checks the
 * device, settles language, input mode and classes, and makes the layers and the model reference;
 * preinit then builds the controllers, reads the configuration, fills the display and ends by
 * showing the intro. preinit works on the model and layers that construct made, so it must come
 * second and only on a supported device.
 */
#include "game/view/ShellRoot.h"

#include "game/control/ExternalScreenController.h"
#include "game/control/FrameTicker.h"
#include "game/control/MovieClipController.h"
#include "game/control/ScreenController.h"
#include "game/control/sound/LectorController.h"
#include "game/control/sound/SoundController.h"
#include "game/events/GameDispatcher.h"
#include "game/model/EmbeddedConfig.h"
#include "game/model/GameModel.h"
#include "game/model/LanguageModel.h"
#include "game/model/LoaderContext.h"
#include "game/model/ScreenSize.h"
#include "game/model/StarsParam.h"
#include "game/params/ExternalLinks.h"
#include "game/params/GameParams.h"
#include "game/params/InteractiveParams.h"
#include "game/utils/DeviceDetectUtils.h"
#include "game/view/ProgramClasses.h"
#include "game/view/components/NavigationContainer.h"
#include "game/view/components/ScreenIndex.h"
#include "game/vobjects/ConfigVO.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/services/platform.h"

namespace tovina {

namespace {
constexpr const char* kStorageRoot = "com.zubri.tovina.demo";
}

ShellRoot::ShellRoot() = default;

rt::Stage& ShellRoot::stageRef() const { return rt::Runtime::current().stage(); }

void ShellRoot::construct() {
    if (_constructed) return;
    // Set before the steps run, so an unsupported device also counts as constructed and is not
    // checked again.
    _constructed = true;
    constructSteps();
}

void ShellRoot::constructSteps() {
    // Nothing at all on a device this edition does not support.
    if (!DeviceDetectUtils::detect()) {
        _supported = false;
        return;
    }
    auto* platform = rt::Platform::currentOrNull();
    // Null without a platform or a device; the language then falls back to English and the version
    // to an empty string.
    const rt::DeviceFacts* facts = platform && platform->device ? &platform->device->facts() : nullptr;

    // The edition: the system's language, the storage root, the demo flag.
    auto& lang = LanguageModel::getInstance();
    // Only the exact value "pl" selects Polish; "pl-PL", for example, gives English.
    lang.language =
        facts && facts->language == "pl" ? LanguageModel::LANGUAGE_PL : LanguageModel::LANGUAGE_EN;
    ExternalLinks::classState().SO_URI = kStorageRoot;
    StarsParam::classState().isDemo = true;

    // Every class that artwork names (ProgramClasses); the stoppable clips stop as they register.
    ProgramClasses::registerAll();
    MovieClipController::classState().stopAtAdd = true;

    // Input: the platform layer has set the stage's input mode to what the device supports.
    auto& stage = stageRef();
    const bool touch = stage.inputMode() == rt::InputMode::Touch;
    // Any mode other than Touch becomes Mouse, so the stage and InteractiveParams agree on one of
    // two modes.
    stage.setInputMode(touch ? rt::InputMode::Touch : rt::InputMode::Mouse);
    InteractiveParams::setTouchEnabled(touch);

    // A hook for subclasses. It runs after class registration and input setup but before the
    // layers and the model are set, so an override must not use those.
    setInitConditions();

    // Layers and the navigation bar.
    _screenContainer = rt::make<rt::Sprite>();
    _starsBarContainer = rt::make<rt::Sprite>();
    _cutsceneContainer = rt::make<rt::Sprite>();
    _navigationContainer = rt::make<NavigationContainer>();

    // Version, model and the loading context (movies join the running class space, images are
    // decoded as they load).
    _version = facts ? facts->version : "";
    _model = &GameModel::getInstance();
    auto context = std::make_shared<LoaderContext>();
    context->classSpace = nullptr;
    context->decodeImagesOnLoad = true;
    _model->loaderContext = context;
    GameParams::classState().model = _model;
    GameParams::classState().context = context;

    rt::trace("VERSION: " + _version);
}

void ShellRoot::preinit() {
    if (_preinitDone) return;
    _preinitDone = true;
    auto& stage = stageRef();
    FrameTicker::getInstance().setStage(stage);
    configSize();
    // The controllers below take the dispatcher and the model by reference, so both pointers must
    // be set by now.
    _dispatcher = &GameDispatcher::getInstance();
    _screenController = std::make_shared<ScreenController>(*_dispatcher);
    _model->soundController = std::make_shared<SoundController>(*_dispatcher, *_model);
    _model->lectorController = std::make_shared<LectorController>(*_dispatcher, *_model);

    std::string error;
    auto doc = ConfigVO::parseDocument(EmbeddedConfig::text(), &error);
    if (!doc) {
        rt::trace("CONFIG: the embedded document does not parse: " + error);
        // An empty root element stands in for the unreadable configuration, so startup continues
        // and there is a document to dereference below.
        doc = ConfigVO::parseDocument("<data/>");
    }
    _model->init(*doc, stage, true);

    _model->containers = rt::make<rt::Sprite>();
    addChild(_model->containers);
    _navigationContainer->init(*_model, *_dispatcher);
    // Later children are drawn above earlier ones, so the navigation bar stays over the cutscene.
    _model->containers->addChild(_cutsceneContainer);
    _model->containers->addChild(_navigationContainer);
    init();
}

void ShellRoot::configSize() {
    auto& stage = stageRef();
    const int w = stage.fullScreenWidth(), h = stage.fullScreenHeight();
    // The longer side is taken as the width whatever the orientation: 1536 by 2048 gives width
    // 2048 and height 1536. Both are stored before update is called.
    ScreenSize::classState().width = std::max(w, h);
    ScreenSize::classState().height = std::min(w, h);
    ScreenSize::update();
}

void ShellRoot::init() {
    auto* platform = rt::Platform::currentOrNull();
    if (platform && platform->storage) {
        auto so = platform->storage->getLocal(ExternalLinks::classState().SO_URI + "/params", "/");
        // Only a stored "1" sets the flag and other text clears it; without storage or the key,
        // the model keeps its value.
        if (so && so->has("neverRateAgain")) _model->neverRateAgain = so->getString("neverRateAgain") == "1";
    }
    setRateBox();
    showIntro();
}

std::shared_ptr<rt::DisplayObject> ShellRoot::makeScreenIndex() { return rt::make<ScreenIndex>(); }

std::shared_ptr<IExternalScreenController> ShellRoot::makeExternalScreenController() {
    // Dereferences the dispatcher, so it can be called only once preinit has set it.
    return std::make_shared<ExternalScreenController>(*_dispatcher);
}

}  // namespace tovina
