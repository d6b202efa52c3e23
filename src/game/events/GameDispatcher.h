#pragma once
// The application's event bus (singleton of the current AppContext).
//
// Delivery is synchronous, in registration order, over the listeners registered when the dispatch
// began; a listener ended before its turn is still called while its owner lives, and one whose
// token has been destroyed with its owner is never called. Listen with listen(): the token ends
// the listener (see runtime/core/subscription.h). A listener stops the delivery to the listeners
// after it with stopImmediatePropagation(). Registration does not keep an owner alive.
//
// Every dispatch through this class writes a "bus" trace record first.
#include "game/model/AppContext.h"
#include "runtime/core/event.h"

namespace tovina {

class GameDispatcher : public rt::EventDispatcher {
  public:
    GameDispatcher();  // the singleton guard: throws SingletonError when one exists
    ~GameDispatcher() override;

    static GameDispatcher& getInstance();

    bool dispatchEvent(rt::Event& e);

  private:
    SingletonGuard<GameDispatcher> guard_;
};

}  // namespace tovina
