#pragma once
// The composition root of the book: the root display object that sets up the edition (language,
// storage root, demo flag, input mode), registers the program's classes, makes the model with its
// loading context, the display layers, the bus and the long-lived controllers, and reads the
// configuration. The application's state machine (CoreView) is built on it.
//
// C++ cannot reach a subclass's override from a base constructor, so the constructor steps of the
// class chain run in construct(): each class's constructSteps() calls its base's first, as the
// constructors would. create<T>() makes the root, puts it on the stage and runs them.
#include <memory>
#include <string>

#include "runtime/core/display.h"
#include "runtime/core/runtime.h"
#include "runtime/core/subscription.h"

namespace tovina {

class GameDispatcher;
class GameModel;
class IExternalScreenController;
class NavigationContainer;
class ScreenController;

class ShellRoot : public rt::Sprite {
  public:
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

    // False when the device check failed: nothing was built.
    bool supported() const { return _supported; }

    // The parts the shell owns (null until made).
    const std::shared_ptr<rt::Sprite>& screenContainer() const { return _screenContainer; }
    const std::shared_ptr<rt::Sprite>& starsBarContainer() const { return _starsBarContainer; }
    const std::shared_ptr<rt::Sprite>& cutsceneContainer() const { return _cutsceneContainer; }
    const std::shared_ptr<rt::Sprite>& externalScreenContainer() const { return _externalScreenContainter; }
    const std::shared_ptr<NavigationContainer>& navigationContainer() const { return _navigationContainer; }
    const std::shared_ptr<ScreenController>& screenController() const { return _screenController; }

  protected:
    ShellRoot();

    // The root's constructor steps; overriders run the base's first.
    virtual void constructSteps();
    // Arranges for preinit (the state machine decides when).
    virtual void setInitConditions() = 0;
    // The frame services, the layout, the bus, the controllers and the configuration; then init().
    void preinit();
    virtual void configSize();
    // The stored rate choice, the rate prompt's texts, then the intro.
    virtual void init();
    virtual void setRateBox() {}
    virtual void showIntro() = 0;

    // The index overlay (a display object that also implements IScreenIndex) and the external
    // screen controller; null makes the shell go without them.
    virtual std::shared_ptr<rt::DisplayObject> makeScreenIndex();
    virtual std::shared_ptr<IExternalScreenController> makeExternalScreenController();

    rt::Stage& stageRef() const;

    GameDispatcher* _dispatcher = nullptr;
    GameModel* _model = nullptr;
    std::shared_ptr<rt::Sprite> _screenContainer;
    std::shared_ptr<rt::Sprite> _starsBarContainer;
    std::shared_ptr<rt::Sprite> _externalScreenContainter;
    std::shared_ptr<rt::Sprite> _cutsceneContainer;
    std::shared_ptr<NavigationContainer> _navigationContainer;
    std::shared_ptr<ScreenController> _screenController;
    // What the root subscribes to and queues for its whole life.
    rt::Subscriptions _subs;

    bool _supported = true;
    bool _constructed = false;
    bool _preinitDone = false;
    std::string _version;
};

}  // namespace tovina
