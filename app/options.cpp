/*
 * Turns the command line into an Options value with CLI11. Option values are checked by validators
 * while the library parses, so a bad one ends in the ParseError handler and exit code 1. Size and
 * seed arrive as strings in locals and are converted only after the parse has succeeded, by the
 * same parseSize and parseSeed that their validators call. An empty result tells the caller to go
 * on.
 */
#include "options.h"

#include <charconv>
#include <cstdio>

#include <CLI/CLI.hpp>

#include "dev_route.h"

namespace app {

namespace {

// The whole text must be one decimal number from 1 to 16384. from_chars stops at the first
// character it cannot use, so comparing p with the end turns down "12a". `v` may already be
// overwritten when the result is false, as with "0".
bool parseDim(std::string_view s, int& v) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && v > 0 && v <= 16384;
}

// Values of the flags that name files and folders: never empty (an empty value would silently
// mean the default) and never another flag (a flag left without its value).
CLI::Validator pathValue(bool dashIsStdout = false) {
    // CLI11 takes an empty string from a validator as success and anything else as the error text.
    return CLI::Validator(
        [dashIsStdout](std::string& v) -> std::string {
            if (v.empty()) return "needs a file or folder name, not an empty value";
            if (v[0] == '-' && !(dashIsStdout && v == "-"))
                return "needs a file or folder name, not '" + v + "' (write ./" + v + " for such a name)";
            return "";
        },
        "PATH");
}

}  // namespace

bool parseSeed(const std::string& s, std::uint64_t& seed) {
    if (s.empty() || s[0] < '0' || s[0] > '9') return false;
    // A number past 64 bits gives an error code, not a wrapped value. Leading zeros pass: "007" is
    // 7.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), seed);
    return ec == std::errc() && p == s.data() + s.size();
}

bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    // The split is at the first x, so "1024x768x2" fails on "768x2". `w` can be set although the
    // height is then refused.
    return parseDim(std::string_view(s).substr(0, x), w) && parseDim(std::string_view(s).substr(x + 1), h);
}

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"tovina: the picture book (window mode by default)", "tovina"};
    std::string size, seed;
    // Locals, because o.touch has three states and must stay unset when neither flag is given.
    bool touch = false, mouse = false;
    // A flag given twice takes its last value (scripts/run.sh puts the caller's flags last).
    cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    cli.add_flag("--headless", o.headless, "run without a display, on a virtual clock");
    cli.add_option("--script", o.script, "run a scenario file (real time in window mode)")
        ->check(pathValue());
    cli.add_option("--trace", o.trace, "write trace records as JSON Lines to FILE (- for stdout)")
        ->check(pathValue(true));
    cli.add_option("--data-dir", o.dataDir, "folder of the shared objects")->check(pathValue());
    cli.add_option("--assets", o.assets, "asset folder (default: the build's pack, then ./assets)")
        ->check(pathValue());
    cli.add_option("--lang", o.lang, "system language the device reports")
        ->check(CLI::IsMember({"pl", "en"}));
    cli.add_option("--device", o.device, "device facts: android, desktop or ios:MODEL")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                if (v == "android" || v == "desktop") return "";
                if (v.rfind("ios:", 0) == 0 && v.size() > 4) return "";
                return "expected android, desktop or ios:MODEL";
            },
            "DEVICE"));
    cli.add_option("--size", size, "screen size WxH (default 1024x768)")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                int w, h;
                return parseSize(v, w, h) ? "" : "expected WxH, e.g. 1024x768";
            },
            "WxH"));
    cli.add_option("--seed", seed, "seed of the random source")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                std::uint64_t n;
                return parseSeed(v, n) ? "" : "expected a whole number from 0 to 18446744073709551615";
            },
            "N"));
    auto* touchOpt = cli.add_flag("--touch", touch, "touch input events");
    auto* mouseOpt = cli.add_flag("--mouse", mouse, "mouse input events");
    // Giving both flags is a parse error, so at most one of the assignments to o.touch below runs.
    touchOpt->excludes(mouseOpt);
    cli.add_option("--shots", o.shots, "folder for relative screenshot paths")->check(pathValue());
    cli.add_option("--scene", o.scene,
                   "what to run: game (default), demo, or for development screen:N:SYMBOL or external:N")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                if (v == "game" || v == "demo" || parseRoute(v)) return "";
                return "expected game, demo, screen:N:SYMBOL (N 0 to 20) or external:N (N 1 to 4)";
            },
            "SCENE"));
    try {
        // CallForHelp derives from ParseError, so its handler has to stand first; otherwise --help
        // would end with code 1.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(cli.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string msg = e.what();
        for (char& c : msg)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "tovina: %s\n", msg.c_str());
        return 1;
    }
    // An empty string means no --size was given, and the width and height already in `o` stay.
    if (!size.empty()) parseSize(size, o.width, o.height);
    // Without --seed the string is empty, parseSeed refuses it and o.seed stays unset.
    if (std::uint64_t n; parseSeed(seed, n)) o.seed = n;
    if (touch) o.touch = true;
    if (mouse) o.touch = false;
    return std::nullopt;
}

}  // namespace app
