#pragma once
// The house front of screen 1: four doors (`e_1` to `e_4`, two-state toggles) and a rat
// (`szczur_mc`, frame n shows it behind door n) that hides behind a door in state 1. At its first
// stage entry the doors take random states and the rat a place; a door's press or release sends the
// rat elsewhere when it hid behind that door, or, for any door, with probability 0.25.
#include <array>
#include <memory>

#include "runtime/core/display.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/subscription.h"

namespace tovina {

class TwoFrameButton;

class PlanDomek : public rt::Sprite {
  public:
    static constexpr const char* CLASS_NAME = "PlanDomek";
    static constexpr int DOORS = 4;
    // A door opens at the start when a draw is above this; the rat moves on any door's press or
    // release when a draw is above the other.
    static constexpr double DOOR_OPEN_ABOVE = 0.5;
    static constexpr double RAT_MOVES_ABOVE = 0.75;

    PlanDomek();

    const std::array<std::shared_ptr<TwoFrameButton>, DOORS>& doors() const { return _buttons; }
    const std::shared_ptr<rt::MovieClip>& rat() const { return _rat; }

  private:
    void firstStageEntry();
    void randomDoors();
    void placeRat();
    void buttonClicked(rt::Event& e);

    std::array<std::shared_ptr<TwoFrameButton>, DOORS> _buttons{};
    std::shared_ptr<rt::MovieClip> _rat;
    rt::Subscription _onStage, _onButton;
};

}  // namespace tovina
