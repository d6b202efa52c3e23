// Pictures of labelled boxes on a grid: the stand-in for a picture whose regions a program maps
// taps to, so that each region can be seen and told apart.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "packgen/generators.h"
#include "runtime/render/image.h"

namespace packgen {

using nlohmann::json;

namespace {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    std::uint32_t rgb = 0x808080;
    bool locked = false;
    std::vector<std::string> lines;
    double size = 0;      // of the lines; 0: from the box's size
    bool bottom = false;  // the plate at the bottom-left corner
};

// The gap that keeps neighbouring boxes apart, and the width of a box's frame.
constexpr int kInset = 3;
constexpr int kFrame = 3;

// Halves each channel. The mask clears the bit that the shift carries in from the channel above:
// 0x010000 would otherwise become 0x008000, a green that was not there.
std::uint32_t darker(std::uint32_t rgb) { return (rgb >> 1) & 0x7F7F7F; }

// A locked box: grey of the same lightness, somewhat dimmed.
std::uint32_t greyed(std::uint32_t rgb) {
    // The weights add up to 1, so the result is at most 204 and fits its byte. 0x808080 gives 128
    // * 0.8 = 102.4, hence 0x666666.
    const double luma = 0.299 * ((rgb >> 16) & 0xFF) + 0.587 * ((rgb >> 8) & 0xFF) + 0.114 * (rgb & 0xFF);
    const auto g = static_cast<std::uint32_t>(std::lround(luma * 0.8));
    return (g << 16) | (g << 8) | g;
}

std::vector<std::string> numbered(const std::vector<std::string>& lines, int n) {
    std::vector<std::string> out;
    for (std::string line : lines) {
        // Replaces every "{n}" in the line. The loop ends because the digits put in can't form a
        // new "{n}".
        for (std::size_t at; (at = line.find("{n}")) != std::string::npos;)
            line.replace(at, 3, std::to_string(n));
        out.push_back(std::move(line));
    }
    return out;
}

// The style keys of `from` that are set, over `into`.
void style(Box& into, const json& from) {
    if (from.contains("color")) into.rgb = parseColor(from["color"].get<std::string>());
    if (from.contains("locked")) into.locked = from["locked"].get<bool>();
    if (from.contains("lines")) into.lines = from["lines"].get<std::vector<std::string>>();
    if (from.contains("size")) into.size = from["size"].get<double>();
    if (from.contains("at")) into.bottom = from["at"].get<std::string>() == "bottom";
}

// N edges bound N - 1 cells. Because they must rise strictly, no cell has a zero or negative size
// before rounding. A missing key throws from at().
std::vector<double> edges(const json& table, const char* key) {
    auto v = table.at(key).get<std::vector<double>>();
    if (v.size() < 2) throw std::runtime_error(std::string("\"") + key + "\" needs two edges or more");
    for (std::size_t i = 1; i < v.size(); ++i)
        if (v[i] <= v[i - 1]) throw std::runtime_error(std::string("\"") + key + "\" must rise");
    return v;
}

// A box's lines on a plate as wide as the box, or with `fit` as wide as its widest line, at its
// top-left (or bottom-left) corner. Throws when a line is wider than the box.
void draw(rt::BitmapData& image, const Box& b, bool fit) {
    const std::uint32_t fill = b.locked ? greyed(b.rgb) : b.rgb;
    const std::uint32_t edge = 0xFF000000u | darker(fill);
    const int x0 = b.x + kInset, y0 = b.y + kInset, x1 = b.x + b.w - kInset, y1 = b.y + b.h - kInset;
    std::uint32_t* px = image.data();
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const bool frame = x < x0 + kFrame || y < y0 + kFrame || x >= x1 - kFrame || y >= y1 - kFrame;
            // A locked box is hatched with stripes falling to the right.
            const bool hatch = b.locked && (x - x0 + y - y0) % 16 < 3;
            px[static_cast<std::size_t>(y) * image.width() + x] = frame || hatch ? edge : 0xFF000000u | fill;
        }
    }
    image.touch();
    if (b.lines.empty()) return;
    const double w = x1 - x0 - 2 * (kFrame + 5);
    const double size = b.size > 0 ? b.size : std::clamp(std::min(b.h / 9.0, w / 10.0), 8.0, 22.0);
    double widest = 0;
    for (std::size_t i = 0; i < b.lines.size(); ++i)
        widest = std::max(widest, textWidth(b.lines[i], i == 0 ? size * 1.2 : size));
    if (widest > w - 4)
        throw std::runtime_error("the label \"" + b.lines.front() + "\" is wider than its box at (" +
                                 std::to_string(b.x) + ", " + std::to_string(b.y) + ")");
    const double top = b.bottom ? y1 - kFrame - 5 - linesHeight(size, b.lines.size()) : y0 + kFrame + 5;
    drawLines(image, x0 + kFrame + 5, top, fit ? std::min(w, widest + 16) : w, size, b.lines);
}

}  // namespace

