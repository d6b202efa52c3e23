// Screenshots compared by their picture, not their bytes: each PNG is cut into 32x32 cells and
// the mean colour of every cell is kept. `make` prints those means for a set of files (a golden
// file of a few KB); `check` compares the files of a folder with a golden file within a tolerance,
// so edge anti-aliasing may differ while a moved, missing or recoloured object is caught.
//
//   shot_cells make FILE.png...        one line per file: NAME W H RRGGBB...
//   shot_cells check GOLDEN DIR        exit 1 and one line per cell off by more than the tolerance
// and two helpers of the window test:
//   shot_cells xwd IN.xwd OUT.png      an X window dump (xwd, 24 or 32 bits a pixel) as a PNG
//   shot_cells box FILE.png [RRGGBB]   "X Y W H": the box of the pixels that are not black (or
//                                      that have the colour); "none" when there are none
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/render/image.h"

namespace {

constexpr int kCell = 32;
constexpr int kCellTolerance = 12;    // largest difference of one channel's mean in one cell
constexpr double kMeanTolerance = 1;  // mean of all cells' channel differences

struct Cells {
    int width = 0, height = 0;
    std::vector<int> rgb;  // 3 per cell, row by row
};

bool cellsOf(const std::string& path, Cells& out) {
    std::string error;
    auto img = rt::loadImageFile(path, &error);
    if (!img) {
        std::fprintf(stderr, "shot_cells: %s\n", error.c_str());
        return false;
    }
    out.width = img->width(), out.height = img->height();
    const int cw = (out.width + kCell - 1) / kCell, ch = (out.height + kCell - 1) / kCell;
    out.rgb.assign(std::size_t(cw * ch * 3), 0);
    for (int cy = 0; cy < ch; ++cy)
        for (int cx = 0; cx < cw; ++cx) {
            long sum[3] = {0, 0, 0}, n = 0;
            for (int y = cy * kCell; y < std::min(out.height, (cy + 1) * kCell); ++y)
                for (int x = cx * kCell; x < std::min(out.width, (cx + 1) * kCell); ++x) {
                    const std::uint32_t p = img->getPixel32(x, y);
                    sum[0] += (p >> 16) & 0xFF, sum[1] += (p >> 8) & 0xFF, sum[2] += p & 0xFF;
                    ++n;
                }
            for (int c = 0; c < 3; ++c)
                out.rgb[std::size_t((cy * cw + cx) * 3 + c)] = int((sum[c] + n / 2) / n);
        }
    return true;
}

int make(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        Cells c;
        if (!cellsOf(argv[i], c)) return 1;
        std::printf("%s %d %d ", std::filesystem::path(argv[i]).filename().c_str(), c.width, c.height);
        for (int v : c.rgb) std::printf("%02x", v);
        std::printf("\n");
    }
    return 0;
}

int check(const std::string& golden, const std::string& dir) {
    std::ifstream in(golden);
    if (!in) {
        std::fprintf(stderr, "shot_cells: cannot read %s\n", golden.c_str());
        return 1;
    }
    int bad = 0, files = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        std::string name, hex;
        Cells want;
        ss >> name >> want.width >> want.height >> hex;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            want.rgb.push_back(int(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
        ++files;
        Cells got;
        if (!cellsOf((std::filesystem::path(dir) / name).string(), got)) {
            ++bad;
            continue;
        }
        if (got.width != want.width || got.height != want.height || got.rgb.size() != want.rgb.size()) {
            std::printf("%s: %dx%d, expected %dx%d\n", name.c_str(), got.width, got.height, want.width,
                        want.height);
            ++bad;
            continue;
        }
        const int cw = (got.width + kCell - 1) / kCell;
        double total = 0;
        for (std::size_t i = 0; i < got.rgb.size(); ++i) {
            const int d = std::abs(got.rgb[i] - want.rgb[i]);
            total += d;
            if (d > kCellTolerance) {
                const int cell = int(i / 3);
                std::printf("%s: cell at %d,%d channel %d is %d, expected %d\n", name.c_str(),
                            cell % cw * kCell, cell / cw * kCell, int(i % 3), got.rgb[i], want.rgb[i]);
                ++bad;
            }
        }
        const double mean = total / double(got.rgb.size());
        if (mean > kMeanTolerance) {
            std::printf("%s: mean cell difference %.2f, more than %.2f\n", name.c_str(), mean,
                        kMeanTolerance);
            ++bad;
        }
    }
    if (files == 0) {
        std::printf("%s: no shots\n", golden.c_str());
        return 1;
    }
    return bad == 0 ? 0 : 1;
}

std::uint32_t be32(const std::string& b, std::size_t at) {
    auto u = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(b[at + i])); };
    return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

