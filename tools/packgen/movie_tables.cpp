// The shorthand of movie tables, expanded into plain symbols before a movie is written.
#include <algorithm>
#include <set>
#include <stdexcept>

#include "packgen/generators.h"

namespace packgen {
namespace {

using nlohmann::json;

const char* const kPrefixes[] = {"", "en_"};
const int kRates[] = {30, 60};

// Variant 0 has no suffix: ("en_", 60, 0) gives "en_fps60" and ("en_", 60, 2) gives "en_fps60_2".
std::string segmentName(const std::string& prefix, int rate, int variant) {
    std::string s = prefix + "fps" + std::to_string(rate);
    if (variant > 0) s += "_" + std::to_string(variant);
    return s;
}

// Returns a strictly rising list of numbers from 1 up, which segments relies on to build spans of
// at least one frame. An empty list passes here and is refused there.
std::vector<int> intList(const json& v, const std::string& what) {
    if (!v.is_array()) throw std::runtime_error(what + " must be a list of frame numbers");
    std::vector<int> out;
    for (const json& e : v) {
        if (!e.is_number_integer() || e.get<int>() < 1)
            throw std::runtime_error(what + " must be a list of frame numbers");
        if (!out.empty() && e.get<int>() <= out.back()) throw std::runtime_error(what + " must rise");
        out.push_back(e.get<int>());
    }
    return out;
}

// Collects the finished symbols of one movie: expand rewrites a copy of each table entry, the
// helpers hand the parts they make to add, and narrator adds a whole set. cfg and edition are held
// by reference and must outlive it.
struct Expander {
    const EditionConfig& cfg;
    const json& edition;
    json symbols = json::array();
    std::set<std::string> names;

    // The one way into symbols, so that made-up names such as "x__marker" are checked against the
    // table's own. A symbol without a name counts as "", so a second one throws.
    void add(json s) {
        std::string n = s.value("name", std::string());
        if (!names.insert(n).second) throw std::runtime_error("symbol \"" + n + "\" is defined twice");
        symbols.push_back(std::move(s));
    }

    // The default of 100 is the one Writer::symbol draws the box with; if they differed, marker,
    // labels and captions would sit off the box.
    static double boxWidth(const json& s) {
        return s.contains("placeholder") ? s["placeholder"].value("width", 100.0) : 100.0;
    }
    static double boxHeight(const json& s) {
        return s.contains("placeholder") ? s["placeholder"].value("height", 100.0) : 100.0;
    }

    // A dot that runs along the bottom of the box, once per span.
    void marker(json& s, const std::vector<std::pair<int, int>>& spans) {
        const std::string name = s["name"].get<std::string>();
        const double w = boxWidth(s), h = boxHeight(s);
        add({{"name", name + "__marker"},
             {"kind", "shape"},
             {"fills",
              {{{"color", "#FFFFFF"}, {"ellipses", {{-6, -6, 12, 12}}}},
               {{"color", "#202020"}, {"ellipses", {{-3, -3, 6, 6}}}}}}});
        json keys = json::array();
        // The child is placed at x 10, so a span from frame 1 needs no starting key, and a span of
        // one frame gets no end key. For spans 1-30 and 31-60 on a box 100 wide the keys are 30 at
        // x 90, 31 at x 10 and 60 at x 90.
        for (auto [from, to] : spans) {
            if (from != 1) keys.push_back({{"frame", from}, {"x", 10}});
            if (to > from) keys.push_back({{"frame", to}, {"x", w - 10}});
        }
        s["children"].push_back(
            {{"symbol", name + "__marker"}, {"name", "marker"}, {"x", 10}, {"y", h - 12}, {"keys", keys}});
    }

