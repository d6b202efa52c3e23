#pragma once
// The base of every screen class: the hooks through which the screen controllers drive a screen.
//
// A story screen's own object never goes on the display: the screen controller moves its children
// into its own container, one per frame, and sets the screen's parent to the story layer. Story
// screen code reaches the display (stage, frame rate, pointer, capture listeners) through
// screenParent(). An external screen is itself on the display; its parent stays the screen.
#include <memory>
#include <string>

#include "game/interfaces/IDisposable.h"
#include "game/interfaces/IFreezable.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/subscription.h"

namespace tovina {

class ScreenCore : public rt::MovieClip, public IDisposable, public IFreezable {
  public:
    static constexpr const char* CLASS_NAME = "ScreenCore";

    ScreenCore();
    explicit ScreenCore(std::shared_ptr<const rt::Timeline> timeline);
    ~ScreenCore() override;

    // Ends what the screen holds in `_subs` and empties the screen's parent. Overriders call it.
    void dispose() override;
    virtual void init() {}
    void start() override {}
    void freeze() override {}
    void restore() override {}

    // The container the screen's content really lives in (nullptr to empty it).
    virtual void setScreenParent(rt::DisplayObjectContainer* parent);

  protected:
    // Sends "SE.INIT_COMPLETED" with no record on the screen itself (not on the bus).
    void inited();

    // The screen's parent; nullptr once emptied or when that container has gone.
    rt::DisplayObjectContainer* screenParent() const;
    // Disposed: dispose() has emptied the screen's parent (set from construction on).
    bool disposed() const { return _screenParent == nullptr; }

    // What the screen subscribes to and queues (bus, stage, ticker, next-frame calls); ended by
    // dispose() or with the screen.
    rt::Subscriptions _subs;

  private:
    rt::DisplayObjectContainer* _screenParent = nullptr;
    std::weak_ptr<const int> _screenParentLife;
};

}  // namespace tovina
