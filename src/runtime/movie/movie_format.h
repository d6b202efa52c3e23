#pragma once
// The movie file format (XML; docs/movie-format.md): a library of symbols and sounds.
//
// Parsing is strict and side-effect free: the result is either a complete MovieData or an error
// "FILE:LINE: message" naming the first fault. Nothing is loaded from a file that fails.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/display.h"
#include "runtime/core/timeline.h"

namespace rt {

// Extension of movie files, without the dot.
inline constexpr const char* kMovieExtension = "tvm";

enum class SymbolKind { Clip, Sprite, Shape, Bitmap, Text };

// One outline of a fill or a stroke.
struct ShapePath {
    enum class Type { Rect, Ellipse, Polygon, Path };
    Type type = Type::Rect;
    double x = 0, y = 0, width = 0, height = 0;  // Rect and Ellipse (bounding box)
    std::vector<Point> points;                   // Polygon; Path: its start point
    std::vector<PathSegment> segments;           // Path: lines and curves from the start point
    bool closed = true;                          // Path: ends with Z (fills close every path)
};

// Every path of one fill is filled together by the even-odd rule, in a colour or a gradient. A
// stroke draws its paths' lines `width` wide instead.
struct ShapeFill {
    std::uint32_t color = 0;  // 0xRRGGBB
    double alpha = 1;
    std::vector<ShapePath> paths;
    std::optional<Gradient> gradient;
    bool stroke = false;
    double width = 1;  // stroke only
};

struct BitmapDef {
    std::string src;  // image file relative to the asset root; "" for a solid fill
    int width = 0, height = 0;
    std::uint32_t color = 0;  // solid fill 0xRRGGBB
    double alpha = 1;
    bool smoothing = false;
};

struct TextDef {
    std::string content;
    double size = 14, width = 100, height = 20;
    std::uint32_t color = 0;
    TextAlign align = TextAlign::Left;
};

struct SymbolData {
    std::string name;       // linkage name
    std::string className;  // program class; "" when the symbol is data-only
    SymbolKind kind = SymbolKind::Clip;
    std::string file;  // where it was defined (for trace lines)
    int line = 0;
    std::shared_ptr<const Timeline> timeline;  // Clip and Sprite (a sprite has one frame)
    std::vector<ShapeFill> fills;              // Shape
    BitmapDef bitmap;                          // Bitmap
    std::shared_ptr<BitmapData> bitmapData;    // Bitmap: filled in when the movie is loaded
    TextDef text;                              // Text
};

struct SoundSymbol {
    std::string name;
    std::string src;  // relative to the asset root
    int line = 0;
};

struct MovieData {
    std::string file;
    std::string root;  // symbol made as the movie's content when loaded; "" for a pure library
    std::vector<SymbolData> symbols;
    std::vector<SoundSymbol> sounds;
};

// Parses a whole movie file held in memory. `file` names it in error messages.
std::optional<MovieData> parseMovie(std::string_view bytes, const std::string& file, std::string* error);

// Limits that keep hostile files small.
inline constexpr int kMaxFrames = 100000;
inline constexpr std::size_t kMaxMovieBytes = 64u << 20;

}  // namespace rt
