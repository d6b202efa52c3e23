/*
 * Carries a sound's name and group to the listeners and a number back: dispatch takes the event by
 * reference, so the sender can read the result from its own object once the synchronous call
 * returns.
 */
#pragma once
// A sound request. The sound controller writes `receivedSoundID` during a "GSE.playSound" dispatch.
#include <string>

#include "runtime/core/event.h"

namespace tovina {

class GameSoundEvent : public rt::Event {
  public:
    explicit GameSoundEvent(std::string type, std::string soundName = "", std::string soundGroup = "default",
                            bool bubbles = false)
        : rt::Event(std::move(type), bubbles), name(std::move(soundName)), group(std::move(soundGroup)) {}

    std::string name;
    std::string group;
    // Stays 0 when no listener writes it.
    int receivedSoundID = 0;

    static constexpr const char* PLAY_SOUND = "GSE.playSound";
    static constexpr const char* STOP_SOUND = "GSE.stopSound";
    static constexpr const char* MUTE_GROUP = "GSE.muteGroup";
    static constexpr const char* UNMUTE_GROUP = "GSE.unmuteGroup";
    static constexpr const char* STOP_GROUP = "GSE.stopGroup";
};

}  // namespace tovina
