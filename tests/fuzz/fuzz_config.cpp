// Fuzzes the configuration reader: any bytes, read as the configuration document of 21 slots,
// then every record used the way the game uses it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/model/AppContext.h"
#include "game/model/LanguageModel.h"
#include "game/model/StarsParam.h"
#include "game/vobjects/ConfigVO.h"
#include "runtime/movie/asset_path.h"
#include "runtime/services/platform.h"
#include "runtime/services/storage.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// An empty path passes because the configuration uses empty text for a picture or hand clip it
// does not have.
void checkPath(const std::string& path) {
    if (!path.empty()) check(rt::checkAssetPath(path, nullptr));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovina;
    rt::Platform platform;
    // Storage is set before the platform is installed. The platform lives on this stack frame, so
    // it has to be uninstalled before the function returns.
    platform.storage = rt::makeMemoryStorage();
    rt::Platform::install(&platform);
    {
        // The inner block ends the context's life while the platform is still installed.
        AppContext context;
        auto doc = ConfigVO::parseDocument(std::string_view(reinterpret_cast<const char*>(data), size));
        if (doc) {
            ConfigVO config;
            // The slot count must be set before init, which fills missing screen records up to
            // that number.
            config.screenCount = 21;
            config.init(doc->root());
            doc->release();

            // At least, not exactly: a document may list more screens than there are slots.
            check(config.screens.size() >= 21);
            check(config.currentScreen != nullptr);
            check(StarsParam::classState().allStars.size() == config.screens.size());
            for (int i = 0; i < int(config.screens.size()); ++i) {
                auto& s = *config.screens[i];
                check(s.id() == i && s.stars >= 0 && s.stars <= 3 && s.cutscene);
                int h = s.cutscene->handsImageID;
                // -1 means no hand clip; any other value must be a valid index into the clip list.
                check(h == -1 || (h >= 0 && h < int(config.handClipURLs.size())));
                for (auto& url : s.cutscene->imageURLs()) checkPath(url);
                check(s.toload.size() == s.toloadParams.size());
                // Names and parameters are parallel lists. Url "4/", name "tlo" and type "tvm"
                // make "assets/external/4/tlo.tvm".
                for (std::size_t k = 0; k < s.toload.size(); ++k)
                    checkPath("assets/external/" + s.toloadParams[k].url + s.toload[k] + "." +
                              s.toloadParams[k].type);
                config.setScreenIndex(i);
            }
            for (auto& url : config.handClipURLs)
                if (!url.empty()) checkPath("assets/cutscenes/" + url);
            auto& lm = LanguageModel::getInstance();
            for (auto& [name, group] : config.soundGroups) {
                for (auto& sound : group->sounds) {
                    // Turns 0 and 1 ask in Polish, turn 2 in English and turn 3 in Polish again,
                    // so both the step to the next variant and a language switch in each direction
                    // are exercised.
                    for (int turn = 0; turn < 4; ++turn) {
                        lm.language = turn % 3 == 2 ? LanguageModel::LANGUAGE_EN : LanguageModel::LANGUAGE_PL;
                        // Each nextFullURL call moves the sound on, so successive turns can check
                        // different files.
                        checkPath(ConfigVO::classState().assetsURL + config.soundFolderURL +
                                  sound->nextFullURL());
                    }
                }
            }
        }
    }
    rt::Platform::install(nullptr);
    return 0;
}
