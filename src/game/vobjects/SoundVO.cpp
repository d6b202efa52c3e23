/*
 * Builds a sound's settings from its element and its group's defaults, and hands out its files in
 * turn. config stores one optional file list per language and resets the turn; it must run after
 * the group's own parameters are read. Each getURL call then advances soundID, so asking for a
 * path is itself a step in the rotation. nextFullURL puts the group's folder in front.
 */
#include "game/vobjects/SoundVO.h"

#include "game/model/LanguageModel.h"
#include "game/utils/TextValues.h"
#include "game/vobjects/SoundGroup.h"

namespace tovina {

namespace {

// Spaces dropped, split at ",", empty entries dropped; none when nothing is left.
std::optional<std::vector<std::string>> fileList(const std::string& text) {
    // "a.mp3, b.mp3,," gives two entries; spaces inside a name go too, so "my a.mp3" becomes
    // "mya.mp3".
    std::string t;
    for (char c : text)
        if (c != ' ') t += c;
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= t.size()) {
        std::size_t end = t.find(',', start);
        if (end == std::string::npos) end = t.size();
        if (end > start) out.push_back(t.substr(start, end - start));
        start = end + 1;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace

std::string SoundVO::config(const rt::xml::Element& sound, SoundGroup& owner) {
    LanguageModel::getInstance();  // makes the language table on first use
    // A plain pointer that nextFullURL follows: the group has to outlive any use of it through
    // this record.
    group = &owner;
    name = sound.attr("name");
    const SoundParamsVO& g = owner.params;
    params = SoundParamsVO{};
    // An absent or unreadable number takes the group's value: with a group volume of 0.5, no
    // attribute gives 0.5 and "0.8" gives 0.8.
    auto number = [&](const char* attr, double inherited) {
        auto a = sound.attribute(attr);
        if (!a) return inherited;
        return TextValues::toNumber(*a).value_or(inherited);
    };
    auto flag = [&](const char* attr, bool inherited) {
        auto a = sound.attribute(attr);
        return a ? TextValues::toBoolean(*a) : inherited;
    };
    params.volume = number("volume", g.volume);
    params.multi = flag("multi", g.multi);
    params.switchable = flag("switchable", g.switchable);
    params.tween = flag("tween", g.tween);
    params.tweenTime = number("tweenTime", g.tweenTime);
    params.loops = sound.attr("repeat") == "true" ? SoundParamsVO::LOOP_FOREVER : g.loops;
    params.startVolume = -1;
    urls.clear();
    for (auto& lang : LanguageModel::languages) {
        std::string text = sound.attr("url", lang->namespace_.uri);
        urls.push_back(text.empty() ? std::nullopt : fileList(text));
    }
    soundID = prevSoundID = 0;
    // Empty again, so the next getURL in a language with a locale starts from the first file.
    lastLocale_.clear();
    return name;
}

// Looks for a list in the current language, then for the first list of any language, then falls
// back to the name.
std::string SoundVO::getURL() {
    auto& lm = LanguageModel::getInstance();
    const std::string locale = lm.language ? lm.language->locale : "";
    const int langId = lm.language ? lm.language->id : 0;
    if (locale != lastLocale_) {
        soundID = 0;
        lastLocale_ = locale;
    }
    const std::vector<std::string>* list = nullptr;
    if (langId >= 0 && langId < int(urls.size()) && urls[langId]) list = &*urls[langId];
    for (std::size_t i = 0; !list && i < urls.size(); ++i)
        if (urls[i]) list = &*urls[i];
    if (!list || list->empty()) return name + ".mp3";
    // soundID is a public field, so it is brought back into range before it is used as an index.
    if (soundID < 0 || soundID >= int(list->size())) soundID = 0;
    prevSoundID = soundID;
    std::string file = (*list)[soundID];
    // With three files, the play at position 2 sets the next one to (2 + 1) % 3 = 0.
    soundID = (soundID + 1) % int(list->size());
    return file;
}

std::string SoundVO::nextFullURL() {
    std::string folder = group ? group->getURL() : "";
    return folder + getURL();
}

}  // namespace tovina
