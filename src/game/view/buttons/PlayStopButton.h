#pragma once
// A press while resting requests the first tap sound and plays the segment of the variant that
// the sound controller started; the segment's end returns the button to its default segment.
#include "game/view/buttons/CoreTapButton.h"

namespace tovina {

class PlayStopButton : public CoreTapButton {
  public:
    PlayStopButton();

  protected:
    void onTap(rt::Event& e) override;
};

}  // namespace tovina
