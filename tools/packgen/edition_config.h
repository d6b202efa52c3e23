#pragma once
// What the pack generator needs of the edition's configuration document: the files it names
// (cutscene pictures, hand clips, extra screen assets, sound files per language) and the names
// the screens and cutscenes use (narration, music, layers).
//
// This is a reader of its own, independent of the game's: the pack consistency test checks the
// generated files against the game's reader.
#include <map>
#include <string>
#include <vector>

namespace packgen {

struct CutsceneRecord {
    std::vector<std::pair<std::string, std::string>> images;  // (lang or "", url)
    int handsID = -1;
    std::string musicName, lectorName;
};

struct LoadRecord {
    std::string name, type, url;  // with the document's defaults applied
    std::string path() const { return "assets/external/" + url + name + "." + type; }
};

struct ScreenRecord {
    int id = 0;
    std::string musicName, lectorName;
    int stars = 3;
    std::vector<std::string> layers;
    std::vector<LoadRecord> loads;
    CutsceneRecord cutscene;
};

struct SoundFile {
    std::string group, name;
    std::string path;  // relative to the asset root, e.g. "assets/sound/lector/pl/01.mp3"
};

struct EditionConfig {
    std::vector<ScreenRecord> screens;
    std::vector<std::string> hands;     // by hand id; "" where no hand has that id
    std::vector<SoundFile> soundFiles;  // every file a sound may play, in any language, no repeats
};

// Reads the document. Throws std::runtime_error naming the fault.
EditionConfig readEditionConfig(const std::string& path);

// The languages of the edition: Polish attributes carry no namespace, English ones the prefix "en".
inline const std::vector<std::string>& editionLanguages() {
    static const std::vector<std::string> l{"pl", "en"};
    return l;
}

}  // namespace packgen
