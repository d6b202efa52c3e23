#pragma once
// One configured sound: its file variants per language, played in turn, and its playback
// parameters after inheritance from its group.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/interfaces/IVO.h"
#include "game/vobjects/SoundParamsVO.h"
#include "runtime/xml/xml.h"

namespace tovina {

class SoundGroup;

class SoundVO : public IVO {
  public:
    std::string name;
    SoundParamsVO params;
    // By language id: the file list of that language, or none.
    std::vector<std::optional<std::vector<std::string>>> urls;
    SoundGroup* group = nullptr;  // the group that owns this record
    int soundID = 0;              // position of the next play in the file list
    int prevSoundID = 0;          // position used by the last play

    // Fills the record from a `sound` element of `group`; returns the name.
    std::string config(const rt::xml::Element& sound, SoundGroup& group);

    // The file of the next play. Each call takes the next variant in turn (a language change
    // restarts the turn); without any list it is name + ".mp3" and the counters stay.
    std::string getURL();
    // The group's folder followed by getURL(): also takes the next variant.
    std::string nextFullURL();

  private:
    std::string lastLocale_;
};

}  // namespace tovina
