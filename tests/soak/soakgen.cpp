// soakgen: writes a seeded random scenario script for the headless app. The same seed always
// gives the same script. Inputs: taps anywhere and on named things of the pack, holds and drags
// (one or two fingers), moves, hardware keys, deactivation, activation and suspension, resizes
// to 4:3, wide and odd screens, dialog answers (tried whenever, so they act when a dialog is
// open), and waits between them.
//
//   soakgen --seed N --inputs N [--pack DIR] [--size WxH]
//
// --pack is an asset root (the folder holding assets/); the instance names of its movies are the
// named things to aim at. --size is the screen the run starts with.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "runtime/core/file_read.h"
#include "runtime/movie/movie_format.h"

namespace {

// splitmix64: small, and the same on every platform (unlike the std distributions).
class Random {
  public:
    explicit Random(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))];
    }

  private:
    std::uint64_t s_;
};

struct Size {
    int w, h;
};
const std::vector<Size> kSizes = {
    {1024, 768}, {2048, 1536}, {800, 600},   {1152, 864},  // 4:3
    {1366, 768}, {1920, 1080}, {2340, 1080}, {1280, 800},  // wide
    {768, 1024}, {480, 320},   {3000, 600},                // portrait and odd
};

// Instance names placed in the pack's movies; names of buttons come first in the list.
std::vector<std::string> packNames(const std::string& root, std::size_t& buttons) {
    std::set<std::string> names;
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(std::filesystem::path(root) / "assets", ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != std::string(".") + rt::kMovieExtension) continue;
        std::string bytes;
        if (!rt::readWholeFile(it->path().string(), rt::kMaxMovieBytes, bytes, nullptr)) continue;
        auto movie = rt::parseMovie(bytes, it->path().string(), nullptr);
        if (!movie) continue;
        for (const auto& s : movie->symbols)
            if (s.timeline)
                for (const auto& p : s.timeline->placements)
                    if (!p.name.empty()) names.insert(p.name);
    }
    auto isButton = [](const std::string& n) {
        return n.find("Button") != std::string::npos || n.find("btn") != std::string::npos ||
               n.find("button") != std::string::npos || n == "start";
    };
    std::vector<std::string> out;
    for (const auto& n : names)
        if (isButton(n)) out.push_back(n);
    buttons = out.size();
    for (const auto& n : names)
        if (!isButton(n)) out.push_back(n);
    return out;
}

class Generator {
  public:
    Generator(std::uint64_t seed, Size size, std::vector<std::string> names, std::size_t buttons)
        : rng_(seed), size_(size), names_(std::move(names)), buttons_(buttons) {}

    void run(int inputs) {
        while (inputs_ < inputs) step();
    }

  private:
    void line(const std::string& s) { std::printf("%s\n", s.c_str()); }
    void input(const std::string& s) {
        line(s);
        ++inputs_;
    }
    void wait(int lo, int hi) { line("wait " + std::to_string(rng_.between(lo, hi))); }

    // Anywhere on the stage, now and then a little beyond its edges.
    std::string point() {
        const int w = std::max(size_.w, 1152), h = std::max(size_.h, 768);
        int x = rng_.between(0, w), y = rng_.between(0, h);
        if (rng_.chance(4)) x = rng_.between(-60, w + 60), y = rng_.between(-60, h + 60);
        return std::to_string(x) + " " + std::to_string(y);
    }
    std::string name() {
        if (names_.empty()) return "button";
        if (buttons_ > 0 && rng_.chance(60))
            return names_[static_cast<std::size_t>(rng_.below(int(buttons_)))];
        return rng_.pick(names_);
    }
    std::string target() { return rng_.chance(50) ? "@" + name() : point(); }
    std::string verb(const char* v, const std::string& at) {
        return (at[0] == '@' ? std::string("try ") : std::string()) + v + " " + at;
    }

    void hold(int id, bool drag) {
        std::string start = drag ? "@" + name() : point();
        input(verb("press", start) + " " + std::to_string(id));
        for (int i = 0, n = rng_.between(1, 6); i < n; ++i) {
            wait(20, 400);
            input("move " + point() + " " + std::to_string(id));
        }
        wait(0, 300);
        input("release " + point() + " " + std::to_string(id));
    }

    void step() {
        const int pick = rng_.below(100);
        if (pick < 24) {
            input(verb("tap", target()) + (rng_.chance(10) ? " " + std::to_string(rng_.between(1, 4)) : ""));
        } else if (pick < 32) {
            hold(rng_.between(0, 3), false);
        } else if (pick < 37) {
            hold(rng_.between(0, 3), true);
        } else if (pick < 40) {  // two fingers at once
            input("press " + point() + " 1");
            input(verb("press", target()) + " 2");
            for (int i = 0, n = rng_.between(1, 4); i < n; ++i) {
                wait(20, 300);
                input("move " + point() + " " + std::to_string(rng_.between(1, 2)));
            }
            input("release " + point() + " 2");
            input("release " + point() + " 1");
        } else if (pick < 44) {
            input("move " + point());
        } else if (pick < 46) {
            // Back leaves the book on the title screen, which ends the run: not too often.
            input(rng_.chance(40) ? "key back" : "key menu");
        } else if (pick < 51) {
            static const std::vector<std::string> keys = {
                "menu", "search", "left", "right", "menu down", "search up", "32", "65 down", "65 up"};
            input("key " + rng_.pick(keys));
        } else if (pick < 55) {  // into the background and back
            input("deactivate");
            wait(0, 2000);
            if (rng_.chance(30)) input(verb("tap", target()));
            input("activate");
        } else if (pick < 57) {
            input("suspend");
            if (rng_.chance(80)) {
                wait(0, 1500);
                input("activate");
            }
        } else if (pick < 58) {
            input(rng_.chance(50) ? "deactivate" : "activate");  // unpaired notices
        } else if (pick < 61) {
            size_ = rng_.pick(kSizes);
            input("resize " + std::to_string(size_.w) + " " + std::to_string(size_.h));
        } else if (pick < 71) {
            input(rng_.chance(20) ? "try dialog cancel" : "try dialog " + std::to_string(rng_.between(0, 2)));
        } else if (pick < 74) {
            line("frames " + std::to_string(rng_.between(1, 90)));
        } else {
            wait(0, pick < 94 ? 1200 : 4000);
        }
    }

    Random rng_;
    Size size_;
    std::vector<std::string> names_;
    std::size_t buttons_;
    int inputs_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"soakgen: a seeded random scenario script for tovina --headless", "soakgen"};
    std::uint64_t seed = 1;
    int inputs = 1000;
    std::string pack, size = "1024x768";
    cli.add_option("--seed", seed, "seed of the script");
    cli.add_option("--inputs", inputs, "inputs to write")->check(CLI::Range(0, 100000000));
    cli.add_option("--pack", pack, "asset root whose movies name the things to tap");
    cli.add_option("--size", size, "the screen the run starts with, WxH");
    CLI11_PARSE(cli, argc, argv);
    Size start{1024, 768};
    if (std::sscanf(size.c_str(), "%dx%d", &start.w, &start.h) != 2 || start.w <= 0 || start.h <= 0) {
        std::fprintf(stderr, "soakgen: bad --size %s\n", size.c_str());
        return 1;
    }
    std::size_t buttons = 0;
    auto names = pack.empty() ? std::vector<std::string>{} : packNames(pack, buttons);
    std::printf("# soakgen --seed %llu --inputs %d: %zu names\n", static_cast<unsigned long long>(seed),
                inputs, names.size());
    Generator(seed, start, std::move(names), buttons).run(inputs);
    return 0;
}
