/*
 * Keeps the found stars of each screen in memory and writes them to a shared object after every
 * change. The calls have an order: init() sizes the tables and reads the saved text,
 * addStarsVector() gives each screen its shape and saved stars, and starsVectorsAdded() counts the
 * totals and closes the set-up. After that starFound() and reset() change the lists and counters
 * together and save. Without storage the same steps work in memory.
 */
#include "game/model/StarsParam.h"

#include <algorithm>

#include "game/model/AppContext.h"
#include "game/params/ExternalLinks.h"
#include "runtime/core/trace.h"
#include "runtime/services/platform.h"

namespace tovina {

namespace {

// Empty parts are kept, so a part's index stays its screen index: "10::1" gives "10", "" and "1",
// and an empty text gives one empty part.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t end = s.find(sep, start);
        if (end == std::string::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
}

// True only for exactly `count` characters, all 0 or 1; an empty part fits a screen without stars.
bool fits(const std::string& part, int count) {
    return int(part.size()) == count &&
           std::all_of(part.begin(), part.end(), [](char c) { return c == '0' || c == '1'; });
}

// The stars of a saved part that fit `count`: digit i is star i, missing or unknown ones not found.
std::vector<int> fitted(const std::string& part, int count) {
    std::vector<int> list(count, 0);
    for (int i = 0; i < count && i < int(part.size()); ++i) list[i] = part[i] == '1' ? 1 : 0;
    return list;
}

std::string digits(const std::vector<int>& list) {
    std::string out;
    for (int v : list) out += v == 1 ? '1' : '0';
    return out;
}

}  // namespace

StarsParam::ClassState& StarsParam::classState() { return AppContext::current().get<ClassState>(); }

// The pointer leads into the live table, so a later init() or addStarsVector() can leave it
// dangling.
const std::vector<int>* StarsParam::stars() {
    ClassState& s = classState();
    if (s.currentID < 0 || s.currentID >= int(s.allStars.size())) return nullptr;
    return &s.allStars[s.currentID];
}

int StarsParam::starsFound() {
    const auto* list = stars();
    return list ? int(std::count(list->begin(), list->end(), 1)) : 0;
}

void StarsParam::init(int n) {
    ClassState& s = classState();
    n = std::max(n, 0);
    // Reopens the set-up: addStarsVector() ignores its calls while this is true.
    s.isInited = false;
    s.totalStarsToFind = s.totalStarsFound = 0;
    s.allStars.assign(n, {});
    s.starsFoundPerScreen.assign(n, 0);
    s.saved.reset();
    s.so.reset();
    if (rt::Platform* p = rt::Platform::currentOrNull(); p && p->storage)
        s.so = p->storage->getLocal(ExternalLinks::classState().SO_URI + "/stars", "/");
    if (!s.so) {
        rt::trace("STARS: no shared storage; progress is kept in memory only");
        return;
    }
    if (!s.so->has("stars")) return;
    auto text = s.so->getString("stars");
    if (!text) {
        rt::trace("STARS: saved progress is not text; starting empty");
        return;
    }
    // A wrong number of screens is only traced here; addStarsVector() does the repair, reading a
    // missing screen as "" and never asking for surplus ones.
    s.saved = split(*text, ':');
    if (int(s.saved->size()) != n)
        rt::trace("STARS: saved progress has " + std::to_string(s.saved->size()) +
                  " screens, the configuration " + std::to_string(n) + "; repairing");
}

void StarsParam::addStarsVector(int screenIndex, int starCount, bool /*fixed*/) {
    ClassState& s = classState();
    if (s.isInited) return;
    if (screenIndex < 0 || screenIndex >= int(s.allStars.size())) {
        rt::trace("STARS: no table for screen " + std::to_string(screenIndex));
        return;
    }
    // A screen holds at most 3 stars, and a negative count becomes 0.
    starCount = std::clamp(starCount, 0, 3);
    std::vector<int> list(starCount, 0);
    if (s.saved) {
        const std::string part = screenIndex < int(s.saved->size()) ? (*s.saved)[screenIndex] : "";
        // A saved "101" for a screen of 2 stars gives {1, 0}: the third digit is dropped, and the
        // mismatch is traced with "10" as the part kept.
        list = fitted(part, starCount);
        if (!fits(part, starCount)) {
            std::string shown = part.size() > 16 ? part.substr(0, 16) + "..." : part;
            rt::trace("STARS: saved progress of screen " + std::to_string(screenIndex) + " (\"" + shown +
                      "\") does not fit " + std::to_string(starCount) + " stars; kept " + digits(list));
        }
    }
    // Takes out the screen's earlier shape first, so adding a screen twice replaces it: 3 stars
    // and then 2 leave 2 in the total, not 5.
    s.totalStarsToFind -= int(s.allStars[screenIndex].size());
    s.allStars[screenIndex] = std::move(list);
    s.totalStarsToFind += starCount;
}

// Counts from the lists, not from the stored totals, so the repaired stars and the counters agree.
void StarsParam::starsVectorsAdded() {
    ClassState& s = classState();
    s.totalStarsFound = 0;
    for (std::size_t i = 0; i < s.allStars.size(); ++i) {
        int found = int(std::count(s.allStars[i].begin(), s.allStars[i].end(), 1));
        s.starsFoundPerScreen[i] = found;
        s.totalStarsFound += found;
    }
    // The saved parts have been taken over by now, and later saves build their text from the
    // lists.
    s.saved.reset();
    s.isInited = true;
}

bool StarsParam::starFound(int id) {
    ClassState& s = classState();
    if (s.currentID < 0 || s.currentID >= int(s.allStars.size())) return false;
    auto& list = s.allStars[s.currentID];
    // An unknown star or one found before changes nothing and saves nothing, so the counters
    // cannot count a star twice.
    if (id < 0 || id >= int(list.size()) || list[id] == 1) return false;
    list[id] = 1;
    if (s.currentID < int(s.starsFoundPerScreen.size())) ++s.starsFoundPerScreen[s.currentID];
    ++s.totalStarsFound;
    save();
    return true;
}

void StarsParam::reset() {
    ClassState& s = classState();
    for (auto& list : s.allStars) std::fill(list.begin(), list.end(), 0);
    std::fill(s.starsFoundPerScreen.begin(), s.starsFoundPerScreen.end(), 0);
    s.totalStarsFound = 0;
    save();
}

std::string StarsParam::starsText() {
    const ClassState& s = classState();
    std::string out;
    for (std::size_t i = 0; i < s.allStars.size(); ++i) {
        if (i) out += ':';
        for (int v : s.allStars[i]) out += v == 1 ? '1' : '0';
    }
    return out;
}

std::string StarsParam::foundText() {
    const ClassState& s = classState();
    std::string out;
    // The clamp keeps every screen to one digit, so position i in the text is screen i.
    for (int v : s.starsFoundPerScreen) out += std::to_string(std::clamp(v, 0, 9));
    return out;
}

void StarsParam::save() {
    ClassState& s = classState();
    if (!s.so) {
        rt::trace("STARS: no shared storage; progress not saved");
        return;
    }
    s.so->set("stars", starsText());
    s.so->set("totalFound", std::int64_t(s.totalStarsFound));
    s.so->set("totalToFind", std::int64_t(s.totalStarsToFind));
    s.so->set("found", foundText());
    // A failed flush does not undo the find; the next save writes the full state again.
    if (!s.so->flush()) rt::trace("STARS: saving the progress failed; it stays in memory");
}

}  // namespace tovina
