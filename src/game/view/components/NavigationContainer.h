#pragma once
// The navigation bar, the top layer of the display layers: next, previous, the index button, the
// language switch, the two store buttons and the showcase button. For each application state it
// slides the buttons that the state needs onto the screen and the others off it, in one parallel
// group of 0.25 s linear slides. Next, previous and index taps become bus events (each followed by
// the "przycisk" sound) while the bar is active; "blockNavigation" and "unblockNavigation" switch
// it. The store buttons act on release, blocked or not, through the device command
// "storeRedirect". On wide screens two side covers and black bars frame the picture; in test mode
// a small button toggles the running frame rate.
#include <memory>

#include "game/params/GameStates.h"
#include "game/view/buttons/SimpleTouchButton.h"
#include "runtime/core/display.h"
#include "runtime/tween/tweens.h"

namespace rt {
class Event;
class LoadQueue;
}  // namespace rt

namespace tovina {

class GameDispatcher;
class GameModel;
class NavigationBottomLeft;
class ShowcaseButton;

class NavigationContainer : public rt::Sprite {
  public:
    static constexpr double TWEEN_TIME = 0.25;
    // Library artwork of the store buttons.
    static constexpr const char* APPSTORE_START_CLASS = "AppstoreStartClip";
    static constexpr const char* APPSTORE_SCREEN_CLASS = "AppstoreScreenClip";
    static constexpr const char* MARGIN_LEFT_URL = "assets/przykrywka_lewa.png";
    static constexpr const char* MARGIN_RIGHT_URL = "assets/przykrywka_prawa.png";
    // Half the widest visible design width, and how far each cover reaches into the picture.
    static constexpr double HALF_VISIBLE_WIDTH = 576;
    static constexpr double COVER_OVERLAP = 10;

    NavigationContainer();
    ~NavigationContainer() override;

    // Builds the bar; called once by the shell.
    void init(GameModel& model, GameDispatcher& dispatcher, bool active = true);
    // Lays the bar out for the current application state (also on "updateNavState").
    void updateState();

    bool active() const { return _active; }
    void setActive(bool value) { _active = value; }

    // The library artwork of the arrow of next (and, mirrored, previous), of the index button and
    // of the small logo of the test-mode button. Without it a button is a bare touch square of
    // the arrow's size (with a trace line).
    static constexpr const char* NEXT_CLASS = "NextBTN";
    static constexpr const char* THUMBS_CLASS = "ThumbsBTN";
    static constexpr const char* MINI_CLASS = "MiniBTN";
    static std::shared_ptr<rt::DisplayObject> nextBTNClass();
    static std::shared_ptr<rt::DisplayObject> thumbsBTNClass();
    static std::shared_ptr<rt::DisplayObject> miniClass();

    // Parts, for the shell and tests (null while absent).
    const std::shared_ptr<SimpleTouchButton>& nextButton() const { return _nextButton; }
    const std::shared_ptr<SimpleTouchButton>& prevButton() const { return _prevButton; }
    const std::shared_ptr<SimpleTouchButton>& thumbsButton() const { return _thumbsButton; }
    const std::shared_ptr<NavigationBottomLeft>& navBottom() const { return _navBottom; }
    const std::shared_ptr<ShowcaseButton>& showcase() const { return _showcase; }
    const std::shared_ptr<SimpleTouchButton>& appstoreScreenButton() const { return _appstoreScreenButton; }
    const std::shared_ptr<SimpleTouchButton>& appstoreStartButton() const { return _appstoreStartButton; }
    const std::shared_ptr<SimpleTouchButton>& testModeButton() const { return _testModeButton; }
    const std::shared_ptr<rt::Sprite>& marginsContainer() const { return _marginsContainer; }
    const std::shared_ptr<rt::Shape>& blackBars() const { return _blackBars; }
    GameState currentState() const { return _currentState; }

  private:
    void setState(GameState state);
    void updateButtons();
    void placeStartStoreButton();
    void placeScreenStoreButton();
    void loadMargins();
    void marginsLoaded();
    void nextHandler();
    void prevHandler();
    void thumbsHandler();
    void storeHandler();
    void fpsHandler();
    void send(const char* type);

    std::shared_ptr<SimpleTouchButton> _prevButton;
    std::shared_ptr<SimpleTouchButton> _nextButton;
    std::shared_ptr<SimpleTouchButton> _thumbsButton;
    std::shared_ptr<NavigationBottomLeft> _navBottom;
    std::shared_ptr<ShowcaseButton> _showcase;
    GameModel* _model = nullptr;
    GameDispatcher* _dispatcher = nullptr;
    rt::Subscriptions _bus;
    bool _active = true;
    std::shared_ptr<SimpleTouchButton> _appstoreScreenButton;
    std::shared_ptr<SimpleTouchButton> _appstoreStartButton;
    std::unique_ptr<rt::LoadQueue> _marginsQueue;
    std::shared_ptr<rt::Sprite> _marginsContainer;
    GameState _currentState = GameState::PREINIT;
    rt::GroupId _navtween = rt::GroupId::None;
    rt::Subscriptions _subs;  // the slides, for the bar's life

    std::shared_ptr<SimpleTouchButton> _testModeButton;
    std::shared_ptr<rt::Shape> _blackBars;
    bool _appstoreScreenPlaced = false;
    bool _appstoreStartPlaced = false;
};

}  // namespace tovina