void writeGridPicture(const std::string& path, const json& table, bool jpeg) {
    const int width = table.at("width").get<int>(), height = table.at("height").get<int>();
    if (width < 1 || height < 1 || width > 8192 || height > 8192)
        throw std::runtime_error(path + ": image size out of range");
    rt::BitmapData image(width, height, false,
                         0xFF000000u | parseColor(table.value("color", std::string("#808080"))));
    const auto offset = table.value("offset", std::vector<double>{0, 0});
    if (offset.size() != 2) throw std::runtime_error(path + ": \"offset\" is [x, y]");

    std::vector<Box> boxes;
    auto add = [&](double x, double y, double w, double h, Box b) {
        b.x = static_cast<int>(std::lround(x + offset[0]));
        b.y = static_cast<int>(std::lround(y + offset[1]));
        b.w = static_cast<int>(std::lround(w));
        b.h = static_cast<int>(std::lround(h));
        if (b.x < 0 || b.y < 0 || b.x + b.w > width || b.y + b.h > height || b.w <= 2 * (kInset + kFrame) ||
            b.h <= 2 * (kInset + kFrame))
            throw std::runtime_error(path + ": a box at (" + std::to_string(b.x) + ", " +
                                     std::to_string(b.y) + ") does not fit the picture");
        boxes.push_back(std::move(b));
    };

    if (table.contains("columns") || table.contains("rows")) {
        const std::vector<double> cols = edges(table, "columns"), rows = edges(table, "rows");
        const int count = static_cast<int>((cols.size() - 1) * (rows.size() - 1));
        Box base;
        if (table.contains("cell")) style(base, table["cell"]);
        std::vector<Box> cells(static_cast<std::size_t>(count), base);
        for (const json& c : table.value("cells", json::array())) {
            const int from = c.at("from").get<int>(), to = c.value("to", from);
            if (from < 0 || to < from || to >= count)
                throw std::runtime_error(path + ": cells " + std::to_string(from) + " to " +
                                         std::to_string(to) + " are not on the grid");
            for (int i = from; i <= to; ++i) style(cells[std::size_t(i)], c);
        }
        // Reading order: left to right, then top to bottom; "{n}" is the cell's number from 0.
        for (int i = 0; i < count; ++i) {
            const std::size_t c = std::size_t(i) % (cols.size() - 1), r = std::size_t(i) / (cols.size() - 1);
            Box b = cells[std::size_t(i)];
            b.lines = numbered(b.lines, i);
            add(cols[c], rows[r], cols[c + 1] - cols[c], rows[r + 1] - rows[r], std::move(b));
        }
    }
    for (const json& f : table.value("boxes", json::array())) {
        const auto rect = f.at("rect").get<std::vector<double>>();
        if (rect.size() != 4) throw std::runtime_error(path + ": a box's \"rect\" is [x, y, width, height]");
        Box b;
        style(b, f);
        add(rect[0], rect[1], rect[2], rect[3], std::move(b));
    }
    const std::string plates = table.value("plates", std::string("wide"));
    if (plates != "wide" && plates != "fit")
        throw std::runtime_error(path + ": \"plates\" is \"wide\" or \"fit\"");
    try {
        for (const Box& b : boxes) draw(image, b, plates == "fit");
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    saveImage(image, path, jpeg);
}

}  // namespace packgen
