/*
 * Ties the shell to the device through the installed platform, testing each service before use so
 * that the game also runs where one is absent. Sheet answers arrive as an id and an action index,
 * change the model's never-rate flag, reach storage through updateRateSO() and clear _dialog.
 * setRateBox() has to fill the prompt's texts before rateAppHandler() shows them. Going to the
 * background takes two steps, quiet at once and stopped after a delay, and activateHandler() takes
 * back both. The accelerometer setting travels separately, in _suspendVO, from the suspend notice
 * to the next activation.
 */
#include "game/Tovina.h"

#include "game/control/AccController.h"
#include "game/control/DeviceControllerCore.h"
#include "game/control/DeviceController_iOS.h"
#include "game/interfaces/IDeviceTypeController.h"
#include "game/interfaces/IScreenIndex.h"
#include "game/model/GameModel.h"
#include "game/model/ScreenSize.h"
#include "game/params/DeviceTypeParams.h"
#include "game/params/DialogTexts.h"
#include "game/params/ExternalLinks.h"
#include "game/utils/DeviceDetectUtils.h"
#include "game/vobjects/SuspendVO.h"
#include "runtime/core/stage.h"
#include "runtime/services/platform.h"

namespace tovina {

namespace {

// Null when no platform is installed, so callers test the result before they reach for a service.
rt::Platform* platform() { return rt::Platform::currentOrNull(); }

// Action styles of the prompt (the sheet facility's codes 1, 3 and 4).
std::string actionStyle(int code) {
    // Code 3 has no case of its own: like any unlisted code it gives "default".
    switch (code) {
        case 1:
            return "destructive";
        case 4:
            return "cancel";
        default:
            return "default";
    }
}

}  // namespace

Tovina::Tovina() = default;

Tovina::~Tovina() = default;

// The base steps run first; the stage settings and keep-awake come on top of them.
void Tovina::constructSteps() {
    CoreView::constructSteps();
    auto& stage = stageRef();
    stage.setAlign("TL");
    stage.setFrameRate(DEFAULT_FRAME_RATE);
    if (auto* p = platform(); p && p->device) p->device->setKeepAwake(true);
}

// Meant to run once per root: the parallax limit is changed in place, so a second call would
// subtract the same difference again. CoreView::init() comes last and finds the controller, the
// quality and the sheet handlers already set.
void Tovina::init() {
    // The iOS device controller (the Android root replaces it).
    _model->setDeviceTypeController(std::make_shared<DeviceController_iOS>());
    // The parallax limit follows the screen's shape, once.
    if (auto& acc = _model->config->accelerometer)
        acc->shiftMax.x -= ScreenSize::position().x - ScreenSize::marginX();
    // Quality by device class.
    auto& stage = stageRef();
    stage.setQuality(
        DeviceDetectUtils::classState().performance == DeviceDetectUtils::PERFORMANCE_LOW ? "low" : "high");
    // Landscape only.
    _subs.add(stage.listen(rt::OrientationEvent::ORIENTATION_CHANGING, [this](rt::Event& e) {
        // The listener gets the base event type; an event of another class is ignored.
        if (auto* o = dynamic_cast<rt::OrientationEvent*>(&e)) onOrientationChanging(*o);
    }));
    // Every action sheet's result comes here.
    _model->dialogClosedHandler = _subs.bind([this](int id, int index) { dialogClosedHandler(id, index); });
    _model->dialogCancelledHandler = _subs.bind([this](int id) { dialogCancelledHandler(id); });
    CoreView::init();
}

// Suspend notices count only from the end of the intro. The test of _onSuspend keeps a repeated
// call from listening twice.
void Tovina::onIntroComplete() {
    CoreView::onIntroComplete();
    if (auto* p = platform(); p && p->device && !_onSuspend)
        _onSuspend = p->device->listen(rt::Device::SUSPEND, [this](rt::Event&) { suspendHandler(); });
}

void Tovina::rateAppDirectHandler() {
    if (auto controller = _model->deviceTypeController())
        controller->execute(DeviceTypeParams::RATE_REDIRECT);
}

// The text table lists the actions as never, now, later, the same order as the sheet's buttons.
// at() throws if a language has fewer than three.
void Tovina::setRateBox() {
    const auto& texts = DialogTexts::of(DialogTexts::Sheet::Rate, DeviceControllerCore::sheetLanguage());
    rateTitle = texts.title;
    rateMessage = texts.message;
    rateNeverLabel = texts.actions.at(0);
    rateNowLabel = texts.actions.at(1);
    rateLaterLabel = texts.actions.at(2);
}

// The order of the actions fixes the meaning of the index that comes back: 0 never, 1 now, 2
// later.
void Tovina::rateAppHandler() {
    if (_model->neverRateAgain) return;
    cleanDialog();
    auto* p = platform();
    if (!p || !p->dialogs) return;
    rt::DialogRequest sheet;
    sheet.id = RATE_DIALOG_ID;
    sheet.title = rateTitle;
    sheet.message = rateMessage;
    sheet.actions = {
        {rateNeverLabel, actionStyle(1)}, {rateNowLabel, actionStyle(3)}, {rateLaterLabel, actionStyle(4)}};
    p->dialogs->onClosed = _subs.bind([this](int id, int index) { dialogClosedHandler(id, index); });
    p->dialogs->onCancelled = _subs.bind([this](int id) { dialogCancelledHandler(id); });
    p->dialogs->show(sheet);
    _dialog = true;
}

void Tovina::cleanDialog() { _dialog = false; }

// For the rate sheet both 0 and 1 end the asking, and 1 also opens the rating page; 2 stores
// nothing, so the prompt may come again. An unknown id only clears _dialog.
void Tovina::dialogClosedHandler(int id, int index) {
    switch (id) {
        case RATE_DIALOG_ID:
            if (index == 0) {
                _model->neverRateAgain = true;
                updateRateSO(false);
            } else if (index == 1) {
                _model->neverRateAgain = true;
                updateRateSO(true);
            }
            break;
        case RESET_STARS_DIALOG_ID:
            // A confirmation for an index that has closed meanwhile is dropped.
            if (index == 0)
                if (auto* screenIndex = openIndex()) screenIndex->resetStars();
            break;
        case STORE_DIALOG_ID:
            if (index == 0)
                if (auto controller = _model->deviceTypeController())
                    controller->execute(DeviceTypeParams::STORE_REDIRECT);
            break;
        default:
            break;
    }
    cleanDialog();
}

void Tovina::dialogCancelledHandler(int /*id*/) {
    // Whichever sheet it was: the prompt is not asked for again.
    _model->neverRateAgain = true;
    updateRateSO(false);
    cleanDialog();
}

// What is stored is the model's flag, not the argument, so callers set neverRateAgain first. The
// argument only decides on the redirect, which comes after the flush and happens even without
// storage.
void Tovina::updateRateSO(bool rate) {
    if (auto* p = platform(); p && p->storage) {
        if (auto so = p->storage->getLocal(ExternalLinks::classState().SO_URI + "/params", "/")) {
            so->set("neverRateAgain", std::string(_model->neverRateAgain ? "1" : "0"));
            so->flush();
        }
    }
    if (rate) rateAppDirectHandler();
}

// Without an accelerometer controller the record says false, and nothing is switched off.
void Tovina::suspendHandler() {
    if (!_suspendVO) _suspendVO = std::make_shared<SuspendVO>();
    auto& acc = _model->accController;
    _suspendVO->accelerometer = acc && acc->useAccelerometer();
    if (_suspendVO->accelerometer) acc->setUseAccelerometer(false);
}

// Sound and keep-awake go at once; the frames go on until STOP_DELAY has passed, so a short
// absence never stops them.
void Tovina::deactivateHandler() {
    if (auto* p = platform()) {
        if (p->device) p->device->setKeepAwake(false);
        if (p->audio) p->audio->setGlobalVolume(0);
    }
    CoreView::deactivateHandler();
    _stopTimer.start(STOP_DELAY, [this] { stopAppOnDeactivate(); });
}

void Tovina::stopAppOnDeactivate() {
    stageRef().setFrameRate(0);
    setVisible(false);
}

void Tovina::activateHandler() {
    // Cancelled first: a stop still pending would otherwise hide the root after the return.
    _stopTimer.cancel();
    if (auto* p = platform()) {
        if (p->device) p->device->setKeepAwake(true);
        setVisible(true);
        if (p->audio) p->audio->setGlobalVolume(1);
    } else {
        setVisible(true);
    }
    restoreSuspended();
    CoreView::activateHandler();
}

void Tovina::activatedWhileActive() { restoreSuspended(); }

// Dropping the record makes the restore happen once per suspend, whichever activation path comes
// first.
void Tovina::restoreSuspended() {
    if (!_suspendVO) return;
    if (auto& acc = _model->accController) acc->setUseAccelerometer(_suspendVO->accelerometer);
    _suspendVO.reset();
}

// Preventing the default refuses the turn to the two listed orientations; any other value passes.
void Tovina::onOrientationChanging(rt::OrientationEvent& e) {
    if (e.afterOrientation == rt::Orientation::DEFAULT || e.afterOrientation == rt::Orientation::UPSIDE_DOWN)
        e.preventDefault();
}

}  // namespace tovina
