#pragma once
// Plays and loops while pressed; a release or a roll-out ends the hold (frame 1, sounds stopped).
// No GameButtonEvent: the owner hears `touchBegin` and `touchEnd`.
#include <functional>
#include <string>

#include "game/view/buttons/CoreButton.h"

namespace tovina {

class ClickAndHold : public CoreButton {
  public:
    using Callback = std::function<void(ClickAndHold&)>;

    ClickAndHold();

    Callback touchBegin;
    Callback touchEnd;
    // True while a hold is on.
    bool isClicked = false;

    void startTouch();
    void stopTouch();

    void destroy() override;

  protected:
    virtual void onTouchBegin(rt::Event& e);
    virtual void onTouchEnd(rt::Event& e);

    void onAddedToStage(rt::Event& e) override;
    void onRemovedFromStage(rt::Event& e) override;
    // Loops from the frame after the default segment's first frame while held.
    void repeat() override;

  private:
    void listenForPress(bool on);
    void listenForEnd(bool on);
    void call(const Callback& cb);
    rt::Subscription press_;
    rt::Subscriptions end_;  // release and roll-out, while held
};

}  // namespace tovina