    // Takes the last frame of each segment and turns the list into labels, a running dot and a
    // caption per segment: [30, 60] becomes the spans 1-30 and 31-60. The symbol's own labels,
    // actions and children are kept.
    void segments(json& s) {
        const std::string name = s["name"].get<std::string>();
        std::vector<int> ends = intList(s["segments"], "\"segments\" of " + name);
        if (ends.empty()) throw std::runtime_error("\"segments\" of " + name + " is empty");
        int frames = std::max(ends.back(), s.value("frames", 1));
        s["frames"] = frames;
        if (!s.contains("labels")) s["labels"] = json::array();
        std::vector<std::pair<std::string, int>> labels = segmentLabels(ends);
        for (auto& [l, f] : labels) s["labels"].push_back({l, f});
        if (!s.contains("actions")) s["actions"] = {{1, "stop"}};
        if (!s.contains("children")) s["children"] = json::array();
        std::vector<std::pair<int, int>> spans;
        // Must give the same first frames as segmentLabels, since the captions below find their
        // labels by comparing the two.
        for (std::size_t k = 0; k < ends.size(); ++k)
            spans.emplace_back(k == 0 ? 1 : ends[k - 1] + 1, ends[k]);
        // Placed before the captions: Writer::symbol numbers depths in list order, so the dot lies
        // below them.
        marker(s, spans);
        // The labels of each segment, shown while it plays.
        const double w = boxWidth(s), h = boxHeight(s);
        for (std::size_t k = 0; k < spans.size(); ++k) {
            // With two segments both languages start on the same frame, so the first caption reads
            // "fps30 en_fps30"; with four segments each has one label.
            std::string text;
            for (auto& [l, f] : labels)
                if (f == spans[k].first) text += (text.empty() ? "" : " ") + l;
            std::string sym = name + "__seg" + std::to_string(k + 1);
            // One line of 11 to 8 pixels, or two, ending above the running dot.
            const FittedText fit = fitText(text, w - 4, 11, 8, 10).value_or(FittedText{text, 8, 1});
            // Text that fits at no size is still shown, as one line of 8 pixels. Two lines of 10
            // take 28. In a box 100 high a single line is placed at y 66 and ends at 82, where the
            // dot, centred at 88 with radius 6, begins.
            const double height = fit.lines == 1 ? 16 : 2 * (fit.size + 4);
            add({{"name", sym},
                 {"kind", "text"},
                 {"text", fit.text},
                 {"size", fit.size},
                 {"width", w},
                 {"height", height},
                 {"color", "#202020"},
                 {"align", "center"}});
            s["children"].push_back({{"symbol", sym},
                                     {"name", "segment"},
                                     {"from", spans[k].first},
                                     {"to", spans[k].second},
                                     {"y", h - 18 - height}});
        }
        s.erase("segments");
    }

    // A two-state clip: both frames stop, each with its look. "states": true darkens frame 2 and
    // marks it "state 2"; a list of two looks says what each frame means, each look with any of
    // `caption` (lines joined by "\n", at `size`, in `color`), `dark` (dimmed) and `ring` (a bright
    // frame: the chosen one).
    void states(json& s) {
        const std::string name = s["name"].get<std::string>();
        const double w = boxWidth(s), h = boxHeight(s);
        // A boolean here is true, since expand does not call this for false. The first look of the
        // pair it stands for is empty and adds nothing.
        const json looks = s["states"].is_boolean()
                               ? json::array({json::object(), {{"caption", "state 2"}, {"dark", true}}})
                               : s["states"];
        if (!looks.is_array() || looks.size() != 2)
            throw std::runtime_error("\"states\" of " + name + " is true or a list of two looks");
        s["frames"] = std::max(2, s.value("frames", 2));
        if (!s.contains("actions")) s["actions"] = {{1, "stop"}, {2, "stop"}};
        if (!s.contains("children")) s["children"] = json::array();
        for (int frame = 1; frame <= 2; ++frame) {
            const json& look = looks[std::size_t(frame - 1)];
            const std::string stem = name + "__state" + std::to_string(frame);
            // Adds one shape and places it on this frame alone. Dark, ring and caption are placed
            // in that order, and later children lie higher, so the ring and caption are not
            // dimmed.
            auto show = [&](const std::string& part, json shape) {
                add({{"name", stem + part}, {"kind", "shape"}, {"fills", {std::move(shape)}}});
                s["children"].push_back({{"symbol", stem + part},
                                         {"name", "state" + std::to_string(frame) + part},
                                         {"from", frame},
                                         {"to", frame}});
            };
            if (look.value("dark", false))
                show("dark", {{"color", "#000000"}, {"alpha", 0.3}, {"rects", {{0, 0, w, h}}}});
            if (look.value("ring", false))
                show("ring", {{"color", "#FFFFFF"}, {"rects", {{0, 0, w, h}, {4, 4, w - 8, h - 8}}}});
            const std::string caption = look.value("caption", std::string());
            // Comes after the two shapes so that a look without words can still be dark or ringed.
            if (caption.empty()) continue;
            const double size = look.value("size", 12.0);
            // The caption is not fitted, its lines are just counted: "a\nb" at size 12 makes 2
            // lines, 36 high, which in a box 100 high starts at y 60.
            const double lines = 1 + static_cast<double>(std::count(caption.begin(), caption.end(), '\n'));
            const double height = lines * (size + 6);
            add({{"name", stem + "text"},
                 {"kind", "text"},
                 {"text", caption},
                 {"size", size},
                 {"width", w},
                 {"height", height},
                 {"color", look.value("color", std::string("#FFFFFF"))},
                 {"align", "center"}});
            s["children"].push_back({{"symbol", stem + "text"},
                                     {"name", "state" + std::to_string(frame) + "text"},
                                     {"from", frame},
                                     {"to", frame},
                                     {"y", h - 4 - height}});
        }
        s.erase("states");
    }

