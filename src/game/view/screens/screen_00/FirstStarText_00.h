#pragma once
// The title screen's hint about the first hidden star, in the current language. It fades out
// (0.5 s, quadratic ease-out) at the first "starSelected" and comes back at once on "resetStars".
// Put on the display once any star has been found, it stays hidden for the rest of its life.
#include "game/view/MultilanguageClip.h"
#include "runtime/core/subscription.h"
#include "runtime/tween/tweens.h"

namespace tovina {

class FirstStarText_00 : public MultilanguageClip {
  public:
    static constexpr const char* CLASS_NAME = "FirstStarText_00";
    static constexpr double FADE_TIME = 0.5;

    FirstStarText_00() = default;

    // Hidden for good: it was put on the display after a star had been found.
    bool retired() const { return _retired; }

  protected:
    void onAddedToStage(rt::Event& e) override;
    void onRemovedFromStage(rt::Event& e) override;

  private:
    void listenForStar();
    void starSelected();
    void starsReset();
    void stopFade();

    bool _retired = false;
    rt::Subscription _onStar, _onReset;
    rt::TweenId _fade = rt::TweenId::None;
};

}  // namespace tovina
