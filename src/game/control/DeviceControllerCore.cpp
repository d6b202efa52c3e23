/*
 * Builds the two action sheets, maps redirect commands to addresses and runs the parental gate
 * that stands between a link request and the platform's browser call. A request enters at
 * openBehindGate, which stores the address, puts the popup on the stage and switches off input to
 * the model's layers. From there control returns through passHandler or closeHandler, and both end
 * in releasePopup, the one place that resets the gate's state. _popup tells whether a gate is up
 * and _closing whether it is already sliding out; the handlers check both before acting.
 */
#include "game/control/DeviceControllerCore.h"

#include <cmath>

#include "game/model/GameModel.h"
#include "game/model/LanguageModel.h"
#include "game/model/ScreenSize.h"
#include "game/params/DeviceTypeParams.h"
#include "game/params/DialogTexts.h"
#include "game/params/ExternalLinks.h"
#include "game/params/GameParams.h"
#include "game/params/InteractiveParams.h"
#include "game/view/components/ParentalPopupCore.h"
#include "runtime/core/runtime.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/tween/tweens.h"

namespace tovina {

namespace {

// Prefers the model's stage and falls back to the runtime's; null when there is neither, so
// callers must check.
rt::Stage* stageOf() {
    if (AppContext* context = AppContext::currentOrNull())
        if (auto* model = context->find<GameModel>())
            if (rt::Stage* s = model->stage()) return s;
    rt::Runtime* r = rt::Runtime::currentOrNull();
    return r ? &r->stage() : nullptr;
}

GameModel* modelOrNull() {
    AppContext* context = AppContext::currentOrNull();
    return context ? context->find<GameModel>() : nullptr;
}

}  // namespace

DeviceControllerCore::~DeviceControllerCore() {
    // The gate sits on the stage and the layers wait for it: both are put back.
    if (_popup && rt::Runtime::currentOrNull()) {
        setLayersInput(true);
        releasePopup();
    }
}

std::string DeviceControllerCore::actionStyle(int code) {
    switch (code) {
        case STYLE_CANCEL:
            return "cancel";
        case 2:
            return "destructive";
        // STYLE_DEFAULT (3) has no case of its own: it lands here together with any unknown code.
        default:
            return "default";
    }
}

namespace {
// A sheet of the table: its first action the default one, its second the cancel.
rt::DialogRequest sheetOf(int id, DialogTexts::Sheet which, const std::string& language) {
    // The text entry needs two action labels, since at() throws on a missing one.
    const auto& texts = DialogTexts::of(which, language);
    rt::DialogRequest sheet;
    sheet.id = id;
    sheet.title = texts.title;
    sheet.message = texts.message;
    sheet.actions = {
        {texts.actions.at(0), DeviceControllerCore::actionStyle(DeviceControllerCore::STYLE_DEFAULT)},
        {texts.actions.at(1), DeviceControllerCore::actionStyle(DeviceControllerCore::STYLE_CANCEL)}};
    return sheet;
}
}  // namespace

rt::DialogRequest DeviceControllerCore::resetStarsSheet(const std::string& language) {
    return sheetOf(RESET_STARS_DIALOG_ID, DialogTexts::Sheet::ResetStars, language);
}

rt::DialogRequest DeviceControllerCore::storeSheet(const std::string& language) {
    return sheetOf(STORE_DIALOG_ID, DialogTexts::Sheet::Store, language);
}

std::string DeviceControllerCore::sheetLanguage() {
    const auto& language = LanguageModel::getInstance().language;
    // With no current language set, the sheets fall back to English.
    return language && language->locale == LanguageModel::PL ? LanguageModel::PL : LanguageModel::EN;
}

std::string DeviceControllerCore::outsidePage(const std::string& command,
                                              const std::vector<std::string>& args) {
    const auto& settings = GameParams::classState();
    if (command == DeviceTypeParams::SHOWCASE_REDIRECT) {
        // Only a product the settings name: the id travels from screen artwork.
        const std::string id = args.empty() ? std::string() : args.front();
        if (id == settings.APP_ID_GRIBBLE || id == settings.APP_ID_LARKWOOD)
            return settings.STORE_URL_PREFIX + id;
        rt::trace("showcaseRedirect: unknown product \"" + id + "\"");
        return "";
    }
    if (command == DeviceTypeParams::TWITTER_REDIRECT) return ExternalLinks::TWITTER_URL;
    if (command == DeviceTypeParams::FB_REDIRECT) return ExternalLinks::FACEBOOK_URL;
    return "";
}

void DeviceControllerCore::keepResult(std::function<void()> result) {
    // An empty function leaves the previously kept result in place.
    if (result) _executeResult = std::move(result);
}

void DeviceControllerCore::openBehindGate(const std::string& url) {
    // The old gate must go before the new address is stored, because releasePopup clears
    // _redirectURL. It goes even if no new gate can then be made.
    if (_popup) {
        setLayersInput(true);
        releasePopup();
    }
    rt::Stage* stage = stageOf();
    auto popup = stage ? ParentalPopupCore::create() : nullptr;
    if (!popup) {
        rt::trace("PARENTAL GATE: no gate to show; the link stays closed");
        return;
    }
    _redirectURL = url;
    _popup = popup;
    _closing = false;
    popup->init(_gate.bind([this] { passHandler(); }), _gate.bind([this] { closeHandler(); }),
                _gate.bind([this] { closeHandler(); }));

    const rt::Point center = ScreenSize::center();
    const double w = popup->width(), h = popup->height();
    popup->setX(center.x - w / 2);
    popup->setY(-h);
    // With a centre of (512, 384) and a 400 x 301 popup, x is 312, y starts at -301 and the slide
    // ends at trunc(233.5) = 233, a whole pixel.
    const double targetY = std::trunc(center.y - h / 2);

    stage->addChild(popup);
    _gate.add(
        stage->listen(InteractiveParams::classState().DOWN, [this](rt::Event& e) { stagePressHandler(e); }));
    setLayersInput(false);

    rt::TweenOptions o;
    o.ease = rt::Ease::CubicOut;
    rt::Tweens::instance().to(_gate, popup, POPUP_IN_TIME, {{rt::Prop::Y, targetY}}, o);
}

void DeviceControllerCore::stagePressHandler(rt::Event& e) {
    auto* press = dynamic_cast<rt::MouseEvent*>(&e);
    if (!press || !_popup) return;
    rt::Stage* stage = _popup->stage();
    if (!stage) return;
    // The bounds are taken in stage coordinates to match stageX and stageY, and at the popup's
    // present position, even in mid-slide.
    if (!_popup->getBounds(stage).contains(press->stageX, press->stageY)) closeHandler();
}

void DeviceControllerCore::passHandler() {
    if (!_popup || _closing) return;
    // Copied because the member is cleared before the address is used. Without a platform device
    // nothing opens, yet the gate still closes.
    const std::string url = _redirectURL;
    _redirectURL.clear();
    rt::Platform* platform = rt::Platform::currentOrNull();
    if (!url.empty() && platform && platform->device) platform->device->openURL(url);
    setLayersInput(true);
    releasePopup();
}

void DeviceControllerCore::closeHandler() {
    if (!_popup || _closing) return;
    // Set before the slide starts, so that later presses or a late right answer return early
    // during it.
    _closing = true;
    setLayersInput(true);
    auto& tweens = rt::Tweens::instance();
    // The slide out takes the place of the slide in.
    tweens.killTweensOf(_popup.get());
    rt::TweenOptions o;
    o.ease = rt::Ease::CubicIn;
    o.onComplete = [this] { releasePopup(); };
    // A y equal to the screen height puts the popup's top edge at the bottom of the screen.
    tweens.to(_gate, _popup, POPUP_OUT_TIME, {{rt::Prop::Y, double(ScreenSize::classState().height)}}, o);
}

void DeviceControllerCore::releasePopup() {
    // Taking the pointer out first makes a repeated call find no popup and stop at the null check.
    // The local copy keeps the popup alive until dispose() has run.
    auto popup = std::move(_popup);
    _popup.reset();
    _closing = false;
    _redirectURL.clear();
    if (!popup) return;
    _gate.clear();
    if (popup->parent()) popup->parent()->removeChild(popup.get());
    popup->dispose();
}

// Does nothing without a model or its containers. The gate is a direct child of the stage, so
// switching the containers off leaves it able to take presses.
void DeviceControllerCore::setLayersInput(bool on) {
    GameModel* model = modelOrNull();
    if (!model || !model->containers) return;
    model->containers->setMouseEnabled(on);
    model->containers->setMouseChildren(on);
}

}  // namespace tovina
