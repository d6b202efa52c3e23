// Reading the edition's configuration document.
#include "packgen/edition_config.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

#include "runtime/core/numbers.h"
#include "runtime/movie/asset_path.h"
#include "runtime/movie/movie_format.h"
#include "runtime/xml/xml.h"

namespace packgen {
namespace {

using rt::xml::Element;

// Turns an edition's XML document into an EditionConfig in one pass: the screens with their loads
// and cutscenes first, then the hand clips, then the sound files. The helpers here trim text, read
// numbers with a fallback, split file lists and check paths, and readEditionConfig calls them
// while it walks the parsed tree. The paths of loads, pictures, hand clips and sounds go through
// checkPath as they are read, so a bad one ends the read with an exception and the caller gets no
// partial result.
std::string text(const Element& n) { return std::string(rt::trim(n.text())); }

// Text that is not a whole number gives `def` without an error. Callers pass either a usable value
// (3 stars) or one that a later check rejects (hand id -1).
int integer(const std::string& s, int def) { return rt::parseWhole<int>(s).value_or(def); }

// "a.mp3, b.mp3" -> {"a.mp3", "b.mp3"}: spaces dropped, empty entries dropped.
std::vector<std::string> fileList(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    std::vector<std::string> out;
    std::size_t start = 0;
    // `<=` lets the last entry through: for "a,b" the second round takes "b" with comma = 3, sets
    // start to 4 and ends the loop. An empty string passes once and adds nothing.
    while (start <= s.size()) {
        std::size_t comma = s.find(',', start);
        if (comma == std::string::npos) comma = s.size();
        if (comma > start) out.push_back(s.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

void checkPath(const std::string& rel, const std::string& what) {
    std::string err;
    if (!rt::checkAssetPath(rel, &err)) throw std::runtime_error(what + ": " + err);
}

}  // namespace

EditionConfig readEditionConfig(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    rt::xml::ParseError error;
    auto doc = rt::xml::Document::parse(bytes, &error);
    if (!doc)
        throw std::runtime_error(path + ": " +
                                 (error.kind == rt::xml::ParseError::Kind::Syntax
                                      ? "not a well-formed XML document"
                                      : error.describe()));
    const Element root = doc->root();
    if (root.localName() != "data") throw std::runtime_error(path + ": the root is not <data>");
    // Looked up once on the root. When the document declares no "en" prefix, langAttr gives "" for
    // English, and the fallbacks below use the Polish values.
    const std::string en = root.namespaceForPrefix("en").value_or("");
    auto langAttr = [&](const Element& n, const char* name, const std::string& lang) {
        if (lang == "pl") return n.attr(name);
        return en.empty() ? std::string() : n.attr(name, en);
    };

    EditionConfig cfg;
    for (const Element& s : root.child("screens").children("screen")) {
        ScreenRecord r;
        r.id = integer(s.attr("id"), 0);
        // Ids must run 0, 1, 2 in document order, so that a screen's index in cfg.screens equals
        // its id. A missing id reads as 0 and passes for the first screen alone.
        if (r.id != static_cast<int>(cfg.screens.size()))
            throw std::runtime_error(path + ": screen " + std::to_string(cfg.screens.size()) + " has id " +
                                     std::to_string(r.id));
        r.musicName = s.attr("musicName");
        r.lectorName = s.attr("lectorName");
        std::string stars = s.attr("stars");
        r.stars = stars.empty() ? 3 : integer(stars, 3);
        for (const Element& l : s.child("layers").children("layer")) r.layers.push_back(l.attr("name"));
        for (const Element& e : s.child("load").children("element")) {
            LoadRecord lr;
            lr.name = e.attr("name");
            lr.type = e.attr("type");
            if (lr.type.empty()) lr.type = rt::kMovieExtension;
            lr.url = e.attr("url");
            // The defaults must be filled in before lr.path() is called. On screen 4, an element
            // "bee" without a url gives "assets/external/4/bee." and the type.
            if (lr.url.empty()) lr.url = std::to_string(r.id) + "/";
            checkPath(lr.path(), path + ": screen " + std::to_string(r.id));
            r.loads.push_back(lr);
        }
        const Element c = s.child("cutscene");
        if (!c) throw std::runtime_error(path + ": screen " + std::to_string(r.id) + " has no <cutscene>");
        std::string hands = c.attr("handsID");
        r.cutscene.handsID = hands.empty() ? -1 : integer(hands, -1);
        r.cutscene.musicName = c.attr("musicName");
        r.cutscene.lectorName = c.attr("lectorName");
        for (const Element& i : c.children("image")) {
            r.cutscene.images.emplace_back(i.attr("lang"), text(i));
            checkPath(text(i), path + ": cutscene " + std::to_string(r.id));
        }
        cfg.screens.push_back(std::move(r));
    }

    auto hands = root.child("hands").children("hand");
    // One slot for each hand, so with three hands the ids 0 to 2 are valid. The range check below
    // must come before the id is used as an index.
    cfg.hands.assign(hands.size(), "");
    for (const Element& h : hands) {
        int id = integer(h.attr("id"), -1);
        if (id < 0 || id >= static_cast<int>(hands.size()))
            throw std::runtime_error(path + ": hand id " + h.attr("id") + " out of range");
        cfg.hands[id] = h.attr("url");
        // The folder is added for the check alone; cfg.hands keeps the url as the document gives
        // it.
        checkPath("assets/cutscenes/" + cfg.hands[id], path + ": hand " + std::to_string(id));
    }

    const Element sounds = root.child("sounds");
    std::string folder = sounds.attr("url");
    // Shared by all groups and languages: a file that several sounds name is recorded once, under
    // the first of them.
    std::set<std::string> seen;
    for (const Element& g : sounds.children("group")) {
        std::string group = g.attr("name");
        std::map<std::string, std::string> groupFolder;
        for (const std::string& lang : editionLanguages()) groupFolder[lang] = langAttr(g, "url", lang);
        for (const Element& s : g.children("sound")) {
            std::string name = s.attr("name");
            std::map<std::string, std::vector<std::string>> lists;
            // The lists of all languages are read before any is used, because a language without
            // files borrows another's.
            for (const std::string& lang : editionLanguages())
                lists[lang] = fileList(langAttr(s, "url", lang));
            for (const std::string& lang : editionLanguages()) {
                // Folder and files fall back separately. If the group has folders "pl/" and "en/"
                // but the sound lists only a Polish "01.mp3", the result is both "pl/01.mp3" and
                // "en/01.mp3".
                std::string dir = groupFolder[lang].empty() ? groupFolder["pl"] : groupFolder[lang];
                std::vector<std::string> files = lists[lang];
                for (const std::string& other : editionLanguages())
                    if (files.empty()) files = lists[other];
                // Reached when no language lists a file: the sound "bee" then means "bee.mp3".
                if (files.empty()) files.push_back(name + ".mp3");
                for (const std::string& f : files) {
                    std::string rel = folder + dir + f;
                    checkPath(rel, path + ": sound \"" + name + "\" of group \"" + group + "\"");
                    if (seen.insert(rel).second) cfg.soundFiles.push_back({group, name, rel});
                }
            }
        }
    }
    return cfg;
}

}  // namespace packgen
