// The parts of the pack that follow from the configuration: sound files, cutscene pictures, hand
// clips, extra screen assets, and the insects of the cutscenes with their motion documents.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "packgen/generators.h"
#include "runtime/movie/asset_path.h"
#include "runtime/movie/movie_format.h"
#include "runtime/tween/motion.h"

namespace packgen {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Colours used when the configuration gives none. paletteColor takes the length from the array,
// but externalAssets and insects wrap their index with a literal 11, so a change in the number of
// entries has to be made in those two places as well.
const char* const kPalette[] = {"#E07A5F", "#81B29A", "#F2CC8F", "#3D85C6", "#B084CC", "#6AA84F",
                                "#E69138", "#C27BA0", "#76A5AF", "#D5A6BD", "#93C47D"};

// A non-empty array from the configuration replaces the built-in palette; null, an empty array or
// another type falls back to it. Either way the index wraps, so it may exceed the list: with three
// configured colours, index 7 gives entry 7 % 3 = 1.
std::string paletteColor(const json& list, std::size_t i) {
    if (list.is_array() && !list.empty()) return list[i % list.size()].get<std::string>();
    return kPalette[i % (sizeof kPalette / sizeof *kPalette)];
}

// Turns a path relative to the pack into one that a writer can open. A bad path throws before it
// is claimed or a folder is made for it. The parent folders must exist on return, since opening a
// file for writing does not create them.
fs::path file(const EditionOutput& out, const std::string& rel) {
    std::string err;
    if (!rt::checkAssetPath(rel, &err)) throw std::runtime_error(err);
    out.claim(rel);
    fs::path p = out.root / rel;
    fs::create_directories(p.parent_path());
    return p;
}

// Movies are verified against their relative path after writing, so the write has to be finished
// first. Pictures and tones go through file() alone.
void movie(const EditionOutput& out, const std::string& rel, const json& table) {
    fs::path p = file(out, rel);
    writeMovie(table, p.string());
    out.verify(p, rel);
}

// The extension without its dot, in the case it was written: "a/b.png" gives "png". The empty case
// is handled apart because substr(1) on an empty string throws.
std::string extension(const std::string& rel) {
    std::string e = fs::path(rel).extension().string();
    return e.empty() ? e : e.substr(1);
}

// The extension decides the format, and the comparison is case-sensitive, so "PNG" is refused. It
// is checked before file() is called, so a refused name is neither claimed nor given a folder.
void image(const EditionOutput& out, const std::string& rel, int w, int h, const std::string& color,
           const std::vector<std::string>& lines) {
    std::string ext = extension(rel);
    if (ext != "png" && ext != "jpg") throw std::runtime_error(rel + ": pictures are .png or .jpg");
    writeImage(file(out, rel).string(), w, h, parseColor(color), ext == "jpg", lines);
}

// A box with a title: the content of a movie of its own.
json boxSymbols(const std::string& name, double w, double h, const std::string& color,
                const std::string& title) {
    // 14 pixels, or smaller and on two lines in a narrow box.
    const FittedText fit = fitText(title, w - 6, 14, 9, 12).value_or(FittedText{title, 9, 1});
    // Measured from the fitted text, so a title broken over two lines is still centred in the box
    // by (h - labelH) / 2. When nothing fits, the whole title at size 9 on one line is measured
    // instead.
    const double labelH = titleHeight(fit);
    // The order counts: externalAssets animates the result through symbols[0] and its children[0],
    // so the clip must stay first and the label must stay its first child.
    return json::array(
        {{{"name", name},
          {"kind", "clip"},
          {"placeholder", {{"width", w}, {"height", h}, {"color", color}, {"title", false}}},
          {"children", {{{"symbol", name + "__label"}, {"name", "label"}, {"y", (h - labelH) / 2}}}}},
         {{"name", name + "__label"},
          {"kind", "text"},
          {"text", fit.text},
          {"size", fit.size},
          {"width", w},
          {"height", labelH},
          {"color", "#000000"},
          {"align", "center"}}});
}

// The length of a tone comes from the most specific setting: the "group/name" entry, then the
// group's, then "ms", then 600. With "ms" 500 and a group at 800, a sound of that group lasts 800
// unless its own name is listed.
void sounds(const EditionConfig& cfg, const json& edition, const EditionOutput& out) {
    const json& s = edition.contains("sounds") ? edition["sounds"] : json::object();
    const int def = s.value("ms", 600);
    for (const SoundFile& f : cfg.soundFiles) {
        int ms = def;
        // The contains() checks are needed: operator[] on a const json must not be given a missing
        // key.
        if (s.contains("groups") && s["groups"].contains(f.group)) ms = s["groups"][f.group].get<int>();
        std::string key = f.group + "/" + f.name;
        if (s.contains("names") && s["names"].contains(key)) ms = s["names"][key].get<int>();
        writeTone(file(out, f.path).string(), f.path, ms);
    }
}

void cutscenePictures(const EditionConfig& cfg, const json& edition, const EditionOutput& out) {
    const json& c = edition.contains("cutscenes") ? edition["cutscenes"] : json::object();
    const int w = c.value("width", 1000), h = c.value("height", 600);
    for (const ScreenRecord& r : cfg.screens) {
        std::string pair = std::to_string(r.id) + " → " + std::to_string(r.id + 1);
        for (auto& [lang, url] : r.cutscene.images) {
            if (url.empty()) continue;
            std::vector<std::string> lines;
            if (lang == "pl")
                lines = {"Przerywnik " + pair, "obrazek po polsku"};
            else if (lang == "en")
                lines = {"Cutscene " + pair, "picture in English"};
            else  // a record of the full story: this edition shows one only back from the bonus screen
                lines = {"Przerywnik", "Cutscene"};
            // The colour follows the record's id, not the language, so all pictures of one screen
            // share it. Without configured colours, id 14 takes palette entry 14 % 11 = 3.
            image(out, url, w, h, paletteColor(c.value("colors", json()), static_cast<std::size_t>(r.id)),
                  lines);
        }
    }
}

// Frame 1: the open hands; frame 2: the hands gripping. Drawn to come in from the left: the arms
// reach in from the clip's left, the hands at x 0 to 110 grip the left edge of the picture.
void hands(const EditionConfig& cfg, const json& edition, const EditionOutput& out) {
    const json& colors = edition.contains("hands") ? edition["hands"].value("colors", json()) : json();
    // The id is the position in cfg.hands. Empty entries are skipped but still counted, so the
    // symbol names and colours of later hands don't shift.
    for (std::size_t id = 0; id < cfg.hands.size(); ++id) {
        if (cfg.hands[id].empty()) continue;
        std::string rel = "assets/cutscenes/" + cfg.hands[id];
        std::string n = "Hands_" + std::to_string(id);
        std::string skin = paletteColor(colors, id);
        // Rectangles are x, y, width, height. The sleeves end at x 0, where the hands begin, and
        // the skin covers their last 40 pixels. It is 46 high against 56, which leaves 5 pixels of
        // sleeve above and below.
        json arms = {{"name", n + "__arms"},
                     {"kind", "shape"},
                     {"fills",
                      {{{"color", "#5B6F8A"}, {"rects", {{-900, 205, 900, 56}, {-900, 485, 900, 56}}}},
                       {{"color", skin}, {"rects", {{-40, 210, 40, 46}, {-40, 490, 40, 46}}}}}}};
        // Each hand is a palm with four fingers, 10 high and 18 apart. The lower hand repeats the
        // upper one 280 pixels further down, as in the arms and the grip, so a change to one
        // offset has to be made in all three.
        json open = {{"name", n + "__open"},
                     {"kind", "shape"},
                     {"fills",
                      {{{"color", skin},
                        {"rects",
                         {{0, 200, 50, 66},
                          {50, 196, 60, 10},
                          {50, 214, 66, 10},
                          {50, 232, 66, 10},
                          {50, 250, 60, 10},
                          {0, 480, 50, 66},
                          {50, 476, 60, 10},
                          {50, 494, 66, 10},
                          {50, 512, 66, 10},
                          {50, 530, 60, 10}}}}}}};
        // Starts at the same x 0 and y 196 as the open hands, so the hands stay in place on the
        // arms when the frame changes. The thin strips mark the closed fingers.
        json grip = {
            {"name", n + "__grip"},
            {"kind", "shape"},
            {"fills",
             {{{"color", skin}, {"ellipses", {{0, 196, 84, 74}, {0, 476, 84, 74}}}},
              {{"color", "#8A5A40"},
               {"rects", {{54, 204, 4, 58}, {66, 204, 4, 58}, {54, 484, 4, 58}, {66, 484, 4, 58}}}}}}};
        // At the x of -300 used below, a label 200 wide ends at -100, still on the sleeve and
        // clear of the skin that begins at -40.
        auto label = [&](const std::string& suffix, const std::string& text) {
            return json{{"name", n + suffix}, {"kind", "text"}, {"text", text},       {"size", 14},
                        {"width", 200},       {"height", 20},   {"color", "#FFFFFF"}, {"align", "left"}};
        };
        // Both frames stop, so the clip holds whichever one it is sent to. The arms have no range
        // and belong to both frames, while the open and gripping parts have one each. The two
        // labels can share the instance name "title" because their frames don't overlap. The
        // action pairs begin with a number, which keeps json from reading them as an object.
        json table = {{"file", rel},
                      {"root", n},
                      {"symbols",
                       {{{"name", n},
                         {"kind", "clip"},
                         {"frames", 2},
                         {"actions", {{1, "stop"}, {2, "stop"}}},
                         {"children",
                          {{{"symbol", n + "__arms"}, {"name", "arms"}},
                           {{"symbol", n + "__open"}, {"name", "open"}, {"from", 1}, {"to", 1}, {"depth", 2}},
                           {{"symbol", n + "__grip"}, {"name", "grip"}, {"from", 2}, {"to", 2}, {"depth", 2}},
                           {{"symbol", n + "__t1"},
                            {"name", "title"},
                            {"from", 1},
                            {"to", 1},
                            {"depth", 3},
                            {"x", -300},
                            {"y", 222}},
                           {{"symbol", n + "__t2"},
                            {"name", "title"},
                            {"from", 2},
                            {"to", 2},
                            {"depth", 3},
                            {"x", -300},
                            {"y", 222}}}}},
                        arms,
                        open,
                        grip,
                        label("__t1", "hands " + std::to_string(id) + ": open"),
                        label("__t2", "hands " + std::to_string(id) + ": grip")}}};
        movie(out, rel, table);
    }
}

// Settings are looked up by the url and name joined as they are, with no separator added, while
// the file is written to l.path().
void externalAssets(const EditionConfig& cfg, const json& edition, const EditionOutput& out) {
    const json& ext = edition.contains("external") ? edition["external"] : json::object();
    std::size_t i = 0;
    for (const ScreenRecord& r : cfg.screens)
        for (const LoadRecord& l : r.loads) {
            const json& d = ext.contains(l.url + l.name) ? ext[l.url + l.name] : json::object();
            const int w = d.value("width", 200), h = d.value("height", 120);
            // The default is evaluated even when the asset has its own colour, so i advances for
            // every load. Giving one asset a colour therefore leaves the others as they were,
            // while inserting a load shifts the defaults after it.
            const std::string color = d.value("color", std::string(kPalette[i++ % 11]));
            const std::string title = d.value("title", "extra asset " + l.url + l.name);
            if (l.type == rt::kMovieExtension) {
                // The screen's id keeps the root symbols apart when two screens load assets of the
                // same name.
                std::string root = "External_" + std::to_string(r.id) + "_" + l.name;
                json symbols = boxSymbols(root, w, h, color, title);
                // A slow sway, so that a moving asset can be told from a still one.
                symbols[0]["frames"] = 60;
                // Only the label moves, 12 pixels out by frame 30 and back at frame 60; the box
                // stays still. The last key is the clip's last frame, so it ends where it started.
                symbols[0]["children"][0]["keys"] = {{{"frame", 30}, {"x", 12}}, {{"frame", 60}, {"x", 0}}};
                movie(out, l.path(), {{"file", l.path()}, {"root", root}, {"symbols", symbols}});
            } else {
                image(out, l.path(), w, h, color, {title});
            }
        }
}

// The insects, each a movie and a motion document per running frame rate.
void insects(const json& edition, const EditionOutput& out) {
    if (!edition.contains("insects")) return;
    const json& list = edition["insects"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& in = list[i];
        const std::string name = in.at("name").get<std::string>();
        const std::string color = in.value("color", std::string(kPalette[i % 11]));
        for (int rate : {30, 60}) {
            // The id serves as file stem, root symbol and the symbolName in the motion document,
            // which ties the two files together.
            const std::string id = "insekt_" + name + "_" + std::to_string(rate);
            // The clip: frame 1 the insect moving, frame 2 held (a red ring around it).
            json table = {
                {"file", "assets/motion/" + id + "." + rt::kMovieExtension},
                {"root", id},
                {"symbols",
                 {{{"name", id},
                   {"kind", "clip"},
                   {"frames", 2},
                   {"actions", {{1, "stop"}, {2, "stop"}}},
                   {"children",
                    {{{"symbol", id + "__held"}, {"name", "held"}, {"from", 2}, {"to", 2}},
                     {{"symbol", id + "__body"}, {"name", "body"}, {"depth", 2}},
                     {{"symbol", id + "__label"}, {"name", "label"}, {"depth", 3}, {"x", -50}, {"y", 18}}}}},
                  {{"name", id + "__body"},
                   {"kind", "shape"},
                   {"fills",
                    {{{"color", "#FFFFFF"},
                      {"alpha", 0.7},
                      {"ellipses", {{-18, -26, 22, 20}, {-18, 6, 22, 20}}}},
                     {{"color", color}, {"ellipses", {{-26, -10, 44, 20}}}},
                     {{"color", "#303030"}, {"ellipses", {{14, -7, 14, 14}}}}}}},
                  {{"name", id + "__held"},
                   {"kind", "shape"},
                   {"fills",
                    {{{"color", "#D03030"}, {"ellipses", {{-38, -32, 76, 64}, {-32, -26, 64, 52}}}}}}},
                  {{"name", id + "__label"},
                   {"kind", "text"},
                   {"text", name},
                   {"size", 11},
                   {"width", 100},
                   {"height", 16},
                   {"color", "#FFFFFF"},
                   {"align", "center"}}}}};
            movie(out, table["file"].get<std::string>(), table);

            // The document: motions across the curtain's window (curtain coordinates), the first of
            // the listed length, the next ones back and across again.
            const json& durations = in.at("durations");
            // Both "30" and "60" must be present in durations; at() throws on a missing one.
            const int first = durations.at(std::to_string(rate)).get<int>();
            // Seven paths, taken in turn.
            const double path = static_cast<double>(i % 7);
            // Runs from 470 on path 0 down to 470 - 210 = 260 on path 6; the eighth insect starts
            // again at 470.
            const double y0 = 470 - 35.0 * path;
            struct Leg {
                double x, y, dx, dy;
                int duration;
            };
            // Lengths use integer division: a first leg of 45 frames gives 33 and 22. Each leg has
            // its own start and does not continue exactly from the last: on path 0 the first ends
            // at 950, 290 and the second starts at 960, 230.
            const std::vector<Leg> legs = {{190, y0, 760, -180, first},
                                           {960, 230 + 20.0 * path, -700, 260, first * 3 / 4},
                                           {300, 160, 520, 330, first / 2}};
            std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<motion>\n";
            for (const Leg& leg : legs) {
                // The head is drawn on the positive x side, so this angle points the insect along
                // its leg: about -13.3 degrees for the first one.
                const double rot = std::atan2(leg.dy, leg.dx) * 180 / M_PI;
                const double a = std::cos(rot * M_PI / 180), b = std::sin(rot * M_PI / 180);
                char buf[1024];
                // The rectangle repeats the bounds of the held ring, -38, -32, 76 by 64, and has
                // to change with it. snprintf cuts what exceeds buf, so a longer template needs a
                // larger buffer.
                std::snprintf(
                    buf, sizeof buf,
                    "  <Motion xmlns=\"%s\" xmlns:geom=\"%s\" xmlns:filters=\"%s:filters\" duration=\"%d\" "
                    "v=\"1.3\">\n"
                    "    <source>\n"
                    "      <Source frameRate=\"30\" x=\"%.0f\" y=\"%.0f\" scaleX=\"1\" scaleY=\"1\" "
                    "rotation=\"%.3f\" elementType=\"movie clip\" symbolName=\"%s\">\n"
                    "        <dimensions><geom:Rectangle left=\"-38\" top=\"-32\" width=\"76\" "
                    "height=\"64\"/></dimensions>\n"
                    "        <transformationPoint><geom:Point x=\"0.5\" y=\"0.5\"/></transformationPoint>\n"
                    "        <matrix a=\"%.5f\" b=\"%.5f\" c=\"%.5f\" d=\"%.5f\" tx=\"%.0f\" ty=\"%.0f\"/>\n"
                    "      </Source>\n"
                    "    </source>\n"
                    "    <Keyframe index=\"0\"/>\n",
                    rt::MOTION_NS, rt::GEOM_NS, rt::MOTION_NS, leg.duration, leg.x, leg.y, rot, id.c_str(), a,
                    b, -b, a, leg.x, leg.y);
                xml += buf;
                // Three waypoints with a wobble, then the end of the leg.
                for (int k = 1; k <= 4; ++k) {
                    // Frames count from 0, so the end is duration - 1: a leg of 80 frames gets 20,
                    // 40, 60 and 79.
                    const int index = k == 4 ? leg.duration - 1 : leg.duration * k / 4;
                    // Index 0 is already written above. A very short leg can round down to it:
                    // with 3 frames, 3 * 1 / 4 is 0.
                    if (index <= 0) continue;
                    const double wobble = k == 4 ? 0 : (k % 2 ? 40 : -40);
                    // Positions are offsets from the leg's start, not curtain coordinates. Halfway
                    // along the first leg they are x 380 and y -90 - 40 = -130.
                    std::snprintf(buf, sizeof buf,
                                  "    <Keyframe index=\"%d\" x=\"%.1f\" y=\"%.1f\" rotation=\"%.1f\"/>\n",
                                  index, leg.dx * k / 4, leg.dy * k / 4 + wobble,
                                  k == 4 ? 0.0 : (k % 2 ? 12.0 : -12.0));
                    xml += buf;
                }
                xml += "  </Motion>\n";
            }
            xml += "</motion>\n";
            // Parsed with the runtime's own reader before the file is claimed or opened, so a
            // document it rejects is not written.
            rt::MotionParseResult check = rt::parseMotionDocument(xml);
            if (!check) throw std::runtime_error(id + ".xml does not parse: " + check.error);
            std::ofstream f(file(out, "assets/motion/" + id + ".xml"), std::ios::binary);
            f << xml;
            if (!f) throw std::runtime_error("cannot write " + id + ".xml");
        }
    }
}

}  // namespace

// No step reads what another wrote. Any failure is thrown and ends the run, leaving the files
// written so far in place.
void writeEdition(const EditionConfig& cfg, const json& edition, const EditionOutput& out) {
    sounds(cfg, edition, out);
    cutscenePictures(cfg, edition, out);
    hands(cfg, edition, out);
    externalAssets(cfg, edition, out);
    insects(edition, out);
}

}  // namespace packgen
