#pragma once
#include <string>
#include <vector>

#include "game/interfaces/IVO.h"
#include "runtime/xml/xml.h"

namespace tovina {

// The cutscene shown after a screen: its picture (one for both languages, or Polish then
// English), the hand clip id, music and narration.
class CutsceneVO : public IVO {
  public:
    int handsImageID = -1;
    std::string musicName;
    std::string lectorName;

    void init(const rt::xml::Element& cutscene);
    // The picture for the current language, read at each use.
    std::string imageURL() const;
    const std::vector<std::string>& imageURLs() const { return images_; }

  private:
    std::vector<std::string> images_;
};

}  // namespace tovina
