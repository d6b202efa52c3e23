#pragma once
// The story screen controller: builds the current screen from its record and the model's screen
// class list, runs it for the shell and takes it off the display again.
//
// Building: the record's extra assets load first (a failed one leaves its placeholder empty);
// the screen is made from its class, stopped and input-off; its parallax layers and narrator clip
// are set up; excluded elements are removed; then its children move into the controller's own
// container, one per frame, and once they all have, the star bar is set up and `onScreenReady`
// is called (once). The screen object itself never goes on the display.
//
// Running: start / freeze / restore write the record's state ("SE.STATE_CHANGED" on the bus);
// setSnapshot puts a bitmap of the screen in its place and releases the screen; dispose releases
// everything and moves the record to "ScreenState.NULL". Found stars are recorded (StarsParam),
// with the "star" sound and the star bar's animation for a new one. Music and the narration
// (optionally 750 ms later, by the DelayedNarration rule: a freeze keeps it, only the narrator
// clip's removal drops it) are asked of the sound engine.
//
// The screen object is a ScreenCore when its class is one; an artwork-only root (a plain clip) is
// built and shown alike, without the hooks. A slot without a class, or a class that makes nothing,
// gives a screen without content that still becomes ready.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/control/sound/DelayedNarration.h"
#include "game/interfaces/IDisposable.h"
#include "game/interfaces/IFreezable.h"
#include "game/interfaces/IScreenController.h"
#include "game/interfaces/IUpdatable.h"
#include "game/model/LoaderContext.h"
#include "game/vobjects/ScreenVO.h"
#include "runtime/core/display.h"
#include "runtime/core/event.h"
#include "runtime/core/geom.h"
#include "runtime/core/runtime.h"

namespace rt {
class LoadQueue;
}

namespace tovina {

class GameDispatcher;
class GameModel;
class LectorClipCore;
class NavigationStarsBar;
class PerspectiveObject;
class ScreenCore;
class SnapShot;
class StarEvent;

class ScreenController : public IUpdatable, public IDisposable, public IFreezable, public IScreenController {
  public:
    // The class-level values, one set per application context.
    struct ClassState {
        // Put before every extra asset address.
        std::string assetsURL;
    };
    static ClassState& classState();

    static constexpr double STARS_BAR_Y = 523;
    static constexpr const char* NO_CONTAINER = "ScreenController.init :: CONTAINTER NIE MOŻE BYĆ PUSTY";
    static constexpr const char* STAR_SOUND = "star";

    // Registers with ExternalClipController and listens on the bus for "initLector",
    // "playLector", "starSelected", "accStopCurrentScreen" and "langChanged".
    explicit ScreenController(GameDispatcher& dispatcher);
    ~ScreenController() override;
    ScreenController(const ScreenController&) = delete;
    ScreenController& operator=(const ScreenController&) = delete;

    // Builds the screen of `vo` (a ScreenVO; none: the configuration's current screen) into
    // `container` (the story layer) at `displayIndex` (-1: on top), its star bar into
    // `starsBarContainer`. A screen still held is released first.
    void init(std::shared_ptr<IVO> vo = nullptr,
              std::shared_ptr<rt::DisplayObjectContainer> container = nullptr,
              std::shared_ptr<rt::DisplayObjectContainer> starsBarContainer = nullptr, int displayIndex = -1);

    // Called once when the screen is ready, then cleared.
    std::function<void()> onScreenReady;

    const std::shared_ptr<ScreenVO>& vo() const { return _vo; }

    void start() override;
    void startAccelerometer();
    void playMusic();
    // Starts the record's narration now, or 750 ms later (replacing a pending start).
    void playLector(rt::Event* event = nullptr, bool delayed = false);
    void freeze() override;
    void restore() override;
    // Freezes, draws the screen into a bitmap of that size (0: the scaled screen size) that takes
    // its place in the story layer, and releases the screen (or, without `disposeScreen`, only
    // takes it off the display).
    void setSnapshot(double width = 0, double height = 0, bool disposeScreen = true);
    void dispose() override;
    // After the stars were reset: the star bar shows the current progress again.
    void reset();

