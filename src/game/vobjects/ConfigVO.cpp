/*
 * Turns the configuration XML into settings, records of screens, hand clips and sound groups, and
 * then selects the first screen. The order in `init` counts: the namespace decides which frame
 * rates and screen data are read, and the hands are checked against the cutscenes of screens
 * already read. Faults it detects are traced and reading goes on. Part of the result goes to state
 * outside this object, in `FPSParams`, `StarsParam` and `AccController`.
 */
#include "game/vobjects/ConfigVO.h"
#include "game/model/AppContext.h"

#include "game/control/AccController.h"
#include "game/model/StarsParam.h"
#include "game/params/FPSParams.h"
#include "game/utils/DeviceDetectUtils.h"
#include "game/utils/TextValues.h"
#include "runtime/core/numbers.h"
#include "runtime/core/trace.h"
#include "runtime/movie/asset_path.h"

namespace tovina {

ConfigVO::ClassState& ConfigVO::classState() { return AppContext::current().get<ClassState>(); }

const XmlNamespace ConfigVO::NS_SLOW{"slow", "ns.slow.zubri"};
const XmlNamespace ConfigVO::NS_FAST{"fast", "ns.fast.zubri"};

namespace {

void fault(const std::string& what) { rt::trace("CONFIG: " + what); }

// An empty list gives an empty element, which lets callers go on to `text` or `child` without
// checking the list.
rt::xml::Element first(const std::vector<rt::xml::Element>& list) {
    return list.empty() ? rt::xml::Element() : list.front();
}

// A point from the `x` and `y` of an element; a missing element or malformed value keeps `p`'s.
void readPoint(const rt::xml::Element& e, rt::Point& p, const std::string& path) {
    if (!e) {
        fault("missing " + path);
        return;
    }
    // Each coordinate is judged by itself: with x="0.5" and y="abc", x is taken and y keeps its
    // former value.
    auto coord = [&](const char* attr, double& out) {
        auto v = TextValues::toNumber(e.attr(attr));
        if (v)
            out = *v;
        else
            fault(path + " " + attr + " is not a number");
    };
    coord("x", p.x);
    coord("y", p.y);
}

bool safePath(const std::string& path) { return rt::checkAssetPath(path, nullptr); }

}  // namespace

std::unique_ptr<rt::xml::Document> ConfigVO::parseDocument(std::string_view text, std::string* error) {
    return rt::xml::Document::parse(text, error, {.utf8 = true});
}

void ConfigVO::init(const rt::xml::Element& root) {
    if (!root || root.localName() != "data") fault("the document's root is not `data`");
    const std::vector<rt::xml::Element> rootList{root};
    const auto configs = rt::xml::step(rootList, "config");

    // The performance namespace.
    const std::string simulate(rt::trim(first(rt::xml::step(configs, "simulate")).text()));
    // The slow set is chosen if either condition holds, so `simulate` can force it on a fast
    // device; nothing here forces the fast set on a slow one.
    ns = (simulate == SIMULATE_IPAD_1 ||
          DeviceDetectUtils::classState().performance != DeviceDetectUtils::PERFORMANCE_HIGH)
             ? NS_SLOW
             : NS_FAST;

    // Frame rates and test mode.
    if (auto fps = first(rt::xml::step(configs, "fps", ns.uri))) {
        auto rate = [&](const char* attr) {
            int v = TextValues::toInt(fps.attr(attr));
            // A rate of 0 or less is replaced by itself, not as a pair: min="0" and max="60" give
            // 30 and 60.
            if (v > 0) return v;
            fault(ns.prefix + ":fps " + attr + " is not a frame rate; using 30");
            return 30;
        };
        FPSParams::classState().min = rate("min");
        FPSParams::classState().max = rate("max");
    } else {
        fault("missing config/" + ns.prefix + ":fps; using 30");
        FPSParams::classState().min = FPSParams::classState().max = 30;
    }
    testmode = TextValues::toBoolean(first(rt::xml::step(configs, "testmode")).text());

    // Parallax limits.
    accelerometer = std::make_shared<AccelerometerVO>();
    accelerometer->updateTime = 1000.0 / 30;
    const auto acc = first(rt::xml::step(configs, "accelerometer"));
    // Without this element its children are missing too, so each of them is traced as well and the
    // limits keep the defaults of the new record.
    if (!acc) fault("missing config/accelerometer");
    readPoint(acc.child("tiltmax"), accelerometer->tiltMax, "config/accelerometer/tiltmax");
    readPoint(acc.child("tiltcenter"), accelerometer->tiltCenter, "config/accelerometer/tiltcenter");
    readPoint(acc.child("shiftmax"), accelerometer->shiftMax, "config/accelerometer/shiftmax");
    const auto keyboard = acc.child("useKeyboard");
    if (!keyboard) fault("missing config/accelerometer/useKeyboard");
    AccController::classState().useKeyboard = TextValues::toBoolean(keyboard.text());

    // The first screen.
    const auto start = first(rt::xml::step(configs, "startScreen"));
    if (!start) fault("missing config/startScreen");
    startIndex = TextValues::toInt(start.text());

    // The screens, the hands and the sounds; then the first screen, in range.
    readScreens(root);
    readHands(root);
    readSounds(root);

    // Comes after `readScreens`, because it looks up the current record in `screens`.
    setScreenIndex(startIndex);
}

// Builds one record per slot, or more if the document has more: 18 records for 20 slots give 20,
// the last two empty, while 22 records give 22.
void ConfigVO::readScreens(const rt::xml::Element& root) {
    const auto elements = rt::xml::step(rt::xml::step({root}, "screens"), "screen");
    const int n = static_cast<int>(elements.size());
    if (elements.size() < screenCount)
        fault(std::to_string(n) + " screen records for " + std::to_string(screenCount) + " screen slots");
    // Every slot has a record: missing ones are empty.
    const int total = std::max<int>(n, static_cast<int>(screenCount));
    screens.assign(total, nullptr);
    StarsParam::init(total);
    for (int i = 0; i < total; ++i) {
        auto vo = std::make_shared<ScreenVO>();
        if (i < n) {
            vo->init(elements[i], ns);
            if (vo->id() != i) {
                fault("screen at position " + std::to_string(i) + " has the id " + std::to_string(vo->id()) +
                      "; using its position");
                // The position wins over the written id, so each record's id equals its index in
                // `screens`.
                vo->setId(i);
            }
        } else {
            // An empty slot still gets a cutscene object and a star count of 0, so it can be
            // handled like the others.
            vo->setId(i);
            vo->stars = 0;
            vo->cutscene = std::make_shared<CutsceneVO>();
        }
        screens[i] = vo;
        StarsParam::addStarsVector(i, vo->stars);
    }
    // Called only after each slot has added its vector, the empty ones included.
    StarsParam::starsVectorsAdded();
}

// Fills the table so that its index is the hand's id, then checks the cutscenes against it. Ids
// are expected to run from 0 without gaps: with ids 0, 1 and 3 the table has three places, place 2
// stays empty and hand 3 is not taken.
void ConfigVO::readHands(const rt::xml::Element& root) {
    const auto hands = rt::xml::step(rt::xml::step({root}, "hands"), "hand");
    handClipURLs.assign(hands.size(), "");
    for (std::size_t i = 0; i < hands.size(); ++i) {
        const std::string id = std::to_string(i);
        for (auto& h : hands) {
            // Ids are compared as text, so "01" does not match 1.
            if (rt::trim(h.attr("id")) != id) continue;
            std::string url = h.attr("url");
            if (!safePath("assets/cutscenes/" + url)) {
                fault("hand " + id + " dropped: its file leaves the asset folder");
                url.clear();
            }
            handClipURLs[i] = url;
            // The first hand with this id decides, even if its file has just been dropped.
            break;
        }
        if (handClipURLs[i].empty()) fault("no hand clip for the hand id " + id);
    }
    for (auto& s : screens) {
        if (!s || !s->cutscene) continue;
        int h = s->cutscene->handsImageID;
        if (h == -1) continue;
        // After this a cutscene holds either -1, for no hand, or the index of a hand that has a
        // file.
        if (h < 0 || h >= int(handClipURLs.size()) || handClipURLs[h].empty()) {
            fault("the cutscene of screen " + std::to_string(s->id()) + " names the hand " +
                  std::to_string(h) + ", which does not exist");
            s->cutscene->handsImageID = -1;
        }
    }
}

void ConfigVO::readSounds(const rt::xml::Element& root) {
    const auto sounds = first(rt::xml::step({root}, "sounds"));
    soundFolderURL = sounds.attr("url");
    // The folder is a prefix for file names, so a one-letter name is added to check it as a full
    // path.
    if (!soundFolderURL.empty() && !safePath(soundFolderURL + "x")) {
        fault("the sound folder leaves the asset folder; using none");
        soundFolderURL.clear();
    }
    soundGroups.clear();
    for (auto& g : rt::xml::step({sounds}, "group")) {
        auto group = std::make_shared<SoundGroup>();
        group->config(g, classState().assetsURL + soundFolderURL);
        // Of two groups with the same name the later one replaces the earlier.
        soundGroups[group->name] = group;
    }
}

// Null for an unknown group; within a known group the answer is the group's own.
std::shared_ptr<SoundVO> ConfigVO::getSoundVO(const std::string& group, const std::string& name) const {
    auto it = soundGroups.find(group);
    if (it == soundGroups.end() || !it->second) return nullptr;
    return it->second->getSoundVO(name);
}

// An index out of range selects screen 0: with 20 slots, both -1 and 20 do. `currentScreen` is
// null as long as `screens` has no record at that index.
void ConfigVO::setScreenIndex(int index) {
    if (index < 0 || static_cast<unsigned>(index) >= screenCount) index = 0;
    screenIndex_ = index;
    currentScreen = index < int(screens.size()) ? screens[index] : nullptr;
}

}  // namespace tovina
