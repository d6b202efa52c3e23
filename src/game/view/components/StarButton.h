#pragma once
// The button a hidden star spawns: it plays its idle loop from the moment it joins the display,
// lets the press it handles travel on to the star's parents, and on `hide` plays its vanishing
// run, whose end (the frame script `remove`) runs the hidden callback.
#include <functional>

#include "game/interfaces/IStarButton.h"
#include "game/view/buttons/CoreTapButton.h"

namespace tovina {

class StarButton : public CoreTapButton, public IStarButton {
  public:
    StarButton();

    void hide() override;
    void setOnHiddenFunction(std::function<void()> fn) override { onHidden_ = std::move(fn); }

    // Clears the hidden callback, then the tap button's disposal.
    void dispose() override;

  protected:
    // Frame-script vocabulary: the end of the vanishing run.
    virtual void remove();

  private:
    std::function<void()> onHidden_;
};

}  // namespace tovina
