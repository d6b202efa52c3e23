/*
 * Slides a picture of all screens in from above and turns a tap on it into a chosen entry. show
 * starts the load, onImageLoaded builds the panel, the next frame starts the slide, and taps are
 * heard only once it has ended; hide slides the panel out and tweenOutComplete clears it.
 * `_touchID` holds the entry in force and then the chosen one, while `_hiding` and `_blockButtons`
 * silence late callbacks and taps. The end of a slide-out forgets the bus, so init is needed
 * before the next show or no events go out.
 */
#include "game/view/components/ScreenIndex.h"

#include <cmath>
#include <functional>
#include <vector>

#include "game/control/FrameController.h"
#include "game/control/sound/SoundController.h"
#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/events/GameSoundEvent.h"
#include "game/events/StarEvent.h"
#include "game/model/GameModel.h"
#include "game/model/ScreenSize.h"
#include "game/model/StarsParam.h"
#include "game/params/DeviceTypeParams.h"
#include "game/params/InteractiveParams.h"
#include "game/view/buttons/CoreTapButton.h"
#include "game/view/buttons/TwoFrameButton.h"
#include "game/view/components/NavigationBottomLeft.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/loading.h"
#include "runtime/render/renderer.h"
#include "runtime/tween/tweens.h"

namespace tovina {

namespace {

constexpr const char* kButtonSound = "przycisk";
constexpr const char* kChoiceSound = "wybor_ekranu";

// stampStars writes into the pixels of the shown picture. Working on a copy keeps the loaded one
// free of stars for resetStars.
std::shared_ptr<rt::BitmapData> copyOf(const rt::BitmapData& src) {
    auto copy = std::make_shared<rt::BitmapData>(src.width(), src.height(), src.transparent(), 0);
    copy->copyPixels(src, src.rect(), {0, 0});
    return copy;
}

}  // namespace

ScreenIndex::ScreenIndex() = default;

ScreenIndex::~ScreenIndex() = default;

// ---- the shell's calls ------------------------------------------------------------------------

void ScreenIndex::init(GameModel& model, GameDispatcher& dispatcher) {
    _model = &model;
    _dispatcher = &dispatcher;
}

void ScreenIndex::show() {
    if (!_model) return;
    killTweens();  // a slide-out still running is abandoned
    _hiding = false;
    // Parked one screen height above its place, out of sight until tweenIn.
    setY(-ScreenSize::scaledHeight());

    _touchID = _model->config ? _model->config->screenIndex() : 0;
    // The marker is made ready only for entries up to `_maxTouchPointID`. It is placed later, in
    // setSelectionPosition, when the picture has arrived.
    if (_touchID <= _maxTouchPointID) {
        if (!_lapa) _lapa = rt::make<rt::Bitmap>(lapaPicture(), true);
        _showTouchPoint = true;
    }

    // Stops a load left from an earlier show, whose picture could otherwise arrive during this
    // one.
    if (_imageLoader) _imageLoader->unloadAndStop();
    _imageLoader = std::make_unique<rt::Loader>();
    // Bound through `_subs`, so that dispose, which clears it, also cuts off a load still on its
    // way.
    _imageLoader->onComplete = _subs.bind([this] { onImageLoaded(); });
    _imageLoader->onError = _subs.bind([this](const std::string& error) { onImageFailed(error); });
    _imageLoader->loadImage(StarsParam::allStarsFound() ? URL_UNBLOCKED : URL_BLOCKED);
}

void ScreenIndex::hide() {
    if (!_model) return;  // not set up, or disposed
    // Set before anything else, because a picture arriving late, a waiting slide-in and the button
    // handlers test this flag.
    _hiding = true;
    removeTapListener();
    killTweens();
    rt::TweenOptions opts;
    opts.ease = rt::Ease::QuadOut;
    opts.onComplete = [this] { tweenOutComplete(); };
    // shared_from_this requires the index to be owned by a shared_ptr. The clearing up waits for
    // tweenOutComplete, so picture and buttons stay visible while they slide.
    rt::Tweens::instance().to(_subs, shared_from_this(), TWEEN_TIME,
                              {{rt::Prop::Y, -ScreenSize::scaledHeight()}}, std::move(opts));
    send(GameEvent::BLOCK_NAVIGATION);
}

void ScreenIndex::resetStars() {
    // A listener may let go of the last outside reference during the dispatch.
    auto keep = shared_from_this();
    if (_dispatcher) {
        StarEvent e(StarEvent::RESET_STARS);
        _dispatcher->dispatchEvent(e);
    }
    if (!_model) return;  // disposed, before or by a listener
    if (_loaded && _image) {
        // Starts from the unmarked picture, because empty slots blended over the old one could let
        // the found stars show through.
        _image->setBitmapData(copyOf(*_loaded));
        stampStars();
    }
    if (auto button = _resetStarsButton) {
        // Disabled at once, so it takes no second tap while it waits and slides away.
        button->setEnabled(false);
        FrameController::getInstance().nextFrame(_subs, [this, button] {
            // By the next frame the button may have been dropped, or dropped and made anew; only
            // the same one may slide.
            if (_resetStarsButton != button) return;
            rt::TweenOptions opts;
            opts.onComplete = [this, button] {
                if (button->parent() == this) removeChild(button);
                // Clearing the member lets placeButtons make a new button once stars have been
                // found again.
                if (_resetStarsButton == button) _resetStarsButton = nullptr;
                button->dispose();
            };
            rt::Tweens::instance().to(_subs, button, TWEEN_TIME,
                                      {{rt::Prop::Y, button->y() + button->height()}}, std::move(opts));
        });
    }
}

// Clearing `_subs` ends the bound callbacks and waiting frames. With model and bus null, show,
// hide and the handlers return early or send nothing.
void ScreenIndex::dispose() {
    _subs.clear();
    removeTapListener();
    _model = nullptr;
    _dispatcher = nullptr;
}

// ---- geometry ---------------------------------------------------------------------------------

rt::Rect ScreenIndex::getThumbRectByID(int entry) {
    // The bonus entry lies outside the grid, so it has to be caught before the grid formula.
    if (entry >= GameModel::BONUS_SCREEN_INDEX) return BONUS_RECT;
    if (entry < 0) return {};
    // Entries run row by row, five to a row: entry 7 is column 2, row 1, both counted from 0.
    // Width and height are the distances to the next grid lines, so the tables hold one more line
    // than there are columns or rows.
    const std::size_t c = std::size_t(entry % 5), r = std::size_t(entry / 5);
    return {POINTS_X[c], POINTS_Y[r], POINTS_X[c + 1] - POINTS_X[c], POINTS_Y[r + 1] - POINTS_Y[r]};
}

// The inverse of getThumbRectByID, with -1 for a point outside. The bonus rectangle comes first
// and so wins where it overlaps the grid.
int ScreenIndex::entryAt(rt::Point p) {
    if (BONUS_RECT.contains(p.x, p.y)) return GameModel::BONUS_SCREEN_INDEX;
    int column = -1, row = -1;
    // Both borders count as inside and the first match ends the loop, so a point exactly on a line
    // belongs to the cell on its left, or above it for rows.
    for (std::size_t c = 1; c < POINTS_X.size() && column < 0; ++c)
        if (POINTS_X[c - 1] <= p.x && p.x <= POINTS_X[c]) column = int(c);
    for (std::size_t r = 1; r < POINTS_Y.size() && row < 0; ++r)
        if (POINTS_Y[r - 1] <= p.y && p.y <= POINTS_Y[r]) row = int(r);
    if (column < 0 || row < 0) return -1;
    // Column and row count from 1 here: the third column of the second row gives (2 - 1) * 5 + 3 -
    // 1 = 7.
    return (row - 1) * 5 + column - 1;
}

// ---- showing ----------------------------------------------------------------------------------

void ScreenIndex::onImageLoaded() {
    // A picture that arrives while the index slides out is not shown.
    if (_hiding || !_imageLoader) return;
    auto src = _imageLoader->bitmapData();
    if (!src) {
        onImageFailed("no pixels");
        return;
    }
    _loaded = src;
    // A picture can still be there when show is called again before a slide-out has finished.
    if (_image && _image->parent() == this) removeChild(_image);
    _image = rt::make<rt::Bitmap>(copyOf(*src), true);
    const rt::Point c = ScreenSize::center();
    _image->setX(c.x - src->width() / 2);
    _image->setY(c.y - src->height() / 2);
    stampStars();
    addChildAt(_image, 0);
    // The buttons are placed relative to `_image`, so it must have its position by now. The marker
    // is added after them.
    placeButtons();
    setSelectionPosition();
    killTweens();
    // hide may be called before that frame comes, which is why tweenIn tests `_hiding` again.
    FrameController::getInstance().nextFrame(_subs, [this] { tweenIn(); });
}

void ScreenIndex::onImageFailed(const std::string& error) {
    if (_hiding) return;
    rt::trace("ScreenIndex: the index picture did not load (" + error + ")");
    // Nothing slides in; the bar is released and laid out for the index, so that its index
    // button can close it again.
    auto keep = shared_from_this();
    send(GameEvent::UNBLOCK_NAVIGATION);
    send(GameEvent::UPDATE_NAVIGATION_STATE);
}

void ScreenIndex::tweenIn() {
    if (_hiding) return;
    rt::TweenOptions opts;
    opts.ease = rt::Ease::QuadOut;
    opts.onComplete = [this] { tweenInComplete(); };
    rt::Tweens::instance().to(_subs, shared_from_this(), TWEEN_TIME, {{rt::Prop::Y, 0.0}}, std::move(opts));
}

void ScreenIndex::tweenInComplete() {
    auto keep = shared_from_this();
    killTweens();
    const auto held = _subs.guard();  // a listener may dispose of the index
    send(GameEvent::INDEX_VISIBLE);
    send(GameEvent::UNBLOCK_NAVIGATION);
    send(GameEvent::UPDATE_NAVIGATION_STATE);
    // Taps are accepted only if the index has outlived its own events and none of them started a
    // hide.
    if (!held.expired() && !_hiding) addTapListener();
}

void ScreenIndex::stampStars() {
    if (!_image || !_image->bitmapData()) return;
    rt::BitmapData& picture = *_image->bitmapData();
    const auto strip = starStripPicture();
    const auto& all = StarsParam::classState().allStars;
    const auto& found = StarsParam::classState().starsFoundPerScreen;
    // Limited by both lists, so a screen without slot coordinates is left out instead of reading
    // past the table.
    const std::size_t screens = std::min(all.size(), STARS_X.size() / SLOTS_PER_SCREEN);
    for (std::size_t i = 0; i < screens; ++i) {
        // A screen that has no stars at all gets no slots, not even empty ones.
        if (all[i].empty()) continue;
        const int n = i < found.size() ? found[i] : 0;
        for (int j = 0; j < SLOTS_PER_SCREEN; ++j) {
            const std::size_t slot = i * SLOTS_PER_SCREEN + std::size_t(j);
            rt::Rect cell = _starBitmapRect;
            // The strip holds the found star on the left and the empty slot one STAR_WIDTH further
            // right. With n = 2, slots 0 and 1 take the star and the later ones stay empty.
            cell.x = j < n ? 0 : STAR_WIDTH;
            picture.copyPixels(*strip, cell, {double(STARS_X[slot]), double(STARS_Y[slot])}, true);
        }
    }
}

// Gives null, with a trace line, when the artwork is missing or is not a T. The offset counts from
// the picture's top left corner, so `_image` must be set.
template <class T>
std::shared_ptr<T> ScreenIndex::makeButton(const char* className, rt::Point offset) {
    rt::ClassSpace* space = rt::ClassSpace::current();
    std::shared_ptr<rt::DisplayObject> made = space ? space->instantiate(className) : nullptr;
    auto button = std::dynamic_pointer_cast<T>(made);
    if (!button) {
        rt::trace(std::string("ScreenIndex: no button \"") + className + "\"");
        return nullptr;
    }
    button->setX(_image->x() + offset.x);
    button->setY(_image->y() + offset.y);
    return button;
}

void ScreenIndex::placeButtons() {
    // The buttons are our children: their callbacks never outlive the index.
    auto on = [this](void (ScreenIndex::*fn)()) { return [this, fn](CoreTapButton&) { (this->*fn)(); }; };
    // Only missing buttons are made. The close button and the language switch outlast a slide-out
    // and are used again; the others are dropped by removeButtons and made afresh.
    if (!_musicButton && (_musicButton = makeButton<TwoFrameButton>(MUSIC_BUTTON, MUSIC_OFFSET)))
        _musicButton->onTapFunction = on(&ScreenIndex::musicHandler);
    if (!_lectorButton && (_lectorButton = makeButton<TwoFrameButton>(LECTOR_BUTTON, LECTOR_OFFSET)))
        _lectorButton->onTapFunction = on(&ScreenIndex::lectorHandler);
    if (!_languages) {
        _languages = NavigationBottomLeft::create();
        if (_languages) {
            _languages->setX(_image->x() + LANGUAGES_OFFSET.x);
            _languages->setY(_image->y() + LANGUAGES_OFFSET.y);
        } else {
            rt::trace(std::string("ScreenIndex: no language switch \"") + LANGUAGES + "\"");
        }
    }
    if (!_closeButton && (_closeButton = makeButton<CoreTapButton>(CLOSE_BUTTON, CLOSE_OFFSET)))
        _closeButton->onTapFunction = on(&ScreenIndex::closeHandler);
    // There is nothing to reset before the first star is found, so the button is left out until
    // then.
    if (!_resetStarsButton && StarsParam::classState().totalStarsFound > 0 &&
        (_resetStarsButton = makeButton<CoreTapButton>(RESET_STARS_BUTTON, RESET_STARS_OFFSET)))
        _resetStarsButton->onUpFunction = on(&ScreenIndex::resetStarsHandler);
    if (!_appstoreScreenButton &&
        (_appstoreScreenButton = makeButton<CoreTapButton>(APPSTORE_BUTTON, APPSTORE_OFFSET)))
        _appstoreScreenButton->onUpFunction = on(&ScreenIndex::storeHandler);

    for (const auto& b : std::vector<std::shared_ptr<rt::DisplayObject>>{
             _musicButton, _lectorButton, _languages, _closeButton, _resetStarsButton, _appstoreScreenButton})
        if (b) addChild(b);

    const auto& config = _model->config;
    // Frame 2 means off. Without a config both buttons show as on.
    if (_musicButton) _musicButton->showState(config && !config->useMusic ? 2 : 1);
    if (_lectorButton) _lectorButton->showState(config && !config->useLector ? 2 : 1);
    if (_languages) {
        _languages->setDispatcher(_dispatcher);
        _languages->init();
    }
    // choose sets this flag and nothing else clears it, so after a choice the buttons stay dead
    // until the index is built again.
    _blockButtons = false;
}

void ScreenIndex::setSelectionPosition() {
    if (!_lapa || !_showTouchPoint) return;
    const rt::Rect area = getThumbRectByID(_touchID);
    const rt::Point pos = ScreenSize::position();
    // Undoes a turn left from an earlier choice before width and height are read.
    _lapa->setRotation(0);
    double x = pos.x + area.x, y = pos.y + area.y;
    // Ordinary entries have the marker centred in their cell: in one 200 wide, a 64 pixel marker
    // is moved right by 68.
    if (_touchID < _maxTouchPointID) {
        x += (area.width - _lapa->width()) / 2;
        y += (area.height - _lapa->height()) / 2;
    } else {
        // A quarter turn swings the picture to the left of its origin, so x is moved by its height
        // plus 40: 64 pixels high, it then covers 40 to 104 from the left edge of the area.
        _lapa->setRotation(90);
        x += _lapa->height() + 40;
        y -= 26;
    }
    _lapa->setX(x);
    _lapa->setY(y);
    if (_lapa->parent() != this) addChild(_lapa);
}

// ---- hiding -----------------------------------------------------------------------------------

void ScreenIndex::tweenOutComplete() {
    auto keep = shared_from_this();
    killTweens();
    if (_lapa) {
        if (_lapa->parent() == this) removeChild(_lapa);
        _lapa = nullptr;
    }
    if (_imageLoader) {
        _imageLoader->unloadAndStop();
        _imageLoader.reset();
    }
    if (_image) {
        if (_image->parent() == this) removeChild(_image);
        _image = nullptr;
    }
    _loaded = nullptr;
    removeButtons();
    // Held in a local because a listener of the first event may dispose of the index and null the
    // member; the second event still has to go out. Both follow the clearing up, so listeners find
    // the picture gone.
    GameDispatcher* bus = _dispatcher;
    if (bus) {
        GameEvent unblock(GameEvent::UNBLOCK_NAVIGATION);
        bus->dispatchEvent(unblock);
        GameEvent hidden(GameEvent::INDEX_HIDDEN);
        bus->dispatchEvent(hidden);
    }
    _dispatcher = nullptr;
}

void ScreenIndex::removeButtons() {
    // The slide started by resetStars may still be running on this button.
    if (_resetStarsButton) rt::Tweens::instance().killTweensOf(_resetStarsButton.get());
    auto drop = [this](auto& button) {
        if (!button) return;
        if (button->parent() == this) removeChild(button);
        button->onTapFunction = nullptr;
        button->onUpFunction = nullptr;
        button->dispose();
        button = nullptr;
    };
    drop(_musicButton);
    drop(_lectorButton);
    drop(_appstoreScreenButton);
    drop(_resetStarsButton);
}

// ---- taps and buttons -------------------------------------------------------------------------

void ScreenIndex::addTapListener() {
    // Ensures that a repeated call leaves a single listener.
    removeTapListener();
    _onTap = listen(InteractiveParams::classState().TAP, [this](rt::Event& e) { onTap(e); });
}

void ScreenIndex::removeTapListener() { _onTap.reset(); }

void ScreenIndex::onTap(rt::Event& e) {
    if (_blockButtons || _hiding || !_model) return;
    if (e.target() != this) return;  // a button's tap
    auto* me = dynamic_cast<rt::MouseEvent*>(&e);
    if (!me) return;
    // From stage to grid coordinates: after the conversion the screen's offset is taken off x, so
    // with an offset of 60 a local x of 460 becomes 400.
    rt::Point p = globalToLocal({me->stageX, me->stageY});
    p.x -= ScreenSize::position().x;
    _touchPoint = p;
    const int entry = entryAt(p);
    if (entry < 0) return;
    // Grid entries above MAX_SCREEN_INDEX cannot be chosen. In the demo they bring up the store
    // alert, otherwise the tap is ignored.
    if (entry <= GameModel::MAX_SCREEN_INDEX || entry == GameModel::BONUS_SCREEN_INDEX)
        choose(entry);
    else if (GameModel::IS_DEMO)
        execute(DeviceTypeParams::STORE_ALERT);
}

void ScreenIndex::choose(int entry) {
    // One choice per showing: the listener returns only after the next slide-in.
    removeTapListener();
    // Tapping the screen already in force sends the same event as the close button.
    if (entry == _touchID) {
        send(GameEvent::SHOW_INDEX);
        return;
    }
    _touchID = entry;
    _blockButtons = true;  // from the tap on: the chosen screen is on its way
    if (!_lapa) _lapa = rt::make<rt::Bitmap>(lapaPicture(), true);
    _showTouchPoint = true;
    setSelectionPosition();
    sendSound(GameSoundEvent::PLAY_SOUND, kChoiceSound, SoundController::DEFAULT);
    // Waiting a frame lets the marker appear at its new place before listeners start the change.
    // hide may come in between, hence the test.
    FrameController::getInstance().nextFrame(_subs, [this] {
        if (_hiding) return;
        auto keep = shared_from_this();
        send(GameEvent::BLOCK_NAVIGATION);
        send(GameEvent::NEW_INDEX_SELECTED);
    });
}

void ScreenIndex::musicHandler() {
    if (_blockButtons || _hiding || !_model || !_model->config || !_musicButton) return;
    auto keep = shared_from_this();
    sendSound(GameSoundEvent::PLAY_SOUND, kButtonSound, SoundController::DEFAULT);
    // Tested again because a listener of the sound may have disposed of the index or removed the
    // button.
    if (!_model || !_musicButton) return;
    ConfigVO& config = *_model->config;
    // The button's state is the wanted setting, 1 for on and 2 for off. Config and sound are
    // touched only when they differ from it, so a repeated state sends no second mute.
    if (_musicButton->state() == 1 && !config.useMusic) {
        config.useMusic = true;
        sendSound(GameSoundEvent::UNMUTE_GROUP, "", SoundController::MUSIC);
    } else if (_musicButton->state() == 2 && config.useMusic) {
        config.useMusic = false;
        sendSound(GameSoundEvent::MUTE_GROUP, "", SoundController::MUSIC);
    }
}

void ScreenIndex::lectorHandler() {
    if (_blockButtons || _hiding || !_model || !_model->config || !_lectorButton) return;
    auto keep = shared_from_this();
    sendSound(GameSoundEvent::PLAY_SOUND, kButtonSound, SoundController::DEFAULT);
    if (!_model || !_lectorButton) return;
    ConfigVO& config = *_model->config;
    // Switching on needs no sound event here; switching off also stops what the group is playing.
    if (_lectorButton->state() == 1 && !config.useLector) {
        config.useLector = true;
    } else if (_lectorButton->state() == 2 && config.useLector) {
        config.useLector = false;
        sendSound(GameSoundEvent::STOP_GROUP, "", SoundController::LECTOR);
    }
}

void ScreenIndex::closeHandler() {
    if (_blockButtons || _hiding) return;
    // The index does not hide itself; it only asks for it on the bus.
    send(GameEvent::SHOW_INDEX);
}

void ScreenIndex::storeHandler() {
    if (_blockButtons || _hiding) return;
    execute(DeviceTypeParams::STORE_REDIRECT);
}

void ScreenIndex::resetStarsHandler() {
    if (_blockButtons || _hiding) return;
    // The stars are not reset here. resetStars runs only if the device command calls its result
    // function.
    execute(DeviceTypeParams::RESET_STARS, true);
}

// ---- helpers ----------------------------------------------------------------------------------

void ScreenIndex::killTweens() { rt::Tweens::instance().killTweensOf(this); }

void ScreenIndex::send(const char* type) {
    if (!_dispatcher) return;
    GameEvent e(type);
    // Nothing may touch a member after this call, since a listener can release the index.
    _dispatcher->dispatchEvent(e);
}

void ScreenIndex::sendSound(const char* type, const std::string& name, const std::string& group) {
    if (!_dispatcher) return;
    GameSoundEvent e(type, name, group);
    _dispatcher->dispatchEvent(e);
}

void ScreenIndex::execute(const char* command, bool withResult) {
    if (!_model) return;
    auto device = _model->deviceTypeController();
    if (!device) return;
    std::function<void()> result;
    // A result that comes after dispose is dropped together with `_subs`.
    if (withResult) result = _subs.bind([this] { resetStars(); });
    device->execute(command, result);
}

// ---- the library pictures ----------------------------------------------------------------------

std::shared_ptr<rt::BitmapData> ScreenIndex::libraryPicture(const char* name, int width, int height) {
    // Transparent from the start and returned in any case, so callers such as stampStars need no
    // null test when the artwork is missing.
    auto data = std::make_shared<rt::BitmapData>(width, height, true, 0);
    rt::ClassSpace* space = rt::ClassSpace::current();
    auto art = space ? space->instantiate(name) : nullptr;
    if (art)
        rt::drawInto(*data, *art, {});
    else
        rt::trace(std::string("ScreenIndex: no ") + name + " in the library; the picture stays empty");
    return data;
}

std::shared_ptr<rt::BitmapData> ScreenIndex::lapaPicture() { return libraryPicture(MARKER_CLASS, 64, 64); }

std::shared_ptr<rt::BitmapData> ScreenIndex::starStripPicture() {
    return libraryPicture(STARS_CLASS, STAR_WIDTH * 2, STAR_HEIGHT);
}

}  // namespace tovina
