#include "game/model/StarsParam.h"

#include <algorithm>

#include "game/params/ExternalLinks.h"
#include "runtime/core/trace.h"
#include "runtime/services/platform.h"

namespace tovina {

namespace {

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

const std::vector<int>* StarsParam::stars() {
    if (currentID < 0 || currentID >= int(allStars.size())) return nullptr;
    return &allStars[currentID];
}

int StarsParam::starsFound() {
    const auto* s = stars();
    return s ? int(std::count(s->begin(), s->end(), 1)) : 0;
}

void StarsParam::init(int n) {
    n = std::max(n, 0);
    isInited = false;
    totalStarsToFind = totalStarsFound = 0;
    allStars.assign(n, {});
    starsFoundPerScreen.assign(n, 0);
    saved_.reset();
    so_.reset();
    if (rt::Platform* p = rt::Platform::currentOrNull(); p && p->storage)
        so_ = p->storage->getLocal(ExternalLinks::SO_URI + "/stars", "/");
    if (!so_) {
        rt::trace("STARS: no shared storage; progress is kept in memory only");
        return;
    }
    if (!so_->has("stars")) return;
    auto text = so_->getString("stars");
    if (!text) {
        rt::trace("STARS: saved progress is not text; starting empty");
        return;
    }
    saved_ = split(*text, ':');
    if (int(saved_->size()) != n)
        rt::trace("STARS: saved progress has " + std::to_string(saved_->size()) +
                  " screens, the configuration " + std::to_string(n) + "; repairing");
}

void StarsParam::addStarsVector(int screenIndex, int starCount, bool /*fixed*/) {
    if (isInited) return;
    if (screenIndex < 0 || screenIndex >= int(allStars.size())) {
        rt::trace("STARS: no table for screen " + std::to_string(screenIndex));
        return;
    }
    starCount = std::clamp(starCount, 0, 3);
    std::vector<int> list(starCount, 0);
    if (saved_) {
        const std::string part = screenIndex < int(saved_->size()) ? (*saved_)[screenIndex] : "";
        list = fitted(part, starCount);
        if (!fits(part, starCount)) {
            std::string shown = part.size() > 16 ? part.substr(0, 16) + "..." : part;
            rt::trace("STARS: saved progress of screen " + std::to_string(screenIndex) + " (\"" + shown +
                      "\") does not fit " + std::to_string(starCount) + " stars; kept " + digits(list));
        }
    }
    totalStarsToFind -= int(allStars[screenIndex].size());
    allStars[screenIndex] = std::move(list);
    totalStarsToFind += starCount;
}

void StarsParam::starsVectorsAdded() {
    totalStarsFound = 0;
    for (std::size_t i = 0; i < allStars.size(); ++i) {
        int found = int(std::count(allStars[i].begin(), allStars[i].end(), 1));
        starsFoundPerScreen[i] = found;
        totalStarsFound += found;
    }
    saved_.reset();
    isInited = true;
}

bool StarsParam::starFound(int id) {
    if (currentID < 0 || currentID >= int(allStars.size())) return false;
    auto& list = allStars[currentID];
    if (id < 0 || id >= int(list.size()) || list[id] == 1) return false;
    list[id] = 1;
    if (currentID < int(starsFoundPerScreen.size())) ++starsFoundPerScreen[currentID];
    ++totalStarsFound;
    save();
    return true;
}

void StarsParam::reset() {
    for (auto& list : allStars) std::fill(list.begin(), list.end(), 0);
    std::fill(starsFoundPerScreen.begin(), starsFoundPerScreen.end(), 0);
    totalStarsFound = 0;
    save();
}

std::string StarsParam::starsText() {
    std::string out;
    for (std::size_t i = 0; i < allStars.size(); ++i) {
        if (i) out += ':';
        for (int v : allStars[i]) out += v == 1 ? '1' : '0';
    }
    return out;
}

std::string StarsParam::foundText() {
    std::string out;
    for (int v : starsFoundPerScreen) out += std::to_string(std::clamp(v, 0, 9));
    return out;
}

void StarsParam::save() {
    if (!so_) {
        rt::trace("STARS: no shared storage; progress not saved");
        return;
    }
    so_->set("stars", starsText());
    so_->set("totalFound", std::int64_t(totalStarsFound));
    so_->set("totalToFind", std::int64_t(totalStarsToFind));
    so_->set("found", foundText());
    if (!so_->flush()) rt::trace("STARS: saving the progress failed; it stays in memory");
}

void StarsParam::resetClassState() {
    isInited = false;
    totalStarsToFind = totalStarsFound = 0;
    allStars.clear();
    starsFoundPerScreen.clear();
    currentID = 0;
    isDemo = false;
    so_.reset();
    saved_.reset();
}

}  // namespace tovina
