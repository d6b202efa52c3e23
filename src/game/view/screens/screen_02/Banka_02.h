#pragma once
// One bubble of screen 2 (the symbol `s2_banka_szczur`): the bubble picture `banka_mc`, a rat
// `szczur_mc` at the bottom in a rat bubble, and a star placeholder for star 0 on top in a star
// bubble. It passes no input to its children, so a press always targets the bubble itself. The
// screen moves it; the bubble holds the rat's fall.
#include <functional>
#include <memory>

#include "game/interfaces/IDisposable.h"
#include "runtime/core/display.h"
#include "runtime/core/movie_clip.h"
#include "runtime/tween/tweens.h"

namespace tovina {

class Star;

class Banka_02 : public rt::Sprite, public IDisposable {
  public:
    static constexpr const char* CLASS_NAME = "Banka_02";
    // The star a bubble carries, and the instance name of its placeholder.
    static constexpr int STAR_ID = 0;
    static constexpr const char* STAR_NAME = "s0_banka";

    Banka_02();

    // Prepares a use: the picture on top, the rat at the bottom (playing) or taken off (stopped),
    // the star placeholder on top when `star` is set (made afresh when there is none or the one
    // held has ended), else taken off and disposed.
    void reset(bool withRat = true);
    // The pop: the picture comes off, the rat stops, and a star bubble's star is taken.
    void destroy();
    // The rat's fall: y tweens to `toY` in `seconds` with quadratic ease-in, then `onEnd`.
    void fall(double toY, double seconds, std::function<void()> onEnd);
    // Stops the fall without completing it.
    void clearTween();
    void dispose() override { clearTween(); }

    std::shared_ptr<rt::MovieClip> bankaMc();
    std::shared_ptr<rt::MovieClip> szczurMc();
    const std::shared_ptr<Star>& starClip() const { return _starClip; }
    bool falling() const { return _tween != rt::TweenId::None; }

    bool updatable = false;
    bool readyToReset = true;
    int id = 0;
    double speed = 0;
    double acceleration = 0;
    bool rat = true;
    bool star = true;
    double startX = 0, startY = 0;
    int fluctuationY = 0;
    int fluctuationSpeed = 0;

  private:
    // The children come with the symbol's first frame, after construction.
    void bind();

    std::shared_ptr<rt::MovieClip> _banka, _szczur;
    bool _bound = false;
    std::shared_ptr<Star> _starClip;
    rt::TweenId _tween = rt::TweenId::None;
};

}  // namespace tovina
