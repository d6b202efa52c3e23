// The catalogue clips of the pack: their symbols follow from the catalogue's rows (the same table
// files the game embeds), and movie tables place them by class ("clips").
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "packgen/generators.h"

namespace packgen {

namespace fs = std::filesystem;
using nlohmann::json;
using tovina::ClipAction;
using tovina::ClipRow;

namespace {

// Box sizes by base kind, when the table gives none.
std::pair<double, double> defaultSize(const ClipRow& row) {
    const bool talks = row.tapSounds && row.tapSounds->group != "default" && row.baseKind == "PlayStopButton";
    if (talks) return {110, 150};
    if (row.baseKind == "TwoFrameButton") return {100, 90};
    if (row.baseKind == "MultiFrameButton") return {120, 90};
    return {130, 80};
}

std::string defaultColor(const std::string& name) {
    static const char* const kPalette[] = {"#E06666", "#F6B26B", "#FFD966", "#93C47D", "#76A5AF", "#6FA8DC",
                                           "#8E7CC3", "#C27BA0", "#D5A6BD", "#B6D7A8", "#A2C4C9", "#F9CB9C",
                                           "#B4A7D6", "#EA9999", "#9FC5E8", "#CFB38C"};
    std::size_t h = 1469598103;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return kPalette[h % (sizeof kPalette / sizeof *kPalette)];
}

// The raw symbol of a catalogue clip (before the shorthand is expanded): its timeline reaches the
// last scripted frame, with segments ending on the `repeat` frames, a toggle's two states, or the
// steps that end on the `stop` frames; no data-level actions (the class runs the scripts).
json rawSymbol(const ClipRow& row, const json& look, std::vector<json>& extra) {
    auto [w, h] = defaultSize(row);
    w = look.value("width", w);
    h = look.value("height", h);
    json s = {{"name", row.className},
              {"class", row.className},
              {"kind", "clip"},
              {"frames", std::max(1, row.lastScriptedFrame())},
              {"actions", json::array()},
              {"children", json::array()},
              {"placeholder",
               {{"width", w},
                {"height", h},
                {"color", look.value("color", defaultColor(row.className))},
                {"area", true}}}};
    const std::vector<int> repeats = row.framesWith(ClipAction::Kind::Repeat);
    if (!repeats.empty()) {
        s["segments"] = repeats;
    } else if (row.baseKind == "TwoFrameButton") {
        s["states"] = true;
    } else {
        // Steps: from the frame after each stop to the next stop, the last one to the end.
        std::vector<int> stops;
        for (int f : row.framesWith(ClipAction::Kind::Stop))
            if (f > 1) stops.push_back(f);
        s["marker"] = true;
        int from = 2, k = 0;
        const int frames = s["frames"].get<int>();
        stops.push_back(frames);
        for (int to : stops) {
            if (to < from) continue;
            std::string sym = row.className + "__step" + std::to_string(++k);
            extra.push_back({{"name", sym},
                             {"kind", "text"},
                             {"text", "step " + std::to_string(k)},
                             {"size", 11},
                             {"width", w},
                             {"height", 16},
                             {"color", "#202020"},
                             {"align", "center"}});
            s["children"].push_back(
                {{"symbol", sym}, {"name", "step"}, {"from", from}, {"to", to}, {"y", h - 34}});
            from = to + 1;
        }
    }
    return s;
}

}  // namespace

CatalogueRows readCatalogue(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".clips") files.push_back(entry.path());
    if (ec) throw std::runtime_error("cannot read the catalogue folder " + dir.string());
    std::sort(files.begin(), files.end());
    CatalogueRows out;
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<ClipRow> rows;
        std::string error;
        if (!in || !tovina::ClipRows::parse(text.str(), f.filename().string(), rows, &error))
            throw std::runtime_error(error.empty() ? "cannot read " + f.string() : error);
        for (ClipRow& r : rows) {
            auto [it, fresh] = out.try_emplace(r.className, r);
            if (!fresh)
                throw std::runtime_error(r.where() + ": class \"" + r.className + "\" is already a row at " +
                                         it->second.where());
        }
    }
    return out;
}

void placeCatalogueClips(json& movie, const CatalogueRows& rows, const EditionConfig& cfg,
                         const json& edition) {
    json& symbols = movie["symbols"];
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < symbols.size(); ++i) index[symbols[i].value("name", std::string())] = i;

    // Symbols of other tables whose class has a row reach at least its last scripted frame.
    for (json& s : symbols) {
        auto row = rows.find(s.value("class", std::string()));
        if (row == rows.end() || s.value("kind", std::string("clip")) != "clip") continue;
        s["frames"] = std::max(s.value("frames", 1), row->second.lastScriptedFrame());
    }
    if (!movie.contains("clips")) return;

    // The symbol of each class placed (the first entry with a look gives it), then the placements.
    std::set<std::string> made;
    json raw = json::array();
    std::vector<json> extra;
    for (const json& c : movie["clips"]) {
        if (c.contains("symbol")) continue;  // a symbol of a table, placed as it is
        const std::string cls = c.value("class", std::string());
        auto row = rows.find(cls);
        if (row == rows.end()) throw std::runtime_error("clips: class \"" + cls + "\" has no catalogue row");
        if (index.count(cls) && !made.count(cls))
            throw std::runtime_error("clips: a symbol \"" + cls + "\" is defined by a table already");
        if (made.insert(cls).second) raw.push_back(rawSymbol(row->second, c, extra));
    }
    for (json& e : extra) raw.push_back(std::move(e));
    json expanded = expandMovieTable({{"file", movie["file"]}, {"symbols", raw}}, cfg, edition);
    for (json& s : expanded["symbols"]) {
        std::string name = s.value("name", std::string());
        if (index.count(name)) throw std::runtime_error("clips: symbol \"" + name + "\" is defined twice");
        index[name] = symbols.size();
        symbols.push_back(std::move(s));
    }
    for (const json& c : movie["clips"]) {
        if (!c.contains("into")) continue;  // the symbol only; a table places it
        const std::string into = c["into"].get<std::string>();
        auto parent = index.find(into);
        if (parent == index.end())
            throw std::runtime_error("clips: no symbol \"" + into + "\" to place into");
        std::string sym = c.value("symbol", c.value("class", std::string()));
        auto own = index.find(sym);
        if (own == index.end()) throw std::runtime_error("clips: no symbol \"" + sym + "\" to place");
        // By default the instance is named after the class.
        const std::string cls = symbols[own->second].value("class", sym);
        json child = {{"symbol", sym}, {"name", c.value("name", cls)}};
        for (const char* k : {"x", "y", "from", "to", "scaleX", "scaleY", "rotation"})
            if (c.contains(k)) child[k] = c[k];
        json& p = symbols[parent->second];
        if (!p.contains("children")) p["children"] = json::array();
        p["children"].push_back(std::move(child));
    }
    movie.erase("clips");
}

}  // namespace packgen
