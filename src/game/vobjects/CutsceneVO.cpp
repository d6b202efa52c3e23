/*
 * Reads a cutscene's picture paths, hand clip id and sound names from its element, then picks the
 * picture for the language in use. init leaves images_ with either one shared entry or a Polish
 * and English pair, and imageURL relies on that order. A refused path is blanked in place rather
 * than erased, so the other entry keeps its position.
 */
#include "game/vobjects/CutsceneVO.h"

#include "game/model/LanguageModel.h"
#include "game/utils/TextValues.h"
#include "runtime/core/numbers.h"
#include "runtime/core/trace.h"
#include "runtime/movie/asset_path.h"

namespace tovina {

void CutsceneVO::init(const rt::xml::Element& cutscene) {
    images_.clear();
    auto images = cutscene.children("image");
    if (images.size() == 1) {
        images_.emplace_back(rt::trim(images[0].text()));
    } else {
        // Any count other than one, zero included, gives two entries: the first match for each
        // language, or an empty string.
        auto byLang = [&](const char* lang) {
            auto found = cutscene.childrenWhere("image", "lang", lang);
            return found.empty() ? std::string() : std::string(rt::trim(found[0].text()));
        };
        images_.push_back(byLang(LanguageModel::PL));
        images_.push_back(byLang(LanguageModel::EN));
    }
    for (auto& url : images_) {
        std::string why;
        if (!url.empty() && !rt::checkAssetPath(url, &why)) {
            rt::trace("CONFIG: cutscene picture dropped: " + why);
            url.clear();
        }
    }
    auto hands = cutscene.attribute("handsID");
    handsImageID = hands ? TextValues::toInt(*hands) : -1;
    musicName = cutscene.attr("musicName");
    lectorName = cutscene.attr("lectorName");
}

std::string CutsceneVO::imageURL() const {
    if (images_.empty()) return "";
    if (images_.size() == 1) return images_[0];
    return LanguageModel::getInstance().isPolish() ? images_[0] : images_[1];
}

}  // namespace tovina