    // The narrator clip: one frame per narration of the screens and cutscenes (and "demo", which
    // screen 7 of the short edition reads), Polish "s" + name, English "s" + name + "_en"; child 0 of
    // each frame is its LectorText, above it the bubble "dymek_mc".
    void narrator() {
        // Each narration with the text it stands in for: a screen's or a cutscene's (the first
        // record that names it), or one of its own.
        struct Narration {
            std::string name, kind;
            int record = 0;
        };
        std::vector<Narration> narrations;
        // Keeps the order of first mention, which becomes the frame order, and drops empty names
        // and repeats. A repeat would make two symbols of one name, which add refuses.
        auto note = [&](const std::string& n, const std::string& kind, int record) {
            if (n.empty()) return;
            for (const Narration& known : narrations)
                if (known.name == n) return;
            narrations.push_back({n, kind, record});
        };
        for (const ScreenRecord& r : cfg.screens) {
            note(r.lectorName, "screen", r.id);
            note(r.cutscene.lectorName, "cutscene", r.id);
        }
        note("demo", "", 0);
        const json& texts = edition.contains("narration") ? edition["narration"] : json::object();
        auto textOf = [&](const Narration& n, const std::string& lang) {
            // A text under the narration's own name beats the one for its kind. Each language is
            // looked up by itself, so the texts of one narration can come from different places.
            const json& own = texts.contains("names") ? texts["names"] : json::object();
            std::string text;
            if (own.contains(n.name) && own[n.name].contains(lang))
                text = own[n.name][lang].get<std::string>();
            else if (texts.contains(n.kind) && texts[n.kind].contains(lang))
                text = texts[n.kind][lang].get<std::string>();
            else
                throw std::runtime_error("edition.json gives no " + lang + " text for the narration \"" +
                                         n.name + "\"");
            // "{next}" is the record's id plus 1, not the next record in the list: id 7 turns
            // "{n}, {next}" into "7, 8". The loops end because the digits put in never contain a
            // key.
            for (auto [key, value] : {std::pair<std::string, int>{"{n}", n.record}, {"{next}", n.record + 1}})
                for (std::size_t at; (at = text.find(key)) != std::string::npos;)
                    text.replace(at, key.size(), std::to_string(value));
            return text;
        };
        // Built first but added last, since the number of frames is known only after the loop.
        json clip = {{"name", "LectorClip"},    {"class", "LectorClip"},    {"kind", "clip"},
                     {"labels", json::array()}, {"actions", {{1, "stop"}}}, {"children", json::array()}};
        int frame = 0;
        for (const Narration& n : narrations) {
            // Frames run through the languages of one narration before the next one: with two
            // languages the third narration has frames 5 and 6.
            for (const std::string& lang : editionLanguages()) {
                ++frame;
                std::string label = "s" + n.name + (lang == "pl" ? "" : "_" + lang);
                clip["labels"].push_back({label, frame});
                std::string sym = "LectorText_" + label;
                add({{"name", sym + "__text"},
                     {"kind", "text"},
                     {"text", textOf(n, lang)},
                     {"size", 18},
                     {"width", 680},
                     {"height", 60},
                     {"color", "#202020"},
                     {"align", "left"}});
                add({{"name", sym},
                     {"class", "LectorText"},
                     {"kind", "clip"},
                     {"children",
                      {{{"symbol", "LectorText__plate"}, {"name", "plate"}},
                       {{"symbol", sym + "__text"}, {"name", "text"}, {"x", 12}, {"y", 10}}}}});
                // The clips may share depth 1 because no two are on the same frame; the bubble's
                // fixed depth 2 then stays above each.
                clip["children"].push_back({{"symbol", sym},
                                            {"name", "text"},
                                            {"from", frame},
                                            {"to", frame},
                                            {"depth", 1},
                                            {"x", 150},
                                            {"y", 676}});
            }
        }
        if (frame == 0) throw std::runtime_error("the configuration names no narration");
        clip["frames"] = frame;
        clip["children"].push_back(
            {{"symbol", "LectorBubble"}, {"name", "dymek_mc"}, {"depth", 2}, {"x", 118}, {"y", 700}});
        // Shared by the LectorText clips and so added once, after the loop; within it the second
        // pass would throw. The text starts at x 12 and is 680 wide, which leaves 12 of the 704
        // free on the right.
        add({{"name", "LectorText__plate"},
             {"kind", "shape"},
             {"fills",
              {{{"color", "#FFFBE8"}, {"alpha", 0.9}, {"rects", {{0, 0, 704, 76}}}},
               {{"color", "#8A7A50"}, {"rects", {{0, 0, 704, 76}, {2, 2, 700, 72}}}}}}});
        add({{"name", "LectorBubble__shape"},
             {"kind", "shape"},
             {"fills",
              {{{"color", "#FFFFFF"}, {"ellipses", {{-20, -16, 40, 32}}}},
               {{"color", "#FFFFFF"}, {"polygons", {{{-6, 12}, {4, 14}, {-12, 26}}}}},
               {{"color", "#404040"}, {"ellipses", {{-12, -3, 6, 6}, {-3, -3, 6, 6}, {6, -3, 6, 6}}}}}}});
        // At rest on frame 1; it pulses while it plays.
        add({{"name", "LectorBubble"},
             {"kind", "clip"},
             {"frames", 16},
             {"children",
              {{{"symbol", "LectorBubble__shape"},
                {"name", "bubble"},
                {"keys",
                 {{{"frame", 8}, {"scaleX", 1.25}, {"scaleY", 1.25}},
                  {{"frame", 16}, {"scaleX", 1}, {"scaleY", 1}}}}}}}});
        add(clip);
    }

