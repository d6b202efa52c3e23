// Writes the catalogue's end-to-end scenario from the rows and the generated pack: the title
// screen's catalogue buttons, then each story screen's (chosen in the index), each tapped once by
// instance name after an echo marker, with the time its first tap plays; and, per marker, the sound
// requests that tap must make (group/name, in order): its tap sound, then the cues of the segment
// or step it plays (Polish, 30 frames per second, the first file variant).
//
//   catalogue_scenario SCRIPT EXPECTATIONS [XOFFSET]
//
// XOFFSET moves the taps on the index (design pixels) to where a wider screen shows them.
// Screen 3's clips are tapped by night, then, after its day button, by day. On screen 2 a bubble
// rising over a clip takes its tap.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/scenes/ClipRows.h"
#include "game/scenes/EmbeddedClipTables.h"
#include "runtime/movie/movie_format.h"

namespace {

using tovina::ClipAction;
using tovina::ClipRow;
using K = ClipAction::Kind;

const std::vector<std::pair<int, std::string>> kScreens = {
    {0, "GameScreen_00_i2"}, {1, "GameScreen_01_i2"},   {2, "GameScreen_02_i2"},
    {3, "GameScreen_03_i2"}, {4, "GameScreen_04_i2"},   {5, "GameScreen_05_i2"},
    {6, "GameScreen_06_i2"}, {7, "GameScreen_07_i2_d"}, {20, "GameScreen_20_i2_demo"}};
const std::set<std::string> kButtons = {"PlayStopButton", "TwoFrameButton", "MultiFrameButton",
                                        "ClickAndHold"};
constexpr double kFrameMs = 1000.0 / 30;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Taps of one clip: the waits after each tap, and the requests they make (or, for a toggle whose
// state the screen draws at random, the requests of either state).
struct Plan {
    std::vector<int> waitsMs;
    std::vector<std::string> requests;
    std::vector<std::string> otherwise;
};

std::vector<std::string> cues(const ClipRow& row, int from, int to) {
    std::vector<std::string> out;
    for (const auto& s : row.scripts)
        if (s.frame > from && s.frame <= to)
            for (const ClipAction& a : s.actions)
                if (a.kind == K::Sound) out.push_back("default/" + a.name);
    return out;
}

Plan plan(const ClipRow& row, bool randomState) {
    Plan p;
    const std::vector<std::string> list = row.tapSounds ? row.tapSounds->names : std::vector<std::string>();
    const std::string group = row.tapSounds ? row.tapSounds->group : "default";
    auto waitFrames = [](int frames) { return int(frames * kFrameMs) + 400; };
    if (row.baseKind == "TwoFrameButton") {
        // The first tap switches to state 2: the second entry (from state 2, to state 1: the first).
        if (list.size() > 1 && !list[1].empty()) p.requests.push_back(group + "/" + list[1]);
        if (randomState && !list.empty() && !list[0].empty()) p.otherwise.push_back(group + "/" + list[0]);
        p.waitsMs.push_back(400);
    } else if (row.baseKind == "MultiFrameButton") {
        // Steps run from the frame after a stop to the next stop; without a list a silent step
        // is followed by a tap for the next one.
        std::vector<int> stops = row.framesWith(K::Stop);
        if (stops.empty() || stops.front() != 1) stops.insert(stops.begin(), 1);
        stops.push_back(row.lastScriptedFrame());
        for (std::size_t k = 0; k + 1 < stops.size() && p.requests.empty(); ++k) {
            if (!list.empty() && !list[k % list.size()].empty())
                p.requests.push_back(group + "/" + list[k % list.size()]);
            for (const std::string& c : cues(row, stops[k], stops[k + 1])) p.requests.push_back(c);
            p.waitsMs.push_back(waitFrames(stops[k + 1] - stops[k]));
        }
    } else {
        // A play-stop clip or a hold: the first tap sound, then the cues of the resting segment.
        if (!list.empty() && !list[0].empty()) p.requests.push_back(group + "/" + list[0]);
        const std::vector<int> ends = row.framesWith(K::Repeat);
        const int end = row.baseKind == "ClickAndHold" || ends.empty() ? 1 : ends.front();
        const std::vector<std::string> c = cues(row, 1, end);
        p.requests.insert(p.requests.end(), c.begin(), c.end());
        p.waitsMs.push_back(c.empty() ? 400 : waitFrames(end));
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: catalogue_scenario SCRIPT EXPECTATIONS [XOFFSET]\n";
        return 1;
    }
    const int offset = argc == 4 ? std::atoi(argv[3]) : 0;
    std::map<std::string, ClipRow> rows;
    for (const auto& f : tovina::EmbeddedClipTables::files()) {
        std::vector<ClipRow> parsed;
        std::string error;
        if (!tovina::ClipRows::parse(f.text, std::string(f.name), parsed, &error)) {
            std::cerr << error << "\n";
            return 1;
        }
        for (ClipRow& r : parsed) rows[r.className] = r;
    }
    const std::string moviePath = std::string(TOVINA_PACK_DIR) + "/assets/all_demo.tvm";
    std::string error;
    auto movie = rt::parseMovie(readFile(moviePath), moviePath, &error);
    if (!movie) {
        std::cerr << error << "\n";
        return 1;
    }
    std::map<std::string, const rt::SymbolData*> symbols;
    for (const rt::SymbolData& s : movie->symbols) symbols[s.name] = &s;

    // The index's tap grid (the thumbnails in reading order, the bonus box).
    const nlohmann::json pack =
        nlohmann::json::parse(readFile(std::string(TOVINA_SOURCE_DIR) + "/assets/pack/pack.json"));
    const nlohmann::json& grid = pack.at("grids").at(0);
    const auto cols = grid.at("columns").get<std::vector<int>>();
    const auto rowsY = grid.at("rows").get<std::vector<int>>();
    const auto bonus = grid.at("boxes").at(0).at("rect").get<std::vector<int>>();
    auto thumb = [&](int screen) {
        if (screen == 20)
            return std::to_string(offset + bonus[0] + bonus[2] / 2) + " " +
                   std::to_string(bonus[1] + bonus[3] / 2);
        const int c = screen % int(cols.size() - 1), r = screen / int(cols.size() - 1);
        return std::to_string(offset + (cols[c] + cols[c + 1]) / 2) + " " +
               std::to_string((rowsY[r] + rowsY[r + 1]) / 2);
    };

    // The catalogue buttons under `root` on the frames the screen shows: frame 1 of every symbol,
    // and of screen 3's layers (the root's children "bg" and "warstwa_0N", which its day and night
    // buttons turn) frame `phase`: 1 by night, 2 by day. The house front of screen 1 gives its doors
    // random states.
    struct Found {
        std::string name;
        const ClipRow* row;
        bool randomState;
    };
    const std::set<std::string> kTurnedLayers = {"bg", "warstwa_01", "warstwa_02", "warstwa_03"};
    auto buttonsOn = [&](const std::string& root, int phase) {
        std::vector<Found> found;
        std::vector<std::pair<std::string, int>> stack{{root, 1}};
        while (!stack.empty()) {
            const auto [owner, frame] = stack.back();
            stack.pop_back();
            auto it = symbols.find(owner);
            if (it == symbols.end() || !it->second->timeline) continue;
            for (const rt::Placement& p : it->second->timeline->placements) {
                if (p.firstFrame > frame || p.lastFrame < frame) continue;
                auto child = symbols.find(p.symbol);
                const std::string cls = child == symbols.end() ? "" : child->second->className;
                auto row = rows.find(cls);
                if (row != rows.end() && kButtons.count(row->second.baseKind))
                    found.push_back({p.name, &row->second, it->second->className == "PlanDomek"});
                else
                    stack.emplace_back(p.symbol, owner == root && kTurnedLayers.count(p.name) ? phase : 1);
            }
        }
        std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.row->line < b.row->line; });
        return found;
    };

