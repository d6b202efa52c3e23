#pragma once
// The library clip of the star button: frames 1 to 30 loop idly; the run from the label
// "remove" vanishes and ends at frame 46 with `remove`.
#include <memory>

#include "game/view/components/StarButton.h"

namespace tovina {

class TheStarButton : public StarButton {
  public:
    static constexpr const char* CLASS_NAME = "TheStarButton";
    static constexpr int IDLE_LAST_FRAME = 30;
    static constexpr int REMOVE_LAST_FRAME = 46;

    TheStarButton();

    // An instance of the library symbol from the current class space (with its artwork), or
    // nullptr when the class space has no such symbol.
    static std::shared_ptr<CoreTapButton> fromLibrary();
};

}  // namespace tovina
