/*
 * Builds the bar's buttons once and afterwards moves them only when the application state changes.
 * setState turns a state into a row of flags and hands them to the buttons; updateButtons then
 * adds the shown ones, slides each button to its target and takes the hidden ones out when the
 * slides end. init has to come before the first state that should be laid out, because setState
 * without a model records the state and returns. The two store buttons get their artwork only when
 * a layout first needs them, and the side covers arrive later through a load queue.
 */
#include "game/view/components/NavigationContainer.h"

#include <cmath>
#include <vector>

#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/events/GameSoundEvent.h"
#include "game/model/GameModel.h"
#include "game/model/ScreenSize.h"
#include "game/params/DeviceTypeParams.h"
#include "game/params/FPSParams.h"
#include "game/params/GameStates.h"
#include "game/view/buttons/ShowcaseButton.h"
#include "game/view/components/NavigationBottomLeft.h"
#include "runtime/core/runtime.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/loading.h"

namespace tovina {

namespace {

constexpr double kButtonSize = 96;
// The keys under which the covers are queued in loadMargins and fetched again in marginsLoaded.
constexpr const char* kMarginLeft = "marginLeft";
constexpr const char* kMarginRight = "marginRight";

// A shown element: its `show` set by a layout and true.
template <class T>
bool isShown(const std::shared_ptr<T>& e) {
    // The target is tested as well because `show()` alone can be true before a layout has set
    // anything: the language switch starts with `_show` true and no `tweenTo`.
    return e && e->tweenTo && e->show();
}

// The point an element slides to. Until a layout has set a target this is the start point, so an
// untouched element simply stays parked.
template <class T>
rt::Point targetOf(const T& e) {
    return e.tweenTo.value_or(e.start);
}

// Null when there is no current class space, so callers must cope with missing artwork.
std::shared_ptr<rt::DisplayObject> libraryClip(const char* name) {
    rt::ClassSpace* space = rt::ClassSpace::current();
    return space ? space->instantiate(name) : nullptr;
}

// Library artwork is a clip, whose own children take no presses inside a button: an invisible
// area over the skin does.
void addPressArea(SimpleTouchButton& button) {
    const auto& skin = button.skinClip();
    if (!skin) return;
    // Measured in the button's own coordinates, because the area becomes its child and has to
    // cover the skin wherever that sits.
    const rt::Rect b = skin->getBounds(&button);
    auto area = rt::makeNamed<rt::Sprite>("area");
    area->graphics().beginFill(0xFFFFFF, 0);
    area->graphics().drawRect(b.x, b.y, b.width, b.height);
    area->graphics().endFill();
    button.addChild(area);
}

// The library artwork of a button, or a bare touch square of the arrow's size without it.
std::shared_ptr<rt::DisplayObject> buttonArt(const char* name) {
    if (auto art = libraryClip(name)) return art;
    rt::trace(std::string("NavigationContainer: no ") + name +
              " in the library; a bare touch square stands in");
    auto square = rt::make<rt::Shape>();
    auto& g = square->graphics();
    g.beginFill(0xFFFFFF, 0);
    g.drawRect(0, 0, kButtonSize, kButtonSize);
    g.endFill();
    return square;
}

}  // namespace

NavigationContainer::NavigationContainer() = default;

NavigationContainer::~NavigationContainer() = default;

std::shared_ptr<rt::DisplayObject> NavigationContainer::nextBTNClass() { return buttonArt(NEXT_CLASS); }

std::shared_ptr<rt::DisplayObject> NavigationContainer::thumbsBTNClass() { return buttonArt(THUMBS_CLASS); }

std::shared_ptr<rt::DisplayObject> NavigationContainer::miniClass() { return buttonArt(MINI_CLASS); }

// The buttons placed here take their positions from the screen size read once below, so they do
// not follow a later change of size. Each gets a start point just outside an edge and an end point
// just inside it. Apart from the test-mode button none is added to the bar yet; updateButtons does
// that.
void NavigationContainer::init(GameModel& model, GameDispatcher& dispatcher, bool active) {
    _model = &model;
    _dispatcher = &dispatcher;
    _active = active;
    // Drops the listeners of an earlier call, which would otherwise answer each event a second
    // time.
    _bus.clear();
    // Blocking moves and hides nothing; it only clears the flag that the next, previous and index
    // handlers test.
    _bus.add(dispatcher.listen(GameEvent::BLOCK_NAVIGATION, [this](rt::Event&) { _active = false; }));
    // Unblocking also brings both arrows back to full alpha, whatever they were set to in the
    // meantime.
    _bus.add(dispatcher.listen(GameEvent::UNBLOCK_NAVIGATION, [this](rt::Event&) {
        _active = true;
        if (_nextButton) _nextButton->setAlpha(1);
        if (_prevButton) _prevButton->setAlpha(1);
    }));
    _bus.add(dispatcher.listen(GameEvent::UPDATE_NAVIGATION_STATE, [this](rt::Event&) { updateState(); }));

    const double sw = ScreenSize::scaledWidth(), sh = ScreenSize::scaledHeight();
    // The buttons are ours: their callbacks never outlive the bar.
    auto call = [this](void (NavigationContainer::*fn)()) {
        // `fn` is captured by value because the callback runs long after this lambda and its
        // argument are gone.
        return [this, fn](CoreTapButton&) { (this->*fn)(); };
    };

    if (model.config && model.config->testmode) {
        _testModeButton = rt::makeNamed<SimpleTouchButton>("fpsButton");
        _testModeButton->setSkinClass(miniClass);
        _testModeButton->setActive(true);
        // The vertical flip turns artwork drawn below its origin upward, so an origin at sh + 1
        // leaves the button on the screen along the bottom edge.
        _testModeButton->setScaleY(-1);
        _testModeButton->setX(sw * 0.5);
        _testModeButton->setY(sh + 1);
        _testModeButton->onTapFunction = call(&NavigationContainer::fpsHandler);
        addChild(_testModeButton);
    }

    _nextButton = rt::makeNamed<SimpleTouchButton>("nextButton");
    _nextButton->setSkinClass(nextBTNClass);
    // The skin must be set before this, since the positions depend on the size it gives. With sw =
    // 1024, sh = 768 and a 96 by 96 skin the button goes from (1024, 672) to (928, 672).
    double w = _nextButton->width(), h = _nextButton->height();
    _nextButton->startPosition(sw, sh - h);
    _nextButton->endPosition(sw - w, sh - h);
    _nextButton->onTapFunction = call(&NavigationContainer::nextHandler);
    _nextButton->propagateEvents = true;
    // Kept under its own name because `h` is reused for the showcase, while the previous button,
    // with the same artwork, needs this height.
    const double nextHeight = h;

    // Only the callbacks are set for the store buttons; skin and positions follow in
    // placeScreenStoreButton and placeStartStoreButton.
    _appstoreScreenButton = rt::makeNamed<SimpleTouchButton>("appstoreScreenButton");
    _appstoreScreenButton->onUpFunction = call(&NavigationContainer::storeHandler);
    _appstoreStartButton = rt::makeNamed<SimpleTouchButton>("appstoreStartButton");
    _appstoreStartButton->onUpFunction = call(&NavigationContainer::storeHandler);

    // Mirrored, so the button reaches left of its origin.
    _prevButton = rt::makeNamed<SimpleTouchButton>("prevButton");
    _prevButton->setSkinClass(nextBTNClass);
    _prevButton->setScaleX(-1);
    w = _prevButton->width();
    // With its origin at 0 the mirrored button lies wholly left of the screen; at w it is fully in
    // view, so a 96 pixel button then covers x from 0 to 96.
    _prevButton->startPosition(0, sh - nextHeight);
    _prevButton->endPosition(w, sh - nextHeight);
    _prevButton->onTapFunction = call(&NavigationContainer::prevHandler);
    _prevButton->propagateEvents = true;

    _thumbsButton = rt::makeNamed<SimpleTouchButton>("thumbsButton");
    _thumbsButton->setSkinClass(thumbsBTNClass);
    w = _thumbsButton->width();
    _thumbsButton->startPosition(sw, 0);
    _thumbsButton->endPosition(sw - w, 0);
    _thumbsButton->onTapFunction = call(&NavigationContainer::thumbsHandler);

    // The switch and the showcase depend on library artwork and may be null, so later code tests
    // them before use.
    _navBottom = NavigationBottomLeft::create();
    if (_navBottom) {
        _navBottom->setDispatcher(&dispatcher);
        _navBottom->init();
        // A wide screen moves the switch right by the margin plus 10: with marginX() at 60 it
        // stands at x = 100, otherwise at 30.
        const double x = ScreenSize::isWideScreen() ? 30 + ScreenSize::marginX() + 10 : 30;
        _navBottom->startPosition(x, sh + 85);
        _navBottom->endPosition(x, sh - 85);
    }

    _showcase = ShowcaseButton::create();
    if (_showcase) {
        h = _showcase->height();
        _showcase->startPosition(0, -h);
        _showcase->endPosition(0, 0);
        _showcase->setVisible(false);
    }

    if (ScreenSize::isWideScreen()) loadMargins();
}

void NavigationContainer::updateState() { setState(GameStates::classState().currentState); }

// A layout is chosen only on a change of state. A call with the state already in force returns
// before the screen id is looked at.
void NavigationContainer::setState(GameState state) {
    if (state == _currentState) return;
    _currentState = state;
    if (!_model) return;
    const auto& config = _model->config;
    // 0 when there is no config or no current screen.
    const int id = config && config->currentScreen ? config->currentScreen->id() : 0;

    // next, previous, index, language switch, showcase, store (story screen), store (title)
    struct Layout {
        // The rows below fill these flags by position, so a new flag placed among them must be
        // added at the same place in each row.
        bool next, prev, thumbs, languages, showcase, storeScreen, storeStart;
        bool keepStoreScreen = false;
    };
    Layout l{};
    switch (state) {
        case GameStates::MENU:
            l = {false, false, true, true, true, false, true};
            break;
        case GameStates::SCREEN:
            // Ids below DEMO_SCREEN_ID get both arrows and leave the story-screen store button as
            // it is. The demo screen keeps only previous and shows the store button; higher ids
            // have neither arrow but do show the store button.
            if (id < GameModel::DEMO_SCREEN_ID)
                l = {true, true, true, false, false, false, false, true};
            else
                l = {false, id == GameModel::DEMO_SCREEN_ID, true, false, false, true, false};
            break;
        case GameStates::CUTSCENE:
            l = {true, true, true, false, false, false, false};
            break;
        case GameStates::INDEX:
            l = {false, false, true, false, false, false, false};
            break;
        case GameStates::EXTERNAL_SCREEN:
            l = {false, true, true, false, false, false, false};
            break;
        default:
            return;  // start-up, intro and the states never entered move nothing
    }

    // The flags go to the buttons first and updateButtons runs last, because it reads `show` and
    // the targets to decide what is added and where it slides.
    _nextButton->setShow(l.next);
    _prevButton->setShow(l.prev);
    _thumbsButton->setShow(l.thumbs);
    if (_navBottom) _navBottom->setShow(l.languages);
    if (_showcase) _showcase->setShow(l.showcase);
    if (!l.keepStoreScreen) {
        // The start and end points must exist before the button is told to show, since one of them
        // becomes its target.
        if (l.storeScreen) placeScreenStoreButton();
        _appstoreScreenButton->setShow(l.storeScreen);
    }
    if (l.storeStart) placeStartStoreButton();
    _appstoreStartButton->setShow(l.storeStart);
    updateButtons();
}

// Does its work on the first call only; a second pass would stack another press area on the
// button. On wide screens the button comes in from the right at the bottom, otherwise from above
// into the top left corner: 80 high, it goes from y = -80 to 0.
void NavigationContainer::placeStartStoreButton() {
    if (_appstoreStartPlaced) return;
    _appstoreStartPlaced = true;
    // Unlike the arrows this button gets no touch square when the artwork is missing; addPressArea
    // then finds no skin and adds nothing.
    _appstoreStartButton->setSkinClass([] { return libraryClip(APPSTORE_START_CLASS); });
    addPressArea(*_appstoreStartButton);
    const double sw = ScreenSize::scaledWidth(), sh = ScreenSize::scaledHeight();
    const double w = _appstoreStartButton->width(), h = _appstoreStartButton->height();
    if (ScreenSize::isWideScreen()) {
        _appstoreStartButton->startPosition(sw, sh - h);
        _appstoreStartButton->endPosition(sw - w, sh - h);
    } else {
        _appstoreStartButton->startPosition(0, -h);
        _appstoreStartButton->endPosition(0, 0);
    }
}

// The same one-time setup for the story screens, but with a single place for wide and narrow
// screens: in from the right edge at the bottom.
void NavigationContainer::placeScreenStoreButton() {
    if (_appstoreScreenPlaced) return;
    _appstoreScreenPlaced = true;
    _appstoreScreenButton->setSkinClass([] { return libraryClip(APPSTORE_SCREEN_CLASS); });
    addPressArea(*_appstoreScreenButton);
    const double sw = ScreenSize::scaledWidth(), sh = ScreenSize::scaledHeight();
    const double w = _appstoreScreenButton->width(), h = _appstoreScreenButton->height();
    _appstoreScreenButton->startPosition(sw, sh - h);
    _appstoreScreenButton->endPosition(sw - w, sh - h);
}

// Works in three steps: add what is shown, slide everything, then remove what is hidden. Hidden
// buttons have to stay children during the slide, or they would vanish instead of moving out.
void NavigationContainer::updateButtons() {
    if (isShown(_nextButton)) addChild(_nextButton);
    if (isShown(_prevButton)) addChild(_prevButton);
    if (isShown(_thumbsButton)) addChild(_thumbsButton);
    if (isShown(_navBottom)) {
        addChild(_navBottom);
        // The index has a language switch of its own, so the language may have changed since this
        // one last set its buttons.
        _navBottom->init();
    }
    // The showcase needs the model's consent besides the layout's; without it the button is slid
    // but not added here.
    if (isShown(_showcase) && _model->showShowcaseButton) addChild(_showcase);
    if (isShown(_appstoreScreenButton)) addChild(_appstoreScreenButton);
    if (isShown(_appstoreStartButton)) addChild(_appstoreStartButton);

    auto& tweens = rt::Tweens::instance();
    std::vector<rt::TweenId> members;
    auto slide = [&](const std::shared_ptr<rt::DisplayObject>& e, rt::Point to) {
        rt::TweenOptions o;
        o.ease = rt::Ease::Linear;
        members.push_back(tweens.to(e, TWEEN_TIME, {{rt::Prop::X, to.x}, {rt::Prop::Y, to.y}}, o));
    };
    // A button already at its target is slid too, which spares telling apart those that move from
    // those that rest.
    slide(_appstoreScreenButton, targetOf(*_appstoreScreenButton));
    slide(_appstoreStartButton, targetOf(*_appstoreStartButton));
    slide(_nextButton, targetOf(*_nextButton));
    slide(_prevButton, targetOf(*_prevButton));
    slide(_thumbsButton, targetOf(*_thumbsButton));
    if (_navBottom) slide(_navBottom, targetOf(*_navBottom));
    if (_showcase) slide(_showcase, targetOf(*_showcase));

    // Runs after the slides and reads `show` at that moment, not as it was at the start, so a
    // button that a newer state has shown again meanwhile is kept.
    _navtween = tweens.group(_subs, members, [this] {
        auto takeOut = [this](const auto& e) {
            // The parent test skips buttons that were never added, for instance one hidden in each
            // layout so far.
            if (e && !isShown(e) && e->parent() == this) removeChild(e.get());
        };
        takeOut(_nextButton);
        takeOut(_prevButton);
        takeOut(_thumbsButton);
        takeOut(_navBottom);
        takeOut(_showcase);
        takeOut(_appstoreScreenButton);
        takeOut(_appstoreStartButton);
    });
}

// Both covers share one queue, so marginsLoaded runs once, when neither is still loading.
void NavigationContainer::loadMargins() {
    _marginsQueue = std::make_unique<rt::LoadQueue>();
    _marginsQueue->addImage(kMarginLeft, MARGIN_LEFT_URL);
    _marginsQueue->addImage(kMarginRight, MARGIN_RIGHT_URL);
    _marginsQueue->onComplete = [this] { marginsLoaded(); };  // the queue goes with the bar
    _marginsQueue->start();
}

void NavigationContainer::marginsLoaded() {
    auto left = _marginsQueue->content(kMarginLeft);
    auto right = _marginsQueue->content(kMarginRight);
    if (!left || !right) return;  // a cover failed: no covers, no bars
    // With center.x = 683 the right cover begins at 683 + 576 - 10 = 1249 and the left one ends at
    // 683 - 576 + 10 = 117.
    const rt::Point center = ScreenSize::center();
    right->setX(center.x + HALF_VISIBLE_WIDTH - COVER_OVERLAP);
    left->setX(center.x - HALF_VISIBLE_WIDTH - left->width() + COVER_OVERLAP);
    left->setY(0);
    right->setY(0);
    _marginsContainer = rt::makeNamed<rt::Sprite>("margins");
    _marginsContainer->addChild(left);
    _marginsContainer->addChild(right);
    // Buttons may have been added while the covers loaded; index 0 puts the covers behind them.
    addChildAt(_marginsContainer, 0);

    // `l` is the gap left of the left cover and `r` the outer edge of the right one. Continuing
    // with covers 100 wide, l = 17 and r = 1349, so the bars span 0 to 19 and 1348 to 1367. They
    // overlap the covers by 2 and 1 pixels, which leaves no open seam. Without a gap no bars are
    // made.
    const double l = left->x(), r = right->x() + right->width();
    if (l > 0) {
        _blackBars = rt::makeNamed<rt::Shape>("blackBars");
        auto& g = _blackBars->graphics();
        g.beginFill(0x000000);
        g.drawRect(0, 0, l + 2, ScreenSize::DEFAULT_HEIGHT);
        g.drawRect(r - 1, 0, l + 2, ScreenSize::DEFAULT_HEIGHT);
        g.endFill();
        addChild(_blackBars);
    }
}

// Needs the bus from init, where the handlers that call this are wired. The event goes out before
// the sound.
void NavigationContainer::send(const char* type) {
    GameEvent e(type);
    _dispatcher->dispatchEvent(e);
    GameSoundEvent sound(GameSoundEvent::PLAY_SOUND, "przycisk", "default");
    _dispatcher->dispatchEvent(sound);
}

void NavigationContainer::nextHandler() {
    if (_active) send(GameEvent::STEP_NEXT);
}

void NavigationContainer::prevHandler() {
    if (_active) send(GameEvent::STEP_PREV);
}

// The bar is made inactive before the event goes out: a second tap then does nothing, and a
// listener that unblocks the bar during the dispatch is not overruled afterwards.
void NavigationContainer::thumbsHandler() {
    if (!_active) return;
    _active = false;
    send(GameEvent::SHOW_INDEX);
}

void NavigationContainer::storeHandler() {
    if (!_model) return;
    if (auto device = _model->deviceTypeController()) device->execute(DeviceTypeParams::STORE_REDIRECT);
}

// 60 becomes 30 and any other value becomes 60. The shared value is changed before the event, so
// listeners already read the new rate.
void NavigationContainer::fpsHandler() {
    FPSParams::classState().max = FPSParams::classState().max == 60 ? 30 : 60;
    // The bar has no stage of its own while it is off the display list; the model's is used then.
    rt::Stage* s = stage() ? stage() : _model->stage();
    if (s) s->setFrameRate(FPSParams::classState().max);
    GameEvent e(GameEvent::FPS_CHANGED);
    _dispatcher->dispatchEvent(e);
}

}  // namespace tovina
