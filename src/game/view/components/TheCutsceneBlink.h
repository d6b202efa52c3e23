#pragma once
// The library sparkle clip: its frame 20 runs `remove`.
#include <memory>

#include "game/view/components/CutsceneBlink.h"

namespace tovina {

class TheCutsceneBlink : public CutsceneBlink {
  public:
    static constexpr const char* CLASS_NAME = "TheCutsceneBlink";
    static constexpr int REMOVE_FRAME = 20;

    TheCutsceneBlink();

    // An instance of the library symbol from the current class space, or nullptr when it has none.
    static std::shared_ptr<TheCutsceneBlink> fromLibrary();
};

}  // namespace tovina
