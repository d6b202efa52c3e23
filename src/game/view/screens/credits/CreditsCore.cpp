/*
 * Moves a masked text picture through a window in a loop, driven by one number, `_position`, which
 * the frame tick and a drag both change and redraw() turns into a y. Control runs from init()
 * through the two pictures to inited(), then from start() through the text load to textLoaded(),
 * which builds the mask and starts the ticker and the press listener. `_frozen` decides whether a
 * text that arrives late moves at once or waits for restore().
 */
#include "game/view/screens/credits/CreditsCore.h"

#include "game/control/FrameController.h"
#include "game/control/FrameTicker.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/interfaces/IGameModel.h"
#include "game/model/LanguageModel.h"
#include "game/model/ScreenSize.h"
#include "game/params/DeviceTypeParams.h"
#include "game/params/FPSParams.h"
#include "game/params/GameParams.h"
#include "game/params/InteractiveParams.h"
#include "game/utils/DeviceDetectUtils.h"
#include "game/view/buttons/CoreTapButton.h"
#include "runtime/core/runtime.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/loading.h"

namespace tovina {

namespace {

// Takes a picture off the display and frees its pixels.
void dropBitmap(std::shared_ptr<rt::Bitmap>& b) {
    // An empty slot returns at once, so dispose() can follow removeText() on the same picture.
    if (!b) return;
    if (b->parent()) b->parent()->removeChild(b.get());
    b->setMask(nullptr);
    b->setBitmapData(nullptr);
    b.reset();
}

// Selects both the "_iphone3" picture in textURL() and its doubling in textLoaded(); the two must
// agree or the text has the wrong size.
bool onIPhone2() {
    const auto& d = DeviceDetectUtils::classState();
    return d.device == DeviceDetectUtils::IPHONE && d.deviceVersion == DeviceDetectUtils::IPHONE_3GS;
}

}  // namespace

CreditsCore::CreditsCore() = default;

CreditsCore::~CreditsCore() = default;

std::shared_ptr<CoreTapButton> CreditsCore::button(const char* name) const {
    return child<CoreTapButton>(name);
}

// ---- Getting ready ----------------------------------------------------------------------------

void CreditsCore::init() {
    _lang = GameDispatcher::getInstance().listen(GameEvent::LANGUAGE_CHANGED,
                                                 [this](rt::Event&) { langChanged(); });
    // Pixels per frame: 2 at 30 frames a second and 1 at 60 both make 60 a second.
    _scrollStep = FPSParams::classState().max == 30 ? 2 : 1;
    _queue = std::make_unique<rt::LoadQueue>();
    _queue->onComplete = _subs.bind([this] { imagesLoaded(); });
    _queue->addImage("bg", url_background);
    _queue->addImage("top", url_top);
    _queue->start();
}

void CreditsCore::imagesLoaded() {
    auto place = [this](const char* item, const char* holder, std::shared_ptr<rt::Bitmap>& slot) {
        auto data = _queue ? _queue->bitmapData(item) : nullptr;
        auto box = child<rt::DisplayObjectContainer>(holder);
        // A missing picture or holder leaves its slot empty and the screen still goes on to
        // inited().
        if (!data || !box) return;
        slot = rt::make<rt::Bitmap>(data);
        box->addChild(slot);
    };
    place("bg", "bg_mc", _bg);
    place("top", "top_mc", _top);
    // The mask and the length of the scroll loop both use this height: a scaled height of 768
    // gives 628.
    _windowHeight = ScreenSize::scaledHeight() - WINDOW_MARGIN;
    struct Link {
        const char* button;
        const char* command;
    };
    for (const Link& l : {Link{"rate_btn", DeviceTypeParams::RATE_REDIRECT},
                          Link{"twitter_btn", DeviceTypeParams::TWITTER_REDIRECT},
                          Link{"fb_btn", DeviceTypeParams::FB_REDIRECT}})
        if (auto b = button(l.button)) {
            // Copied out because `l` ends with its loop pass while the callback lives on.
            const char* cmd = l.command;
            b->onTapFunction = [this, cmd](CoreTapButton&) { command(cmd); };
        }
    FrameController::getInstance().nextFrame(_subs, [this] { inited(); });
}

void CreditsCore::command(const char* name) {
    IGameModel* model = GameParams::classState().model;
    if (!model) return;
    if (auto controller = model->deviceTypeController()) controller->execute(name);
}

// The first call requests the text and a later one resumes the scroll. While the text is still
// loading it does nothing, as textLoaded() starts the scroll itself.
void CreditsCore::start() {
    if (disposed()) return;
    if (!_textRequested)
        loadText();
    else if (_text && !_frozen)
        scroll(true);
}

// ---- The text picture -------------------------------------------------------------------------

std::string CreditsCore::textURL() const {
    // With the locale "pl" the result is "assets/credits/credits_1_pl.png", or
    // "credits_1_pl_iphone3.png" on the older phone.
    const auto& language = LanguageModel::getInstance().language;
    std::string url = url_credits + "_" + (language ? language->locale : std::string(LanguageModel::EN));
    if (onIPhone2()) url += "_iphone3";
    return url + ".png";
}

void CreditsCore::loadText() {
    _textRequested = true;
    _textLoader = std::make_unique<rt::Loader>();
    _textLoader->onComplete = _subs.bind([this] { textLoaded(); });
    // Captured by value, so an error names the file that was requested even if the language has
    // changed since.
    const std::string url = textURL();
    _textLoader->onError =
        _subs.bind([this, url](const std::string& error) { textFailed(url + ": " + error); });
    _textLoader->loadImage(url);
}

void CreditsCore::textFailed(const std::string& error) {
    // The window stays empty; the screen still works and closes.
    rt::trace("credits: no text picture: " + error);
}

void CreditsCore::textLoaded() {
    auto data = _textLoader ? _textLoader->bitmapData() : nullptr;
    if (!data) {
        textFailed(textURL());
        return;
    }
    rt::trace("credits: text picture " + textURL());
    _position = 0;
    _text = rt::make<rt::Bitmap>(data);
    if (onIPhone2()) {
        _text->setSmoothing(true);
        _text->setScaleX(2);
        _text->setScaleY(2);
    }
    // Measured after scaling, since centring, mask and loop length need the size on the screen.
    _textWidth = _text->width();
    _textHeight = _text->height();
    // Centres the text in the screen's own coordinates: width 1024, text 600 and a position x of
    // -40 give 212 + 40 = 252.
    const double x = (ScreenSize::scaledWidth() - _textWidth) * 0.5 - ScreenSize::position().x;
    if (!_mask) {
        _mask = rt::make<rt::Shape>();
        auto& g = _mask->graphics();
        g.beginFill(0x000000);
        g.drawRect(0, 0, _textWidth, _windowHeight);
        g.drawRect(150, _windowHeight, 170, 25);
        g.endFill();
        _mask->setX(x);
        addChild(_mask);
    }
    _text->setMask(_mask);
    _text->setX(x);
    redraw();
    // Index 1 keeps the text just above the lowest child; the min guards against an index past the
    // end of the list.
    addChildAt(_text, std::min(1, numChildren()));
    if (!_frozen) {
        listenForPresses();
        scroll(true);
    }
}

// Stops ticks, presses and any drag before the picture goes. The mask stays for the next text.
void CreditsCore::removeText() {
    _ticker.reset();
    _press.reset();
    endDrag();
    dropBitmap(_text);
}

void CreditsCore::langChanged() {
    // Before the slide-in the text is not asked for yet: start loads the current language.
    if (!_textRequested) return;
    if (_textLoader) {
        _textLoader->unloadAndStop();
        _textLoader.reset();
    }
    removeText();
    loadText();
}

// ---- Scrolling --------------------------------------------------------------------------------

void CreditsCore::redraw() {
    // Position 0 puts the text's top at the window's bottom edge, and a larger position moves it
    // up. With text 2000 and window 628, passing 2628 starts again at 0. A backward drag to -10
    // shows position 2618, so y is -1990 and the last 10 pixels stand at the window's top.
    if (!_text) return;
    double p = std::trunc(_position);
    if (fastABS(_position) > _textHeight + _windowHeight) {
        p = 0;
        _position = 0;
    } else if (_position < 0) {
        p = std::trunc(_textHeight + _windowHeight + _position);
    }
    _text->setY(_windowHeight - p);
}

void CreditsCore::frameUpdate() {
    if (!_dragging) {
        // A fling of 20 goes on as 18, then 16.2, until its size is within the step. A downward
        // fling has a negative speed and turns to the upward scroll at that point. Comparing NaN
        // is false, so an unset speed takes the step too.
        if (fastABS(_velocity) > _scrollStep)
            _velocity *= FRICTION;
        else
            _velocity = _scrollStep;  // also the first frame's undefined speed
        _position += _velocity;
        redraw();
        return;
    }
    // During a drag the tick just samples speed, because moveHandler() has already moved the text.
    // The first sample sets the reference; after that, a pointer going from 300 to 280 between
    // ticks gives a speed of 20.
    if (std::isnan(_prevY)) _prevY = _lastY;
    if (_lastY != _prevY) {
        _velocity = _prevY - _lastY;
        _prevY = _lastY;
    }
}

void CreditsCore::scroll(bool on) {
    if (!on) {
        _ticker.reset();
        return;
    }
    if (!_ticker) _ticker = FrameTicker::getInstance().listen(this);
}

// ---- Dragging ---------------------------------------------------------------------------------

void CreditsCore::listenForPresses() {
    if (_press) return;
    _press = listen(InteractiveParams::classState().DOWN, [this](rt::Event& e) { pressHandler(e); });
}

void CreditsCore::pressHandler(rt::Event& e) {
    auto* press = dynamic_cast<rt::MouseEvent*>(&e);
    rt::Stage* s = stage();
    if (!press || !s || _dragging) return;
    // -1 stands for no touch to match, and then the move and release handlers accept any pointer.
    _touchID = InteractiveParams::touchEnabled() ? press->touchPointID : -1;
    _press.reset();
    // Listening on the stage keeps the drag going when the pointer leaves the screen's artwork.
    _release = s->listen(InteractiveParams::classState().UP, [this](rt::Event& ev) { releaseHandler(ev); });
    _move = s->listen(InteractiveParams::classState().MOVE, [this](rt::Event& ev) { moveHandler(ev); });
    _lastY = press->stageY;
    _velocity = 0;
    _dragging = true;
}

void CreditsCore::moveHandler(rt::Event& e) {
    auto* move = dynamic_cast<rt::MouseEvent*>(&e);
    if (!move || !_dragging || (_touchID != -1 && move->touchPointID != _touchID)) return;
    const double y = std::trunc(move->stageY);
    // Moving the pointer up lowers y and so advances the text: 300 to 290 adds 10.
    _position += _lastY - y;
    _lastY = y;
    redraw();
    if (rt::Stage* s = stage()) s->invalidate();
}

void CreditsCore::releaseHandler(rt::Event& e) {
    auto* release = dynamic_cast<rt::MouseEvent*>(&e);
    if (!release || (_touchID != -1 && release->touchPointID != _touchID)) return;
    endDrag();
    if (!_frozen) listenForPresses();
}

void CreditsCore::endDrag() {
    // `_velocity` is left alone here, so the last sampled speed carries on as the fling; NaN makes
    // the next drag take a fresh reference.
    _prevY = std::numeric_limits<double>::quiet_NaN();
    _lastY = 0;
    _release.reset();
    _move.reset();
    _dragging = false;
    _touchID = -1;
}

// ---- Freeze, restore, release -----------------------------------------------------------------

void CreditsCore::freeze() {
    _frozen = true;
    _ticker.reset();
    _press.reset();
    endDrag();
}

void CreditsCore::restore() {
    _frozen = false;
    // The flag is already cleared, so a text still loading starts its own scroll on arrival.
    if (!_text) return;  // nothing to scroll yet
    scroll(true);
    listenForPresses();
}

void CreditsCore::dispose() {
    ScreenCore::dispose();
    // Dropped ahead of the text, so a language change cannot request another picture during the
    // release.
    _lang.reset();
    _touchID = -1;
    _ticker.reset();
    _press.reset();
    endDrag();
    dropBitmap(_bg);
    dropBitmap(_top);
    if (_mask) {
        if (_mask->parent()) _mask->parent()->removeChild(_mask.get());
        _mask.reset();
    }
    dropBitmap(_text);
    for (const char* name : {"rate_btn", "twitter_btn", "fb_btn"})
        if (auto b = button(name)) b->dispose();
    if (_textLoader) {
        _textLoader->unloadAndStop();
        _textLoader.reset();
    }
    if (_queue) {
        _queue->dispose();
        _queue.reset();
    }
}

}  // namespace tovina
