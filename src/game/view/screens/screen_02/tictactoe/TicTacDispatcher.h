#pragma once
// The private event dispatcher of the tic-tac-toe game (singleton of the current AppContext).
// dispose() releases it; its listeners end with it, and the next getInstance() makes a fresh one.
#include "game/model/AppContext.h"
#include "runtime/core/event.h"

namespace tovina {

class TicTacDispatcher : public rt::EventDispatcher {
  public:
    TicTacDispatcher();  // the singleton guard: throws SingletonError when one exists
    ~TicTacDispatcher() override;

    static TicTacDispatcher& getInstance();
    // The instance of the current context, or nullptr; never makes one.
    static TicTacDispatcher* existing();
    // Releases the instance of the current context (if any).
    static void dispose();

  private:
    SingletonGuard<TicTacDispatcher> guard_;
};

}  // namespace tovina