    // Order matters: segments sets "frames" before a marker reads it, and the symbol goes in after
    // its parts. A table with "segments" has its dot already, so a true "marker" beside it throws
    // for a name defined twice.
    void expand(const json& s) {
        json out = s;
        if (out.contains("segments")) segments(out);
        if (out.contains("states") && out["states"] != false) states(out);
        if (out.contains("marker")) {
            bool on = out["marker"].get<bool>();
            out.erase("marker");
            if (on) {
                if (!out.contains("children")) out["children"] = json::array();
                marker(out, {{1, out.value("frames", 1)}});
            }
        }
        add(out);
    }
};

}  // namespace

std::vector<std::pair<std::string, int>> segmentLabels(const std::vector<int>& ends) {
    // Segments lie one after another: the first starts on frame 1, each next one after the end of
    // the one before. With 4k segments: k variants in each block of (language, frame rate), in the
    // order Polish 30, Polish 60, English 30, English 60. With 2k: k variants per frame rate, the
    // English labels on the same frames. Otherwise every segment is a variant of one block.
    std::vector<int> starts;
    for (std::size_t k = 0; k < ends.size(); ++k) starts.push_back(k == 0 ? 1 : ends[k - 1] + 1);
    const int n = static_cast<int>(ends.size());
    std::vector<std::pair<std::string, int>> out;
    // Tested before the even case, which would also accept it. With 8 segments v is 2: starts 0
    // and 1 are "fps30" and "fps30_1", 2 and 3 the same pair for 60, and "en_fps30" begins at 4.
    if (n > 0 && n % 4 == 0) {
        const int v = n / 4;
        int k = 0;
        for (const char* p : kPrefixes)
            for (int rate : kRates)
                for (int j = 0; j < v; ++j) out.emplace_back(segmentName(p, rate, j), starts[k++]);
        return out;
    }
    // With 6 segments v is 3: starts 0 to 2 belong to 30 and 3 to 5 to 60, each carrying a Polish
    // and an English label.
    if (n > 0 && n % 2 == 0) {
        const int v = n / 2;
        for (int r = 0; r < 2; ++r)
            for (int j = 0; j < v; ++j)
                for (const char* p : kPrefixes)
                    out.emplace_back(segmentName(p, kRates[r], j), starts[r * v + j]);
        return out;
    }
    // Reached by odd counts, and by an empty list, which gives no labels. Each start carries four
    // labels; with 3 segments the second has "fps30_1", "en_fps30_1", "fps60_1" and "en_fps60_1".
    for (int j = 0; j < n; ++j)
        for (int rate : kRates)
            for (const char* p : kPrefixes) out.emplace_back(segmentName(p, rate, j), starts[j]);
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.second < b.second; });
    return out;
}

// Returns a copy of the table with "symbols" replaced and "include" gone; other keys, such as
// "root" and "sounds", pass through unchanged. The table's own symbols come before those of the
// included sets.
json expandMovieTable(const json& table, const EditionConfig& cfg, const json& edition) {
    Expander e{cfg, edition, json::array(), {}};
    if (table.contains("symbols"))
        for (const json& s : table["symbols"]) e.expand(s);
    if (table.contains("include"))
        for (const json& set : table["include"]) {
            if (set == "narrator")
                e.narrator();
            else
                throw std::runtime_error("unknown symbol set " + set.dump());
        }
    json out = table;
    out.erase("include");
    out["symbols"] = e.symbols;
    return out;
}

}  // namespace packgen
