#pragma once
// What the shell asks of the screen index overlay (a display object that also implements this).

namespace tovina {

class GameDispatcher;
class GameModel;

class IScreenIndex {
  public:
    virtual ~IScreenIndex() = default;
    virtual void init(GameModel& model, GameDispatcher& dispatcher) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // The screen chosen last.
    virtual int newIndexID() const = 0;
    // Clears the star progress (the confirmed reset-stars sheet).
    virtual void resetStars() = 0;
    virtual void dispose() = 0;
};

}  // namespace tovina
