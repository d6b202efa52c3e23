#pragma once
// A button that answers press and release: the propagation rule, then (while enabled) the owner's
// callback and a GameButtonEvent on itself. It listens while it is on the display and enabled.
#include <functional>
#include <string>

#include "game/interfaces/IDisposable.h"
#include "game/view/buttons/CoreButton.h"

namespace tovina {

class CoreTapButton : public CoreButton, public IDisposable {
  public:
    using Callback = std::function<void(CoreTapButton&)>;

    CoreTapButton();

    Callback onTapFunction;
    Callback onUpFunction;

    // Replaces the platform's property of that name; a change starts or ends listening.
    bool enabled() const { return _enabled; }
    void setEnabled(bool value);

    // Stops listening and every tap sound, drops both callbacks, then `destroy`.
    void dispose() override;

  protected:
    virtual void addEvents();
    virtual void removeEvents();
    virtual void onTap(rt::Event& e);
    virtual void onUp(rt::Event& e);
    // Whether joining the display starts listening: a greyed button never acts.
    virtual bool acceptsInput() const { return _enabled; }

    void onAddedToStage(rt::Event& e) override;
    void onRemovedFromStage(rt::Event& e) override;

    bool _enabled = true;

  private:
    void handle(rt::Event& e, const Callback& callback);
    rt::Subscriptions input_;  // press and release, while input is on
};

}  // namespace tovina
