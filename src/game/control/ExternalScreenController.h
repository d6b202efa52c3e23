#pragma once
// The screens that slide down over the story and back up: the frogs game (1), tic-tac-toe (2),
// the credits (3) and the showcase (4). The controller makes the screen from the model's class
// for its id, slides it in and starts it, freezes and restores it on request, slides it out and
// releases it. Each slide sends "blockNavigation" at its start, and "unblockNavigation" then
// "exVisible" (in) or "exHidden" (out) at its end. The credits and the showcase slide in only
// once they have reported their initialisation ("SE.INIT_COMPLETED" on the screen).
//
// A release during a slide stops it: its end, and so its report, never comes.
#include <memory>

#include "game/interfaces/IDisposable.h"
#include "game/interfaces/IExternalScreenController.h"
#include "game/interfaces/IFreezable.h"
#include "game/model/GameModel.h"
#include "runtime/core/display.h"
#include "runtime/core/event.h"
#include "runtime/core/subscription.h"

namespace tovina {

class GameDispatcher;
class ScreenCore;

class ExternalScreenController : public IExternalScreenController, public IDisposable, public IFreezable {
  public:
    static constexpr double TWEEN_TIME = 0.5;

    // Registers the stand-in classes of the credits and the showcase.
    explicit ExternalScreenController(GameDispatcher& dispatcher);
    ~ExternalScreenController() override;
    ExternalScreenController(const ExternalScreenController&) = delete;
    ExternalScreenController& operator=(const ExternalScreenController&) = delete;

    void setScreenContainer(std::shared_ptr<rt::DisplayObjectContainer> container) override;
    // Makes and slides in the screen of that id. An id outside 1 to 4, or one whose class the
    // model does not hold (or which makes no screen), does nothing.
    void show(int screenID) override;
    // Freezes the screen and slides it out. Without a screen the slide ends on the next frame.
    void hide() override;
    void start() override {}
    void freeze() override;
    void restore() override;
    // Releases the current screen.
    void disposeScreen();
    // Releases the screen and forgets the layer and the bus.
    void dispose() override;

    // The model's class for an external screen id; empty for an unknown id or an absent class.
    static ClassRef screenClass(int screenID);
    // Whether the screen of that id reports its initialisation before it slides in.
    static bool waitsForInit(int screenID);

    const std::shared_ptr<ScreenCore>& screen() const { return _screen; }
    const std::shared_ptr<rt::DisplayObjectContainer>& screenContainer() const { return _screenParent; }

  private:
    void screenInitCompleted();
    void tweenInComplete();
    void tweenOutComplete();
    void stopListeningForInit();
    void killTweens();
    void send(const char* type, bool externalEvent = false);

    GameDispatcher* _dispatcher = nullptr;
    std::shared_ptr<ScreenCore> _screen;
    std::shared_ptr<rt::DisplayObjectContainer> _screenParent;
    rt::Subscription _onInit;  // a screen that reports its initialisation
    rt::Subscriptions _subs;   // next-frame calls and the slides, until disposed
};

}  // namespace tovina
