// Screenshots compared by their picture, not their bytes: each PNG is cut into 32x32 cells and
// the mean colour of every cell is kept. `make` prints those means for a set of files (a golden
// file of a few KB); `check` compares the files of a folder with a golden file within a tolerance,
// so edge anti-aliasing may differ while a moved, missing or recoloured object is caught.
//
//   shot_cells make FILE.png...        one line per file: NAME W H RRGGBB...
//   shot_cells check GOLDEN DIR        exit 1 and one line per cell off by more than the tolerance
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

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "make") return make(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "check") return check(argv[2], argv[3]);
    std::fprintf(stderr, "usage: shot_cells make FILE.png... | shot_cells check GOLDEN DIR\n");
    return 2;
}
