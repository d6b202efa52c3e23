#pragma once
// Each press plays the next step of the timeline and the next tap sound of the list. The frame
// scripts end each step with `stop`, which applies that frame's hit area first.
#include "game/view/buttons/CoreTapButton.h"

namespace tovina {

class MultiFrameButton : public CoreTapButton {
  public:
    MultiFrameButton() = default;

    // Frame-script vocabulary: `stop` applies the frame's `area` and halts.
    void stop() override;

    // The index of the next tap sound (kept apart from `id`, which belongs to the owner).
    int step() const { return _step; }

  protected:
    void onTap(rt::Event& e) override;

  private:
    int _step = 0;
};

}  // namespace tovina
