#pragma once
// A two-state toggle on frames 1 and 2. Tap sounds: entry 0 for switching to state 1, entry 1
// for switching to state 2 ("" makes a switch silent).
#include "game/view/buttons/CoreTapButton.h"

namespace tovina {

class TwoFrameButton : public CoreTapButton {
  public:
    TwoFrameButton() = default;

    // Shows the state (its frame); with `playSound` the switch's sound plays.
    void showState(unsigned value, bool playSound = false);
    unsigned state() const { return _state; }
    // Switches with the sound.
    void setState(unsigned value) { showState(value, true); }

  protected:
    void onAddedToStage(rt::Event& e) override;
    void onTap(rt::Event& e) override;

    int stateFrame() const;

    unsigned _state = 1;
};

}  // namespace tovina
