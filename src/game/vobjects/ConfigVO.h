#pragma once
// The parsed configuration document: frame rates, parallax limits, the screen records, the hand
// clips, the sound folder and groups, and the run-time switches for sounds, music and narration.
//
// The document is checked while it is read; every fault gives a trace line ("CONFIG: ...") and the
// field's default, never a failure: missing required elements, screen ids that differ from their
// positions, fewer records than screen slots (the missing ones are made empty), hand ids without a
// hand, and paths that would leave the asset folder (they are dropped).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/interfaces/IVO.h"
#include "game/utils/XmlNamespace.h"
#include "game/vobjects/AccelerometerVO.h"
#include "game/vobjects/ScreenVO.h"
#include "game/vobjects/SoundGroup.h"
#include "game/vobjects/SoundVO.h"
#include "runtime/xml/xml.h"

namespace tovina {

class ConfigVO : public IVO {
  public:
    // The class-level values, one set per application context.
    struct ClassState {
        std::string assetsURL;  // nothing sets it
    };
    static ClassState& classState();

    bool useSounds = true;
    bool useMusic = true;
    bool useLector = true;
    std::shared_ptr<AccelerometerVO> accelerometer;
    std::vector<std::shared_ptr<ScreenVO>> screens;
    unsigned screenCount = 0;
    std::shared_ptr<ScreenVO> currentScreen;
    XmlNamespace ns;
    int startIndex = 0;
    bool testmode = false;
    std::vector<std::string> handClipURLs;
    std::string soundFolderURL;
    std::map<std::string, std::shared_ptr<SoundGroup>> soundGroups;

    static const XmlNamespace NS_SLOW;
    static const XmlNamespace NS_FAST;
    static constexpr const char* SIMULATE_IPAD_1 = "ipad_1";

    // Parses the text of a configuration document: UTF-8 whatever it declares.
    static std::unique_ptr<rt::xml::Document> parseDocument(std::string_view text,
                                                            std::string* error = nullptr);
    // Reads the whole document (its root element `data`).
    void init(const rt::xml::Element& root);

    std::shared_ptr<SoundVO> getSoundVO(const std::string& group, const std::string& name) const;

    int screenIndex() const { return screenIndex_; }
    // Out of range (below 0, or not below screenCount) gives 0.
    void setScreenIndex(int index);

  private:
    void readScreens(const rt::xml::Element& root);
    void readHands(const rt::xml::Element& root);
    void readSounds(const rt::xml::Element& root);
    int screenIndex_ = 0;
};

}  // namespace tovina
