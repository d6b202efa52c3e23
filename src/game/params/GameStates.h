#pragma once
// Application states and the state in force.

namespace tovina {

// The application states; the numbers are the ones the trace shows.
enum class GameState : int {
    PREINIT = 0,
    INTRO = 1,
    MENU = 2,
    SCREEN = 3,
    CUTSCENE = 4,
    OPTIONS = 5,
    CREDITS = 6,
    INDEX = 7,
    EXTERNAL_SCREEN = 8,
};

class GameStates {
  public:
    GameStates() = delete;

    static constexpr GameState PREINIT = GameState::PREINIT;
    static constexpr GameState INTRO = GameState::INTRO;
    static constexpr GameState MENU = GameState::MENU;
    static constexpr GameState SCREEN = GameState::SCREEN;
    static constexpr GameState CUTSCENE = GameState::CUTSCENE;
    static constexpr GameState OPTIONS = GameState::OPTIONS;
    static constexpr GameState CREDITS = GameState::CREDITS;
    static constexpr GameState INDEX = GameState::INDEX;
    static constexpr GameState EXTERNAL_SCREEN = GameState::EXTERNAL_SCREEN;

    // The class-level values, one set per application context.
    struct ClassState {
        // Written only by the shell's state setter.
        GameState currentState = GameState::PREINIT;
    };
    static ClassState& classState();
};

}  // namespace tovina
