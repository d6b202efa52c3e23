#pragma once
// Calls frameUpdate() of every registered object at the stage's start-of-frame notice
// ("enterFrame"), from the last registered to the first. It listens to the stage only while it
// has listeners.
#include <memory>
#include <vector>

#include "game/interfaces/IFrameUpdatable.h"
#include "game/model/AppContext.h"
#include "runtime/core/event.h"

namespace rt {
class Stage;
}

namespace tovina {

class FrameTicker : public rt::Tracked {
  public:
    FrameTicker();  // the singleton guard: throws SingletonError when one exists
    ~FrameTicker() override;

    static FrameTicker& getInstance();

    void setStage(rt::Stage& stage);
    void addListener(IFrameUpdatable* listener);
    void removeListener(IFrameUpdatable* listener);

    int listenersCount() const { return listenersCount_; }
    bool hasListener() const { return hasListener_; }

    // Drops an object being destroyed from the current context's ticker.
    static void forget(IFrameUpdatable* listener);

  private:
    void listen();
    void tick(rt::Event& e);
    void unregister();

    SingletonGuard guard_;
    std::weak_ptr<rt::Stage> stage_;
    std::vector<IFrameUpdatable*> listeners_;
    int listenersCount_ = 0;
    bool hasListener_ = false;
    std::vector<IFrameUpdatable*> calling_;  // the listeners of the frame under way
};

}  // namespace tovina
