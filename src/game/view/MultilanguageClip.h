#pragma once
// A clip that shows the frame labelled with the current locale ("pl" or "en") while it is on the
// display, and follows "langChanged".
#include "runtime/core/movie_clip.h"
#include "runtime/core/subscription.h"

namespace tovina {

class MultilanguageClip : public rt::MovieClip {
  public:
    MultilanguageClip();
    ~MultilanguageClip() override;

  protected:
    // Goes to the frame of the current locale and stops; also the "langChanged" handler.
    virtual void setLanguage(rt::Event* e = nullptr);
    virtual void onAddedToStage(rt::Event& e);
    virtual void onRemovedFromStage(rt::Event& e);

    // Frame-script vocabulary: input off, children input off.
    void inputOff() { setMouseEnabled(false); }
    void childrenInputOff() { setMouseChildren(false); }

  private:
    void waitToJoin(bool on);
    void waitToLeave(bool on);
    void subscribe(bool on);
    rt::Subscription onJoin_, onLeave_, onLanguage_;
};

}  // namespace tovina
