#pragma once
// Ids of the screens that slide in over the story.

namespace tovina {

class ExternalScreen {
  public:
    ExternalScreen() = delete;

    static constexpr int GAME_FROGS = 1;
    static constexpr int GAME_TIC_TAC_TOE = 2;
    static constexpr int CREDITS = 3;
    static constexpr int SHOWCASE = 4;
};

}  // namespace tovina