    // Parallax: moves the layers by the accelerometer record's point while the screen is active.
    void update(const std::string& type, const std::shared_ptr<IVO>& vo) override;
    std::shared_ptr<IVO> getUpdateVO(const std::string& type) override;

    // The loaded extra asset of that name (an image comes inside a container), or nullptr.
    std::shared_ptr<rt::DisplayObjectContainer> getExternalContent(const std::string& name) override;

    void disposeScreen(bool forgetParent = true);
    void disposeSnapshot();
    void removeScreenFromContainer(bool forgetParent = true);
    void initLayers();
    void initLectorClip(rt::Event* event = nullptr);

    // What the controller holds (for the shell and tests).
    const std::shared_ptr<rt::DisplayObject>& screen() const { return _screen; }
    ScreenCore* screenCore() const;
    const std::shared_ptr<rt::Sprite>& screenContainer() const { return _screenContainer; }
    const std::shared_ptr<rt::DisplayObjectContainer>& screenParent() const { return _screenParent; }
    const std::shared_ptr<NavigationStarsBar>& starsBar() const { return _starsBar; }
    const std::shared_ptr<LectorClipCore>& lector() const { return _lector; }
    const std::vector<std::shared_ptr<PerspectiveObject>>& layers() const { return _layers; }
    const std::shared_ptr<SnapShot>& snapshot() const { return _snapshot; }
    const std::optional<rt::Matrix>& snapshotMatrix() const { return _snapshotMatrix; }
    rt::LoadQueue* assetsQueue() const { return _assetsQueue.get(); }
    unsigned childs() const { return _childs; }
    unsigned currentChild() const { return _currentChild; }
    bool lectorPending() const { return _lectorDelay.pending(); }
    // Between init and the ready notice (loading, or moving children).
    bool building() const { return _building; }

  private:
    void setState(const char* state);
    void loadAssets();
    void initScreen();
    void addScreenToContainer();
    void moveChild();
    void screenReady();
    void configStarsBar();
    void removeElements(rt::DisplayObjectContainer& parent,
                        const std::vector<ScreenVO::ExcludeElement>& entries);
    void removeLectorClip();
    void startLector();
    void stopMoving();
    void onStarSelected(StarEvent& e);
    void onLanguageChanged();
    void stopAccelerometer();
    rt::DisplayObjectContainer* screenBox() const;

    GameDispatcher* _dispatcher;
    std::weak_ptr<const int> _dispatcherLife;
    GameModel& _model;
    std::shared_ptr<ScreenVO> _vo;
    std::shared_ptr<rt::DisplayObject> _screen;
    std::shared_ptr<rt::DisplayObjectContainer> _screenParent;
    std::shared_ptr<rt::DisplayObjectContainer> _starsBarContainer;
    int _screenDisplayIndex = -1;
    std::shared_ptr<NavigationStarsBar> _starsBar;
    std::shared_ptr<LectorClipCore> _lector;
    DelayedNarration _lectorDelay;  // its timer goes with the controller
    std::unique_ptr<rt::LoadQueue> _assetsQueue;
    LoaderContext _context{nullptr, true};
    std::shared_ptr<rt::Sprite> _screenContainer;
    unsigned _childs = 0;
    unsigned _currentChild = 0;
    std::shared_ptr<SnapShot> _snapshot;
    std::optional<rt::Matrix> _snapshotMatrix;
    std::vector<std::shared_ptr<PerspectiveObject>> _layers;

    std::map<std::string, std::shared_ptr<rt::DisplayObjectContainer>> _wrappedContent;
    bool _building = false;
    rt::Subscriptions _subs;       // the bus, for the controller's life
    rt::Subscriptions _buildSubs;  // the build's next-frame steps, cancelled when it is released
    rt::Subscription _moveStep;    // the move step listens to the start of every frame
};

}  // namespace tovina
