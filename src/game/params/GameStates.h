#pragma once
// Application states and the state in force.

namespace tovina {

class GameStates {
  public:
    GameStates() = delete;

    static constexpr int PREINIT = 0;
    static constexpr int INTRO = 1;
    static constexpr int MENU = 2;
    static constexpr int SCREEN = 3;
    static constexpr int CUTSCENE = 4;
    static constexpr int OPTIONS = 5;
    static constexpr int CREDITS = 6;
    static constexpr int INDEX = 7;
    static constexpr int EXTERNAL_SCREEN = 8;

    // Written only by the shell's state setter.
    static inline int currentState = PREINIT;

    static void resetClassState() { currentState = PREINIT; }
};

}  // namespace tovina