    std::ofstream script(argv[1]), expect(argv[2]);
    script << "until state to=2 within 30000\nwait 1000\n";
    int clips = 0;
    for (const auto& [slot, root] : kScreens) {
        if (slot != 0) {
            script << "echo \"index\"\ntap @thumbsButton\nuntil bus type=indexVisible within 3000\ntap "
                   << thumb(slot) << "\nuntil bus type=indexHidden within 3000\nwait 1500\n";
        }
        // Screen 3 shows its night first; its day button turns its two-state layers to the day.
        const int phases = slot == 3 ? 2 : 1;
        std::set<std::string> tapped;  // by night, what stays by day is not tapped again
        for (int phase = 1; phase <= phases; ++phase) {
            if (phase == 2) script << "echo \"day\"\ntap @day_btn\nwait 700\n";
            for (const Found& f : buttonsOn(root, phase)) {
                if (!tapped.insert(f.name).second) continue;
                const Plan p = plan(*f.row, f.randomState);
                const std::string marker = "clip " + std::to_string(slot) + " " + f.name;
                script << "echo \"" << marker << "\"\n";
                for (int w : p.waitsMs) script << "tap @" << f.name << "\nwait " << w << "\n";
                // Alternatives are separated by "|".
                expect << marker << "\t";
                for (std::size_t k = 0; k < p.requests.size(); ++k) expect << (k ? "," : "") << p.requests[k];
                if (f.randomState) {
                    expect << "|";
                    for (std::size_t k = 0; k < p.otherwise.size(); ++k)
                        expect << (k ? "," : "") << p.otherwise[k];
                }
                // Screen 2's bubbles rise over its clips: a tap can pop one instead.
                if (slot == 2) expect << "|default/pop";
                expect << "\n";
                ++clips;
            }
        }
    }
    script << "echo \"end\"\n";
    std::cerr << clips << " clips\n";
    return clips > 0 ? 0 : 1;
}
