// Reading the edition's configuration document (libxml2).
#include "packgen/edition_config.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>

#include "runtime/movie/asset_path.h"
#include "runtime/movie/movie_format.h"

namespace packgen {
namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

bool is(xmlNodePtr n, const char* name) {
    return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, X(name)) == 0;
}

std::vector<xmlNodePtr> children(xmlNodePtr parent, const char* name, bool anyNamespace = false) {
    std::vector<xmlNodePtr> out;
    if (!parent) return out;
    for (xmlNodePtr c = parent->children; c; c = c->next)
        if (is(c, name) && (anyNamespace || !c->ns)) out.push_back(c);
    return out;
}

xmlNodePtr first(xmlNodePtr parent, const char* name) {
    auto all = children(parent, name);
    return all.empty() ? nullptr : all.front();
}

std::string attr(xmlNodePtr n, const char* name, const xmlChar* ns = nullptr) {
    xmlChar* v = ns ? xmlGetNsProp(n, X(name), ns) : xmlGetNoNsProp(n, X(name));
    if (!v) return "";
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

std::string text(xmlNodePtr n) {
    xmlChar* v = xmlNodeGetContent(n);
    if (!v) return "";
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

int integer(const std::string& s, int def) {
    try {
        std::size_t used = 0;
        int v = std::stoi(s, &used);
        return used == s.size() ? v : def;
    } catch (const std::exception&) {
        return def;
    }
}

// "a.mp3, b.mp3" -> {"a.mp3", "b.mp3"}: spaces dropped, empty entries dropped.
std::vector<std::string> fileList(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    std::vector<std::string> out;
    std::size_t start = 0;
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
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc) throw std::runtime_error(path + ": not a well-formed XML document");
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (!root || !is(root, "data")) throw std::runtime_error(path + ": the root is not <data>");
    xmlNsPtr enNs = xmlSearchNs(doc.get(), root, X("en"));
    const xmlChar* en = enNs ? enNs->href : nullptr;
    auto langAttr = [&](xmlNodePtr n, const char* name, const std::string& lang) {
        if (lang == "pl") return attr(n, name);
        return en ? attr(n, name, en) : std::string();
    };

    EditionConfig cfg;
    for (xmlNodePtr s : children(first(root, "screens"), "screen")) {
        ScreenRecord r;
        r.id = integer(attr(s, "id"), 0);
        if (r.id != static_cast<int>(cfg.screens.size()))
            throw std::runtime_error(path + ": screen " + std::to_string(cfg.screens.size()) + " has id " +
                                     std::to_string(r.id));
        r.musicName = attr(s, "musicName");
        r.lectorName = attr(s, "lectorName");
        std::string stars = attr(s, "stars");
        r.stars = stars.empty() ? 3 : integer(stars, 3);
        for (xmlNodePtr l : children(first(s, "layers"), "layer")) r.layers.push_back(attr(l, "name"));
        for (xmlNodePtr e : children(first(s, "load"), "element")) {
            LoadRecord lr;
            lr.name = attr(e, "name");
            lr.type = attr(e, "type");
            if (lr.type.empty()) lr.type = rt::kMovieExtension;
            lr.url = attr(e, "url");
            if (lr.url.empty()) lr.url = std::to_string(r.id) + "/";
            checkPath(lr.path(), path + ": screen " + std::to_string(r.id));
            r.loads.push_back(lr);
        }
        xmlNodePtr c = first(s, "cutscene");
        if (!c) throw std::runtime_error(path + ": screen " + std::to_string(r.id) + " has no <cutscene>");
        std::string hands = attr(c, "handsID");
        r.cutscene.handsID = hands.empty() ? -1 : integer(hands, -1);
        r.cutscene.musicName = attr(c, "musicName");
        r.cutscene.lectorName = attr(c, "lectorName");
        for (xmlNodePtr i : children(c, "image")) {
            r.cutscene.images.emplace_back(attr(i, "lang"), text(i));
            checkPath(text(i), path + ": cutscene " + std::to_string(r.id));
        }
        cfg.screens.push_back(std::move(r));
    }

    auto hands = children(first(root, "hands"), "hand");
    cfg.hands.assign(hands.size(), "");
    for (xmlNodePtr h : hands) {
        int id = integer(attr(h, "id"), -1);
        if (id < 0 || id >= static_cast<int>(hands.size()))
            throw std::runtime_error(path + ": hand id " + attr(h, "id") + " out of range");
        cfg.hands[id] = attr(h, "url");
        checkPath("assets/cutscenes/" + cfg.hands[id], path + ": hand " + std::to_string(id));
    }

    xmlNodePtr sounds = first(root, "sounds");
    std::string folder = sounds ? attr(sounds, "url") : "";
    std::set<std::string> seen;
    for (xmlNodePtr g : children(sounds, "group")) {
        std::string group = attr(g, "name");
        std::map<std::string, std::string> groupFolder;
        for (const std::string& lang : editionLanguages()) groupFolder[lang] = langAttr(g, "url", lang);
        for (xmlNodePtr s : children(g, "sound")) {
            std::string name = attr(s, "name");
            std::map<std::string, std::vector<std::string>> lists;
            for (const std::string& lang : editionLanguages())
                lists[lang] = fileList(langAttr(s, "url", lang));
            for (const std::string& lang : editionLanguages()) {
                std::string dir = groupFolder[lang].empty() ? groupFolder["pl"] : groupFolder[lang];
                std::vector<std::string> files = lists[lang];
                for (const std::string& other : editionLanguages())
                    if (files.empty()) files = lists[other];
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