int xwd(const std::string& in, const std::string& out) {
    std::ifstream f(in, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 100) {
        std::fprintf(stderr, "shot_cells: %s: not an X window dump\n", in.c_str());
        return 1;
    }
    const std::uint32_t headerSize = be32(b, 0), format = be32(b, 8), width = be32(b, 16),
                        height = be32(b, 20), byteOrder = be32(b, 28), bpp = be32(b, 44),
                        bytesPerLine = be32(b, 48), redMask = be32(b, 56), greenMask = be32(b, 60),
                        blueMask = be32(b, 64), ncolors = be32(b, 76);
    const std::size_t data = std::size_t(headerSize) + std::size_t(ncolors) * 12;
    if (format != 2 || (bpp != 32 && bpp != 24) || width == 0 || height == 0 || width > 16384 ||
        height > 16384 || data + std::size_t(bytesPerLine) * height > b.size()) {
        std::fprintf(stderr, "shot_cells: %s: unsupported X window dump\n", in.c_str());
        return 1;
    }
    auto shift = [](std::uint32_t mask) {
        int s = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++s;
        return s;
    };
    rt::BitmapData img(int(width), int(height), false, 0xFF000000);
    const std::size_t step = bpp / 8;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = data + std::size_t(y) * bytesPerLine + x * step;
            std::uint32_t v = 0;
            for (std::size_t i = 0; i < step; ++i) {
                const std::uint32_t byte = static_cast<unsigned char>(b[at + i]);
                v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (step - 1 - i));
            }
            const std::uint32_t r = (v & redMask) >> shift(redMask), g = (v & greenMask) >> shift(greenMask),
                                bl = (v & blueMask) >> shift(blueMask);
            img.setPixel32(int(x), int(y), 0xFF000000u | r << 16 | g << 8 | bl);
        }
    std::string error;
    if (!rt::savePng(img, out, &error)) {
        std::fprintf(stderr, "shot_cells: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int box(const std::string& path, const char* colour) {
    std::string error;
    auto img = rt::loadImageFile(path, &error);
    if (!img) {
        std::fprintf(stderr, "shot_cells: %s\n", error.c_str());
        return 1;
    }
    const std::uint32_t want = colour ? std::uint32_t(std::strtoul(colour, nullptr, 16)) : 0;
    int l = img->width(), t = img->height(), r = -1, b = -1;
    for (int y = 0; y < img->height(); ++y)
        for (int x = 0; x < img->width(); ++x) {
            const std::uint32_t p = img->getPixel32(x, y) & 0xFFFFFF;
            if (colour ? p != want : p == 0) continue;
            l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        }
    if (r < 0)
        std::printf("none\n");
    else
        std::printf("%d %d %d %d\n", l, t, r - l + 1, b - t + 1);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "xwd") return xwd(argv[2], argv[3]);
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "box")
        return box(argv[2], argc == 4 ? argv[3] : nullptr);
    if (argc >= 3 && std::string(argv[1]) == "make") return make(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "check") return check(argv[2], argv[3]);
    std::fprintf(
        stderr,
        "usage: shot_cells make FILE.png... | check GOLDEN DIR | xwd IN OUT.png | box FILE.png [RRGGBB]\n");
    return 2;
}
