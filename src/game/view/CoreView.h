#pragma once
// The application's state machine, on the composition root (ShellRoot): it runs the intro over the
// first screen and moves the application between the title screen, story screens, cutscenes, the
// index and external screens. It is the only writer of the application state.
#include <memory>
#include <string>

#include "game/params/GameStates.h"
#include "game/view/ShellRoot.h"
#include "runtime/core/subscription.h"

namespace tovina {

class Cutscene;
class IScreenIndex;
class ZubriIntro;

class CoreView : public ShellRoot {
  public:
    static constexpr int NEXT = 0;
    static constexpr int PREV = 1;

    // The intro stands at the screen centre's x minus this, at y 0.
    static constexpr double INTRO_OFFSET_X = 681;
    // The stage's frame rate while the application is in the background, and the rate remembered
    // before any deactivation.
    static constexpr int BACKGROUND_FRAME_RATE = 1;
    static constexpr int DEFAULT_FRAME_RATE = 30;
    // Places in the model's `containers`: the story screen layer at the bottom, the star-bar layer
    // directly above it; a screen goes to the bottom of the story layer.
    static constexpr int SCREEN_LAYER_INDEX = 0;
    static constexpr int STARS_BAR_LAYER_INDEX = 1;
    static constexpr int SCREEN_DISPLAY_INDEX = 0;
    // The title screen's id (the menu state), and none (no screen to step to, no external screen).
    static constexpr int TITLE_SCREEN_ID = 0;
    static constexpr int NO_SCREEN = -1;

    CoreView();
    ~CoreView() override;

    GameState state() const { return _state; }
    GameState prevState() const { return _prevState; }
    bool navigationBlocked() const { return _navigationBlocked; }

    // Builds story screen `index` as a choice in the index does (no cutscene), from the title or a
    // story screen at rest; navigation is blocked until it is ready. False (nothing done) when the
    // shell is not at rest there or has no class in that slot. The development route's way in.
    bool chooseScreen(int index);

    const std::shared_ptr<Cutscene>& cutscene() const { return _cutscene; }
    const std::shared_ptr<ZubriIntro>& intro() const { return _intro; }
    const std::shared_ptr<rt::DisplayObject>& screenIndex() const { return _screenIndex; }

  protected:
    void setInitConditions() override;
    void showIntro() override;
    void playIntro();
    virtual void onIntroComplete();
    virtual void rateAppHandler() {}
    virtual void rateAppDirectHandler() {}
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

    // The title screen (screen id 0) or a story screen, for the current screen.
    GameState screenOrMenu() const;
    // The current screen's narration, 750 ms on, when the screen asks for it.
    void playNarrationIfAutoplay();
    // The navigation and device listeners, once the intro has ended.
    void listenToNavigation();

    // The index while it is open, as the shell sees it.
    IScreenIndex* openIndex() const;
    // The nearest screen with a class from `from` in `direction`, or NO_SCREEN. Next stops at the last
    // story screen of the edition: the bonus screen is reached through the index only.
    int stepTarget(int from, int direction) const;
    bool hasScreenClass(int index) const;

    std::shared_ptr<ZubriIntro> _intro;
    std::shared_ptr<rt::DisplayObject> _screenIndex;
    std::shared_ptr<Cutscene> _cutscene;
    std::shared_ptr<IExternalScreenController> _externalScreenController;
    GameState _state = GameState::PREINIT;
    GameState _prevState = GameState::PREINIT;
    int _currentFrameRate = DEFAULT_FRAME_RATE;

    bool _introStopped = false;
    bool _navigationBlocked = false;
    // Deactivation: what it stopped, so that activation resumes only that.
    bool _deactivated = false;
    bool _clipsPlayedAtDeactivation = false;
    bool _cutsceneFrozenAtDeactivation = false;

  private:
    rt::Subscription _onAddedToStage;
    rt::Subscription _onIntroFinished, _onIntroStopped;
    rt::Subscriptions _navigation;  // bus and device, from the end of the intro on
    rt::Subscription _onCutsceneReady, _onCutsceneWaitingForGC, _onCutsceneHidden;
    rt::Subscription _onExternalVisible, _onExternalHidden;
};

}  // namespace tovina
