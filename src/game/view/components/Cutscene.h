#pragma once
// The picture interlude between two story screens. One object serves every screen change: init
// opens it, dispose empties it again.
//
// Opened, it slides in over the snapshot of the screen being left and shows the cutscene record's
// picture (per language) in its curtain, with a parallax of its own, the insect of the record,
// optional narration with its text clip, and a sparkle with a sound at each press. hide() shrinks
// the insect away and slides in the record's hands, which grip the picture; tweenOut() slides the
// cutscene out together with the hands. Notices on the cutscene itself: "csReady" (slid in),
// "csWaitingGC" (gripped: the next screen may be built), "csHidden" (slid out).
//
// A picture or hands clip that cannot be loaded (or a hand id out of range) is left out with a
// trace line and the flow goes on without it; hide() before "csReady" or during a leaving, and
// tweenOut() before the grip, are ignored. freeze() stops the parallax and the insect; the
// narration still to come keeps its delay (DelayedNarration) and plays behind the index.
#include <functional>
#include <memory>
#include <string>

#include "game/control/sound/DelayedNarration.h"
#include "game/interfaces/IDisposable.h"
#include "game/interfaces/IFreezable.h"
#include "game/interfaces/IUpdatable.h"
#include "game/view/PerspectiveObject.h"
#include "runtime/core/display.h"
#include "runtime/core/runtime.h"

namespace rt {
class Loader;
class MovieClip;
}  // namespace rt

namespace tovina {

class AccController;
class AccelerometerVO;
class CutsceneInsect;
class CutsceneVO;
class GameDispatcher;
class GameModel;
class LectorClipCore;

class Cutscene : public rt::Sprite, public IDisposable, public IUpdatable, public IFreezable {
  public:
    static constexpr int NEXT = 0;
    static constexpr int PREV = 1;
    static constexpr const char* CURTAIN_CLASS = "CutsceneKurtyna";
    static constexpr const char* PICTURE_NAME = "cutscene";
    static constexpr const char* HANDS_FOLDER = "assets/cutscenes/";
    static constexpr double SLIDE_TIME = 1;      // s
    static constexpr double PICTURE_RAISE = 30;  // px above the centre
    static constexpr int INSECTS_COUNT = 21;
    static const char* const INSECTS_NAMES[INSECTS_COUNT];

    enum class State { New, Opening, SlidingIn, Shown, Leaving, Gripped, SlidingOut, Hidden, Disposed };

    explicit Cutscene(GameDispatcher& bus);
    ~Cutscene() override;

    // Opens the cutscene of the screen at the configuration's screenIndex (NEXT) or of the one
    // before it (PREV).
    void init(int direction = NEXT);
    // Registers the parallax and starts the slide-in (one frame after the picture has loaded).
    void tweenIn();
    // Starts the leaving: the insect shrinks away, then the hands come in and grip.
    void hide();
    // Slides the cutscene out with the hands.
    void tweenOut();

    void start() override {}
    void freeze() override;
    void restore() override;
    void dispose() override;

    void update(const std::string& type, const std::shared_ptr<IVO>& vo) override;
    std::shared_ptr<IVO> getUpdateVO(const std::string& type) override;

    // NEXT or PREV; the shell may rewrite it before hide().
    int direction = NEXT;
    // The cutscene's own parallax record; it outlives dispose.
    std::shared_ptr<AccelerometerVO> accelerometerVO;

    State state() const { return _state; }
    bool frozen() const { return _frozen; }
    int recordIndex() const { return _recordIndex; }
    const std::shared_ptr<CutsceneVO>& record() const { return _vo; }
    const std::shared_ptr<rt::DisplayObject>& curtain() const { return _curtain; }
    const std::shared_ptr<rt::DisplayObject>& picture() const { return _picture; }
    const PerspectiveObject* perspective() const { return _perspective.get(); }
    const std::shared_ptr<LectorClipCore>& lectorClip() const { return _lectorClip; }
    const std::shared_ptr<CutsceneInsect>& insect() const { return _insect; }
    const std::shared_ptr<rt::DisplayObject>& hands() const { return _hands; }
    // The narration is still to come (its delay runs, or it waits for the activation).
    bool narrationPending() const { return _lectorDelay.pending(); }

  private:
    void pictureLoaded();
    void pictureFailed(const std::string& error);
    void tweenInComplete();
    void onPress(rt::Event& e);
    void handsStep();
    void handsLoaded();
    void handsIn();
    void tweenOutComplete();
    void langChanged();
    void removeLectorClip();
    void registerParallax(bool on);
    void dispatchNotice(const char* type);
    void sendSound(const std::string& name, const std::string& group);
    void nextFrameNotice(const char* type);

    GameDispatcher* _bus;
    GameModel* _model;
    State _state = State::New;
    bool _frozen = false;
    bool _parallaxOn = false;
    bool _parallaxAtFreeze = false;
    bool _insectStartPending = false;  // the insect became ready while the cutscene was frozen
    std::weak_ptr<AccController> _acc;
    rt::Subscription _onPress;
    // From init to dispose: the bus, next-frame calls, the slides and the insect's callbacks.
    rt::Subscriptions _run;
    int _recordIndex = 0;
    std::shared_ptr<CutsceneVO> _vo;
    std::shared_ptr<rt::DisplayObject> _curtain;
    std::shared_ptr<rt::DisplayObject> _picture;
    std::unique_ptr<PerspectiveObject> _perspective;
    std::shared_ptr<LectorClipCore> _lectorClip;
    std::shared_ptr<CutsceneInsect> _insect;
    std::shared_ptr<rt::DisplayObject> _hands;
    std::unique_ptr<rt::Loader> _handsLoader;
    std::unique_ptr<rt::Loader> _pictureLoader;
    DelayedNarration _lectorDelay;
};

}  // namespace tovina
