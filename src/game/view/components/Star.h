#pragma once
// A hidden star placed by the screen artwork. Its number comes from the second character of its
// instance name ("s1" is star 1) unless given; a name containing "demo" marks a demo-only star.
// When it first joins the display (and on every "resetStars") it shows a new star button in place
// of its placeholder child `tmp`, unless the star was found before. A press on the button sends
// "starSelected" with the number. The star disposes itself when it leaves the display, unless its
// screen only steps aside (a StepAside is alive: the story layer under an external screen).
#include <functional>
#include <memory>

#include "game/interfaces/IDisposable.h"
#include "runtime/core/display.h"
#include "runtime/core/subscription.h"

namespace tovina {

class CoreTapButton;

class Star : public rt::Sprite, public IDisposable {
  public:
    // The star button to spawn: a CoreTapButton that is an IStarButton (the screen controller
    // sets TheStarButton).
    using StarClass = std::function<std::shared_ptr<CoreTapButton>()>;
    // The class-level values, one set per application context.
    struct ClassState {
        StarClass starClass;
        int steppingAside = 0;  // live StepAside scopes
    };
    static ClassState& classState();

    // While one is alive, a star that leaves the display stays as it is, to be found when its
    // screen comes back.
    class StepAside {
      public:
        StepAside() { ++classState().steppingAside; }
        ~StepAside() { --classState().steppingAside; }
        StepAside(const StepAside&) = delete;
        StepAside& operator=(const StepAside&) = delete;
    };

    explicit Star(int id = -1);
    ~Star() override;

    bool onlyInDemo = false;
    int starID = -1;

    // Set-up: also the "resetStars" handler.
    void init(rt::Event* e = nullptr);
    void starClicked();
    void dispose() override;

    std::shared_ptr<rt::DisplayObject> tmp() const { return getChildByName("tmp"); }
    const std::shared_ptr<CoreTapButton>& button() const { return button_; }
    bool clicked() const { return clicked_; }
    // Once disposed (by its owner, or when it left the display) a star is not set up again.
    bool disposed() const { return disposed_; }

  protected:
    // The button's vanishing run has ended.
    void remove();

  private:
    bool inTable() const;
    void listenForReset();

    std::shared_ptr<CoreTapButton> button_;
    bool clicked_ = false;
    bool disposed_ = false;
    rt::Subscription onJoin_, onLeave_, onReset_;
};

}  // namespace tovina
