#pragma once
// The credits screen, external screen 3 (stand-in: it reports its initialisation on the frame
// after `init`, as the credits do once their pictures are in). Made without artwork, it draws a
// captioned box of the design size.
#include "game/view/ScreenCore.h"

namespace tovina {

class CreditsCore : public ScreenCore {
  public:
    static constexpr const char* CLASS_NAME = "CreditsCore";
    // The library symbol, the model's default `credits`.
    static constexpr const char* SYMBOL_NAME = "Credits";

    CreditsCore();

    void init() override;

    // Registers "CreditsCore" and "Credits" in the class space (once per process).
    static void registerClasses();
};

}  // namespace tovina
