#pragma once
// The writers of the stand-in asset pack: movie files, placeholder images and tones, and the parts
// of the pack that follow from the edition's configuration.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/scenes/ClipRows.h"
#include "packgen/edition_config.h"

namespace rt {
class BitmapData;
}

namespace packgen {

// The catalogue's rows by class, from the table files (*.clips) of `dir`, the ones the game
// embeds. Throws std::runtime_error with "FILE:LINE: message" on a fault.
using CatalogueRows = std::map<std::string, tovina::ClipRow>;
CatalogueRows readCatalogue(const std::filesystem::path& dir);

// Once the tables of a movie are merged: makes the symbol of every class that its "clips" entries
// name, from the class's row (see assets/pack/README.md), and places each entry into its symbol;
// every other clip whose class has a row is lengthened to the row's last scripted frame. Throws on
// a class without a row and on a symbol defined twice.
void placeCatalogueClips(nlohmann::json& movie, const CatalogueRows& rows, const EditionConfig& cfg,
                         const nlohmann::json& edition);

// Writes a movie file from a movie table (see assets/pack/README.md). Throws std::runtime_error
// with a message naming the table entry on a fault.
void writeMovie(const nlohmann::json& table, const std::string& path);

// Expands the shorthand of a movie table into plain symbols: clips described by their segment
// ends ("segments"), two-state clips ("states"), timeline markers ("marker"), and the symbol sets
// that follow from the configuration ("include": ["narrator"]). `edition` is edition.json.
nlohmann::json expandMovieTable(const nlohmann::json& table, const EditionConfig& cfg,
                                const nlohmann::json& edition);

// The segment labels of a clip whose segments end at `ends` (frames of its segment-end scripts),
// in timeline order: see assets/pack/README.md.
std::vector<std::pair<std::string, int>> segmentLabels(const std::vector<int>& ends);

// A placeholder picture: a fill with a darker frame and diagonals, and `lines` of text centred on
// a pale plate (the first line larger). `jpeg` picks the format.
void writeImage(const std::string& path, int width, int height, std::uint32_t rgb, bool jpeg,
                const std::vector<std::string>& lines = {});

// A picture of labelled boxes (see assets/pack/README.md, "grids"): a fill, one box per cell of a
// grid given by its column and row edges, and free boxes, each with lines of text; a locked box is
// greyed and hatched. `table` is one entry of pack.json "grids" (with "like" already resolved).
void writeGridPicture(const std::string& path, const nlohmann::json& table, bool jpeg);

// Writes `image` as PNG or JPEG; throws on a fault.
void saveImage(rt::BitmapData& image, const std::string& path, bool jpeg);

// Draws `lines` centred on a pale plate of width `w` with its top-left corner at (x, y) into
// `image`, the first line larger; the plate is linesHeight(size, lines.size()) high.
void drawLines(rt::BitmapData& image, double x, double y, double w, double size,
               const std::vector<std::string>& lines);
double linesHeight(double size, std::size_t count);

// The width in pixels of `text` drawn on one line at `size` pixels in the renderer's font (0 when
// the font is missing).
double textWidth(const std::string& text, double size);

// Text laid out to fit a box `width` wide: on one line at the largest whole size from `largest`
// down to `smallest`, else on two lines (split after an underscore or at a space, as evenly as
// possible) at the largest size from `twoLines` down to `smallest`. Text with line breaks keeps its
// lines (sized as two lines are). Absent when nothing fits.
struct FittedText {
    std::string text;  // the lines, joined by '\n'
    double size = 0;
    int lines = 1;
};
std::optional<FittedText> fitText(const std::string& text, double width, double largest, double smallest,
                                  double twoLines);
// The height of a box title's text field: 20 pixels for one line, else each line its size plus 4.
double titleHeight(const FittedText& fit);

// A tone of `ms` milliseconds encoded as MP3: one note, or for longer tones a repeated figure of
// four notes, pitched from a hash of `name`.
void writeTone(const std::string& path, const std::string& name, int ms);
double toneFrequency(const std::string& name);

// "#RRGGBB" -> 0xRRGGBB; throws on anything else.
std::uint32_t parseColor(const std::string& s);

// Writes what the configuration names: sound files, cutscene pictures, hand clips, extra screen
// assets, and the insects' movies and motion documents (described in edition.json). `claim`
// registers each written path (relative to the asset root) and throws on a repeat; `verify` reads
// a written movie back.
struct EditionOutput {
    std::filesystem::path root;  // the asset root
    std::function<void(const std::string& rel)> claim;
    std::function<void(const std::filesystem::path& file, const std::string& rel)> verify;
};
void writeEdition(const EditionConfig& cfg, const nlohmann::json& edition, const EditionOutput& out);

}  // namespace packgen
