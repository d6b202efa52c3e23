#pragma once
// Calls frameUpdate() of every registered object at the stage's start-of-frame notice
// ("enterFrame"), from the last registered to the first. It listens to the stage only while it
// has listeners. An object destroyed while registered is dropped (never called again).
//
// listen() registers for an owner: the returned token removes the object when it is reset or
// destroyed (keep it in the object's rt::Subscriptions).
#include <memory>
#include <vector>

#include "game/interfaces/IFrameUpdatable.h"
#include "game/model/AppContext.h"
#include "runtime/core/event.h"
#include "runtime/core/subscription.h"

namespace rt {
class Stage;
}

namespace tovina {

class FrameTicker {
  public:
    FrameTicker();  // the singleton guard: throws SingletonError when one exists
    ~FrameTicker();
    FrameTicker(const FrameTicker&) = delete;
    FrameTicker& operator=(const FrameTicker&) = delete;

    static FrameTicker& getInstance();

    void setStage(rt::Stage& stage);
    void addListener(IFrameUpdatable* listener);
    void removeListener(IFrameUpdatable* listener);
    // addListener, ended by the token.
    [[nodiscard]] rt::Subscription listen(IFrameUpdatable* listener);

    int listenersCount() const;
    bool hasListener() const { return static_cast<bool>(enterFrame_); }

  private:
    struct Entry {
        IFrameUpdatable* listener;
        std::weak_ptr<const int> life;
        bool live() const { return listener && !life.expired(); }
    };
    void listen();
    void tick(rt::Event& e);
    // Drops the entries of destroyed objects; unregisters when none is left.
    void prune();
    void unregister();

    SingletonGuard<FrameTicker> guard_;
    std::weak_ptr<rt::Stage> stage_;
    std::vector<Entry> listeners_;
    std::vector<Entry> calling_;  // the listeners of the frame under way
    rt::Subscription enterFrame_;
    rt::Subscriptions life_;  // its guard tells a call under way whether we are still there
};

}  // namespace tovina
