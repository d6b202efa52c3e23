#pragma once
// The one sound player of the application. It applies the configured group rules to every
// request: overlap (multi), a second request stopping a sound (switchable), groups stopping the
// groups linked to them, ducking of character voices, fades on stop, group mutes, music while
// music is off and the narration hand-over to the narration controller (the bubbles talk while a
// narration plays; one that is not configured or fails to load stops them).
//
// Requests come on the bus (GameSoundEvent) or as direct calls. A bus play request gets the
// variant number of the file now playing written into `receivedSoundID` before the dispatch
// returns (-1: the same sound plays on; untouched: nothing plays).
//
// The playing list holds the elements in load order, oldest first, and owns them; an element
// enters it when its load starts and leaves it when it is stopped (at the end of a stop's fade),
// when it completes under the controller's completion handling, or when its load fails. Mutes
// and unmutes pass elements that a stop is fading out, so a stopped element always leaves; an
// element still loading at a mute starts silent (as at deactivation), until an unmute.
#include <memory>
#include <string>
#include <vector>

#include "game/control/sound/SoundElement.h"
#include "runtime/core/event.h"

namespace tovina {

class GameDispatcher;
class GameModel;
class GameSoundEvent;

class SoundController {
  public:
    static constexpr const char* DEFAULT = "default";
    static constexpr const char* MUSIC = "music";
    static constexpr const char* LECTOR = "lector";
    static constexpr const char* FEEDBACKS = "feedbacks";
    static constexpr const char* CHARACTERS = "characters";  // the group class of the characters
    // The story characters' sound groups (stopped when a screen freezes or a cutscene comes in),
    // and the demo narrator's, which ducks the characters too.
    static inline const std::vector<std::string> CHARACTER_GROUPS{"tovina", "mis", "zolw", "kot", "skowyt"};
    static constexpr const char* DEMO_NARRATOR = "demo";
    static constexpr double DUCK_FACTOR = 0.33;

    // Subscribes to the five request types on the bus.
    SoundController(GameDispatcher& dispatcher, GameModel& model);
    ~SoundController();
    SoundController(const SoundController&) = delete;
    SoundController& operator=(const SoundController&) = delete;

    // The play request: the element now playing (or loading, or kept), or nullptr.
    SoundElement::Ptr playSound(const std::string& name, bool destroyOnCompleted = true,
                                const std::string& group = DEFAULT);
    // Stops the oldest element of exactly that group and name; false when there is none.
    bool stopSound(const std::string& name, const std::string& group = DEFAULT);
    // Stops every element of the named groups, newest first.
    void stopGroup(const std::vector<std::string>& groups);
    void stopGroup(const std::string& group) { stopGroup(std::vector<std::string>{group}); }
    // Makes and appends an element of a configured sound; nullptr for an empty name or a sound
    // the configuration lacks.
    SoundElement::Ptr loadSound(const std::string& name, bool autoplay = false,
                                const std::string& group = DEFAULT);

    // Whether a request of that group ducks the characters.
    static bool isCharacterRequest(const std::string& group);

    const std::vector<SoundElement::Ptr>& soundsPlaying() const { return _soundsPlaying; }

    std::string toString() const;

  private:
    void onPlaySound(GameSoundEvent& e);
    void onStopSound(GameSoundEvent& e);
    void onStopGroup(GameSoundEvent& e);
    void onMuteGroup(GameSoundEvent& e);
    void onUnmuteGroup(GameSoundEvent& e);
    void muteGroup(const std::string& group, bool mute);

    // Stop of one element as a stop request does it: faded when `fade`, else at once.
    void stopElement(SoundElement::Ptr el, bool fade);
    void remove(SoundElement::Ptr el);  // leaves the list and is destroyed
    void onComplete(SoundElement::Ptr el);
    // A stop of one element as a stop request does it, with the narration hand-over.
    void stopAsRequest(SoundElement::Ptr el);
    SoundElement::Ptr handleMatch(const SoundElement::Ptr& el, bool destroyOnCompleted);
    SoundElement::ElementCallback completionHandler();
    bool listed(const SoundElement* el) const;
    void playLectorClip();
    void stopLectorClip();

    rt::Subscriptions _subs;  // the bus listeners and the elements' callbacks, for the controller's life
    GameModel& _model;
    std::vector<SoundElement::Ptr> _soundsPlaying;
};

}  // namespace tovina
