#pragma once
// Registers the classes of the screens' own code that artwork symbols name (screen roots, the
// buttons and layers they hold, the bubbles, the frogs game's parts, tic-tac-toe, the dome game,
// the credits and the showcase) in the class space, and adds their catalogue base kinds
// (FirstStarText_00, TwoStateLayer_03, FrogButton, FrogsFeedback and the mini-games' own), which
// registers the catalogue rows of those kinds. Safe to call more than once.

namespace tovina {

class ScreenClasses {
  public:
    ScreenClasses() = delete;
    static void registerAll();
};

}  // namespace tovina
