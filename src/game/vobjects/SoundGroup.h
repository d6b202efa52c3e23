#pragma once
// One sound group of the configuration: defaults for its sounds, its folder per language, the
// groups linked to it and its class ("characters" for the story's characters).
#include <memory>
#include <string>
#include <vector>

#include "game/vobjects/SoundParamsVO.h"
#include "game/vobjects/SoundVO.h"
#include "runtime/xml/xml.h"

namespace tovina {

class SoundGroup {
  public:
    SoundGroup() = default;
    SoundGroup(const SoundGroup&) = delete;  // its sounds point back at it
    SoundGroup& operator=(const SoundGroup&) = delete;

    std::string name;
    std::vector<std::string> urls;  // folder by language id
    std::vector<std::shared_ptr<SoundVO>> sounds;
    SoundParamsVO params;
    std::vector<std::string> linked;  // empty without linkedTo
    std::string group;

    // Reads a `group` element. Folders and sound files whose path (`pathPrefix` + folder + file,
    // in every language) would leave the asset folder are dropped with a trace line.
    void config(const rt::xml::Element& groupElement, const std::string& pathPrefix = "");
    bool isLinkedTo(const std::string& groupName) const;
    // The folder of the current language, or the Polish one when that is empty.
    std::string getURL() const;
    std::shared_ptr<SoundVO> getSoundVO(const std::string& soundName) const;

  private:
    std::vector<std::string> names_;
};

}  // namespace tovina
