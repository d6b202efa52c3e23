#pragma once
// The insect of a cutscene: a clip loaded from "assets/motion/insekt_NAME_RATE" and moved along
// the motions of its motion document, one after another, hidden for 1 s between two of them.
// Held down it stops on its held frame and plays its sound (index + "c" in "insects"); frozen it
// shows as a still bitmap of itself; hidden it shrinks away into its centre.
//
// freeze / restore / hide before the first motion (files still loading) do what there is to do
// and no more: freeze and restore are no-ops, hide completes at once. A freeze while the insect
// rests between motions re-arms its restart on restore; a hold in progress at a freeze is ended.
// A load that fails, or a document that does not parse or has no motions, leaves the insect
// inert (with a trace line): it never shows, and never keeps the cutscene waiting.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/interfaces/IDisposable.h"
#include "game/interfaces/IFreezable.h"
#include "runtime/core/display.h"
#include "runtime/core/event.h"
#include "runtime/core/geom.h"
#include "runtime/core/runtime.h"
#include "runtime/core/subscription.h"
#include "runtime/tween/motion.h"

namespace rt {
class Loader;
class MotionPlayer;
class MovieClip;
class TextLoader;
}  // namespace rt

namespace tovina {

class GameDispatcher;
class SnapShot;

class CutsceneInsect : public rt::EventDispatcher,
                       public IDisposable,
                       public IFreezable,
                       public std::enable_shared_from_this<CutsceneInsect> {
  public:
    static constexpr const char* MOTION_NS = rt::MOTION_NS;
    static constexpr const char* FOLDER = "assets/motion/";
    static constexpr const char* SOUND_GROUP = "insects";
    static constexpr const char* CONTAINER_NAME = "insect";
    static constexpr double RESTART_DELAY = 1000;  // ms between two motions
    static constexpr double HIDE_TIME = 0.5;       // s

    enum class State { New, Loading, Ready, Moving, Held, Resting, Frozen, Hiding, Disposed };

    CutsceneInsect();
    ~CutsceneInsect() override;

    // Stores the index, the insect name, the display parent and the offset, then loads the clip.
    void init(int index, const std::string& name = "01_mucha",
              const std::shared_ptr<rt::DisplayObjectContainer>& target = nullptr,
              std::optional<rt::Point> offset = std::nullopt);

    // Cancels the restart timer, prepares the next motion and plays it.
    void start() override;
    // Puts the container on the display parent and plays the motion from its start or resumes it.
    void play(bool resume = false);
    // Freezes the insect into a snapshot.
    void stop();
    void freeze() override { stop(); }
    void restore() override;
    // Shrinks the insect away, then calls onFinish (at once when it is not on the picture).
    void hide(std::function<void()> onFinish);
    void hideCompleteHandler();
    void dispose() override;

    // Called once when the motion document has been read, then cleared.
    std::function<void()> onInitCompleted;
    // The display parent that receives the insect (the cutscene).
    std::weak_ptr<rt::DisplayObjectContainer> _target;

    State state() const { return _state; }
    int index() const { return _index; }
    // "insekt_" + name + "_" + the running frame rate.
    const std::string& insectName() const { return _insectName; }
    // The sound of a hold: the index in decimal followed by "c".
    std::string soundName() const { return std::to_string(_index) + "c"; }
    int motionsCount() const { return _motionsCount; }
    int currentMotion() const { return _currentMotion; }
    const std::shared_ptr<rt::Sprite>& container() const { return _container; }
    const std::shared_ptr<rt::MovieClip>& insectClip() const { return _insectClip; }
    const std::shared_ptr<SnapShot>& snapshot() const { return _snapshot; }
    const rt::MotionPlayer* player() const { return _player.get(); }
    bool restartPending() const { return _restartTimer.pending(); }

  private:
    void clipLoaded();
    void documentLoaded(const std::string& text);
    void loadFailed(const std::string& what, const std::string& error);
    void prepareNextMotion();
    void motionEnded();
    void releaseContainer();
    void releaseClipLoader();
    void onPress(rt::Event& e);
    void onRelease();
    void endHoldListeners();
    void sendSound(const char* type);
    bool onTarget() const;
    void armRestart();

    GameDispatcher* _bus = nullptr;
    State _state = State::New;
    State _frozenFrom = State::New;  // what a restore goes back to
    int _index = 0;
    std::string _insectName;
    std::optional<rt::Point> _offset;
    std::unique_ptr<rt::Loader> _clipLoader;
    std::unique_ptr<rt::TextLoader> _documentLoader;
    std::shared_ptr<rt::Sprite> _container;
    std::shared_ptr<rt::MovieClip> _insectClip;
    std::optional<rt::MotionDocument> _motion;
    int _motionsCount = 0;
    int _currentMotion = -1;
    rt::Matrix _startTransform;
    rt::Point _startPosition;
    std::unique_ptr<rt::MotionPlayer> _player;
    rt::Timeout _restartTimer;
    std::shared_ptr<SnapShot> _snapshot;
    std::function<void()> _onFinish;
    rt::Subscription _onPress;
    rt::Subscriptions _hold;  // the release (on the stage, also seen first) and the roll-out of a hold
    rt::Subscriptions _subs;  // the shrink, until disposed
};

}  // namespace tovina
