#pragma once
// The base of every button clip: a list of tap sounds in one sound group, sound requests whose
// answer (the variant started) picks the segment, the hit area from the child "area", input off
// on plain children, the `active` switch and the propagation switches. A button rests on its
// default segment when it joins the display.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/view/MultiFPSMovieClip.h"

namespace tovina {

class CoreButton : public MultiFPSMovieClip {
  public:
    CoreButton();

    // The class-level values, one set per application context.
    struct ClassState {
        // Copied into `propagateEvents` at construction.
        bool propagateEventsDefault = false;
    };
    static ClassState& classState();
    // Either switch lets the press and release that the button handles travel on to its ancestors.
    bool propagateEvents;
    bool bubbles = false;
    // The tap sounds by index ("" is silent); none until registered.
    std::optional<std::vector<std::string>> sounds;
    // Tap buttons send GameButtonEvent only while it is set; `setActive` writes it.
    bool dispatch = true;
    // A number the owner gives the button.
    int id = 0;

    // The child named "area" on the current frame, or nullptr.
    std::shared_ptr<rt::DisplayObject> area() const { return getChildByName("area"); }

    // `active` = value: writes `dispatch`; false rests a playing clip on its current segment.
    virtual void setActive(bool value);
    // `soundName` = name: appends a tap sound unless it is listed already.
    virtual void setSoundName(const std::string& name);
    virtual std::string soundGroup() const { return _soundGroup; }
    virtual void setSoundGroup(const std::string& group) { _soundGroup = group; }
    // `sounds` = list, as frame scripts assign it: replaces the list unchanged.
    void setSounds(std::vector<std::string> list) { sounds = std::move(list); }

  protected:
    virtual void setChildrenMouseAvaibility();
    virtual void activateHitArea();
    // Frame-script vocabulary: register group/"name" (GROUP FIRST). Plays nothing.
    virtual void sound(const std::string& group, const std::string& name);
    virtual void playSound(int index = 0);
    virtual void stopSound(int index = 0);
    virtual void stopAllSounds();

    void onAddedToStage(rt::Event& e) override;
    void onRemovedFromStage(rt::Event& e) override;

    // A bubbling input event stops here unless `propagateEvents` or `bubbles` is set.
    void applyPropagationRule(rt::Event& e) const;
    bool hasSound(int index) const;

    std::string _soundGroup = "default";
};

}  // namespace tovina
