#pragma once
// The root display object and the application's state machine: it builds the display layers,
// makes the long-lived controllers, runs the intro over the first screen and moves the
// application between the title screen, story screens, cutscenes, the index and external screens.
// It is the only writer of the application state.
//
// C++ cannot reach a subclass's override from a base constructor, so the constructor steps of the
// class chain run in construct(): each class's constructSteps() calls its base's first, as the
// constructors would. CoreView::create<T>() makes the root, puts it on the stage and runs them.
#include <memory>
#include <string>

#include "game/params/GameStates.h"
#include "runtime/core/display.h"
#include "runtime/core/runtime.h"

namespace tovina {

class Cutscene;
class GameDispatcher;
class GameModel;
class IExternalScreenController;
class IScreenIndex;
class NavigationContainer;
class ScreenController;
class ZubriIntro;

class CoreView : public rt::Sprite {
  public:
    static constexpr int NEXT = 0;
    static constexpr int PREV = 1;

    CoreView();
    ~CoreView() override;

    // Makes a root of class T, adds it to the stage and runs its construction steps.
    template <class T>
    static std::shared_ptr<T> create() {
        auto root = rt::make<T>();
        rt::Runtime::current().stage().addChild(root);
        root->construct();
        return root;
    }

    // Runs the construction steps once; later calls do nothing.
    void construct();

    GameState state() const { return _state; }
    GameState prevState() const { return _prevState; }
    // False when the device check failed: nothing was built.
    bool supported() const { return _supported; }
    bool navigationBlocked() const { return _navigationBlocked; }

    // Builds story screen `index` as a choice in the index does (no cutscene), from the title or a
    // story screen at rest; navigation is blocked until it is ready. False (nothing done) when the
    // shell is not at rest there or has no class in that slot. The development route's way in.
    bool chooseScreen(int index);

    // The parts the shell owns (null until made).
    const std::shared_ptr<rt::Sprite>& screenContainer() const { return _screenContainer; }
    const std::shared_ptr<rt::Sprite>& starsBarContainer() const { return _starsBarContainer; }
    const std::shared_ptr<rt::Sprite>& cutsceneContainer() const { return _cutsceneContainer; }
    const std::shared_ptr<rt::Sprite>& externalScreenContainer() const { return _externalScreenContainter; }
    const std::shared_ptr<NavigationContainer>& navigationContainer() const { return _navigationContainer; }
    const std::shared_ptr<ScreenController>& screenController() const { return _screenController; }
    const std::shared_ptr<Cutscene>& cutscene() const { return _cutscene; }
    const std::shared_ptr<ZubriIntro>& intro() const { return _intro; }
    const std::shared_ptr<rt::DisplayObject>& screenIndex() const { return _screenIndex; }

  protected:
    // CoreView's constructor steps; overriders run the base's first.
    virtual void constructSteps();

    virtual void setInitConditions();
    void preinit();
    virtual void configSize();
    virtual void init();
    virtual void showIntro();
    void playIntro();
    virtual void onIntroComplete();
    virtual void rateAppHandler() {}
    virtual void rateAppDirectHandler() {}
    virtual void setRateBox() {}
    void onIntroStopped();
    virtual void deactivateHandler();
    virtual void activateHandler();
    // An activation notice with no deactivation to undo.
    virtual void activatedWhileActive() {}
    void loadNext();
    void loadPrev();
    void step(int direction);
    void showIndexButtonHandler();
    void showIndex();
    void newIndexSelectedHandler();
    void setNextCutscene(int direction);
    void initCurrentClip();
    void cleanGC();
    void cutsceneReady();
    void cutsceneOutHandler();
    void removeCutscene();
    void cutsceneWaitingForGCHandler();
    void changeToNewScreen();
    void screenReadyHandler();
    void resetStars();
    void showExternal(int screenID);
    void externalScreenVisible();
    void externalScreenHidden();
    void indexVisible();
    void indexHiddenHandler();
    void updateNavigation();
    void setState(GameState value);

    // The index overlay (a display object that also implements IScreenIndex) and the external
    // screen controller; null makes the shell go without them.
    virtual std::shared_ptr<rt::DisplayObject> makeScreenIndex();
    virtual std::shared_ptr<IExternalScreenController> makeExternalScreenController();

    // The index while it is open, as the shell sees it.
    IScreenIndex* openIndex() const;
    // The nearest screen with a class from `from` in `direction`, or -1. Next stops at the last
    // story screen of the edition: the bonus screen is reached through the index only.
    int stepTarget(int from, int direction) const;
    bool hasScreenClass(int index) const;
    rt::Stage& stageRef() const;
    // Runs `fn` next frame while this root lives.
    void nextFrame(void (CoreView::*fn)());

    GameDispatcher* _dispatcher = nullptr;
    GameModel* _model = nullptr;
    std::shared_ptr<ZubriIntro> _intro;
    std::shared_ptr<rt::Sprite> _screenContainer;
    std::shared_ptr<rt::Sprite> _starsBarContainer;
    std::shared_ptr<rt::Sprite> _externalScreenContainter;
    std::shared_ptr<rt::Sprite> _cutsceneContainer;
    std::shared_ptr<NavigationContainer> _navigationContainer;
    std::shared_ptr<rt::DisplayObject> _screenIndex;
    std::shared_ptr<Cutscene> _cutscene;
    std::shared_ptr<ScreenController> _screenController;
    std::shared_ptr<IExternalScreenController> _externalScreenController;
    GameState _state = GameState::PREINIT;
    GameState _prevState = GameState::PREINIT;
    int _currentFrameRate = 30;

    bool _supported = true;
    bool _constructed = false;
    bool _preinitDone = false;
    bool _introStopped = false;
    bool _navigationBlocked = false;
    // Deactivation: what it stopped, so that activation resumes only that.
    bool _deactivated = false;
    bool _clipsPlayedAtDeactivation = false;
    std::string _version;
};

}  // namespace tovina
