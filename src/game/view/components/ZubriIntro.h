#pragma once
// The maker's intro at start-up. It shows the still `IntroSplash` until the movie "assets/intro"
// has loaded; show() (the first screen is ready) warms up the sound "intro" and starts the movie.
// Its frame 45 plays "intro", frame 108 holds the movie and sends "introStop" on the intro, and
// after play() the last frame sends "introFinished".
//
// A movie that cannot be loaded never keeps the shell waiting: after show() the intro sends
// "introStop" the next frame and "introFinished" on play(), over its still. A movie that ends
// before frame 108 sends "introStop" at its last frame first and "introFinished" after play().
#include <memory>
#include <string>

#include "runtime/core/movie_clip.h"

namespace rt {
class Loader;
}

namespace tovina {

class GameModel;
class SoundVO;

class ZubriIntro : public rt::MovieClip {
  public:
    static constexpr const char* SPLASH_CLASS = "IntroSplash";
    static constexpr const char* MOVIE_PATH = "assets/intro";
    static constexpr const char* SOUND = "intro";
    static constexpr int SOUND_FRAME = 45;
    static constexpr int STOP_FRAME = 108;

    explicit ZubriIntro(GameModel& model);
    ~ZubriIntro() override;

    // The first screen is ready: warm up the sound and start the movie (now or once it is ready).
    void show();
    // The movie plays on from where it stands, watched again.
    void play() override;
    // Takes the movie off, stops and forgets it and releases its loader.
    void destroy();

    const std::shared_ptr<rt::DisplayObject>& introClip() const { return _introClip; }
    const std::shared_ptr<rt::MovieClip>& intro() const { return _intro; }
    bool watching() const { return static_cast<bool>(_frameWatch); }
    bool failed() const { return _failed; }
    // Destroyed: its loader, kept until destroy(), is gone.
    bool destroyed() const { return !_swfLoader; }

  private:
    void introLoadComplete();
    void introLoadFailed(const std::string& error);
    void removeBG();
    void showIntro();
    void watch(bool on);
    void onFrame();
    void stopStep();
    void finish();
    void soundLoadCompleted(const std::shared_ptr<SoundVO>& vo);
    void skipStop();

    GameModel* _model;
    std::shared_ptr<rt::DisplayObject> _introClip;
    std::shared_ptr<rt::MovieClip> _intro;
    std::unique_ptr<rt::Loader> _swfLoader;
    bool _show = false;
    bool _started = false;
    bool _stopped = false;   // "introStop" sent
    bool _finished = false;  // "introFinished" sent
    bool _failed = false;
    bool _soundPlayed = false;
    rt::Subscription _frameWatch;
    rt::Subscriptions _subs;  // next-frame calls and the sound's load, until destroyed
};

}  // namespace tovina
