/*
 * Turns a group element into defaults, one folder per language and a list of checked sounds. The
 * group's parameters are read before its sounds because each sound copies its missing values from
 * them. Folders are settled next, since a sound file is accepted only if it stays inside the asset
 * folder under every folder it could be joined to. Lookups then go by name, or by the current
 * language for the folder.
 */
#include "game/vobjects/SoundGroup.h"

#include <algorithm>

#include "game/model/LanguageModel.h"
#include "game/utils/TextValues.h"
#include "runtime/core/numbers.h"
#include "runtime/core/trace.h"
#include "runtime/movie/asset_path.h"

namespace tovina {

namespace {
void fault(const std::string& what) { rt::trace("CONFIG: " + what); }
bool safe(const std::string& path) { return rt::checkAssetPath(path, nullptr); }
}  // namespace

// May be called again on the same group: the lists are cleared and the parameters reset before
// they are refilled.
void SoundGroup::config(const rt::xml::Element& g, const std::string& prefix) {
    LanguageModel::getInstance();  // makes the language table on first use
    name = g.attr("name");
    params = SoundParamsVO{};
    // A missing and an unreadable volume both end up as 1.
    if (auto v = g.attribute("volume")) params.volume = TextValues::toNumber(*v).value_or(1.0);
    params.loops = g.attr("repeat") == "true" ? SoundParamsVO::LOOP_FOREVER : 0;
    params.multi = TextValues::toBoolean(g.attr("multi"));
    params.tween = TextValues::toBoolean(g.attr("tween"));
    params.switchable = TextValues::toBoolean(g.attr("switchable"));
    if (auto t = g.attribute("tweenTime")) params.tweenTime = TextValues::toNumber(*t).value_or(1.5);
    linked.clear();
    if (auto l = g.attribute("linkedTo")) {
        std::size_t start = 0;
        // "a; b;" gives "a" and "b": the last pass starts at the text's end, finds an empty part
        // and skips it, then start passes the size and the loop stops.
        while (start <= l->size()) {
            std::size_t end = l->find(';', start);
            if (end == std::string::npos) end = l->size();
            std::string part(rt::trim(std::string_view(*l).substr(start, end - start)));
            if (!part.empty()) linked.push_back(part);
            start = end + 1;
        }
    }
    group = g.attr("group");
    urls.clear();
    // Filled in the order of the language table, while getURL indexes by language id, so ids must
    // equal table positions.
    for (auto& lang : LanguageModel::languages) urls.push_back(g.attr("url", lang->namespace_.uri));
    for (auto& folder : urls) {
        // The "x" stands for a file name, so the folder is tested as part of a full path.
        if (!folder.empty() && !safe(prefix + folder + "x")) {
            fault("the folder of group \"" + name + "\" leaves the asset folder; using none");
            folder.clear();
        }
    }
    // Every folder a sound of this group may be played from (an empty one falls back to Polish).
    std::vector<std::string> folders;
    for (auto& f : urls) folders.push_back(f.empty() && !urls.empty() ? urls[0] : f);
    if (folders.empty()) folders.push_back("");
    // Every folder is tried because SoundVO may fall back to another language's file list while
    // the folder still follows the current language.
    auto fileOk = [&](const std::string& file) {
        return std::all_of(folders.begin(), folders.end(),
                           [&](const std::string& f) { return safe(prefix + f + file); });
    };

    sounds.clear();
    names_.clear();
    for (auto& s : g.children("sound")) {
        auto vo = std::make_shared<SoundVO>();
        // Needs params already filled; it also stores a pointer to this group in the sound.
        std::string soundName = vo->config(s, *this);
        bool anyList = false;
        for (auto& list : vo->urls) {
            if (!list) continue;
            std::erase_if(*list, [&](const std::string& file) {
                if (fileOk(file)) return false;
                fault("sound \"" + soundName + "\" of group \"" + name + "\": file \"" + file +
                      "\" dropped (it leaves the asset folder)");
                return true;
            });
            // An emptied list becomes "none", so the sound's fallback can move on to another
            // language.
            if (list->empty())
                list.reset();
            else
                anyList = true;
        }
        // With no list left the sound plays its name plus ".mp3", so that path has to pass as
        // well.
        if (!anyList && !fileOk(soundName + ".mp3")) {
            fault("sound \"" + soundName + "\" of group \"" + name +
                  "\" dropped (its file leaves the asset folder)");
            continue;
        }
        // names_ and sounds are pushed together; getSoundVO pairs them by index.
        names_.push_back(soundName);
        sounds.push_back(vo);
    }
}

bool SoundGroup::isLinkedTo(const std::string& groupName) const {
    return std::find(linked.begin(), linked.end(), groupName) != linked.end();
}

// Uses id 0 when no language is set, and the first folder when the chosen one is empty or out of
// range.
std::string SoundGroup::getURL() const {
    auto& lm = LanguageModel::getInstance();
    int id = lm.language ? lm.language->id : 0;
    std::string folder = id >= 0 && id < int(urls.size()) ? urls[id] : "";
    if (folder.empty() && !urls.empty()) folder = urls[0];
    return folder;
}

// With duplicate names the first sound read wins.
std::shared_ptr<SoundVO> SoundGroup::getSoundVO(const std::string& soundName) const {
    for (std::size_t i = 0; i < names_.size() && i < sounds.size(); ++i)
        if (names_[i] == soundName) return sounds[i];
    return nullptr;
}

}  // namespace tovina
