#pragma once
// Command-line flags of the tovina executable.
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    std::string script;   // "" = none
    std::string trace;    // "" = none, "-" = stdout
    std::string dataDir;  // "" = the platform's per-user data folder
    std::string assets;   // "" = the build's pack folder, then ./assets
    std::string lang = "en";
    std::string device = "android";  // android | desktop | ios:MODEL
    int width = 1024, height = 768;
    std::optional<std::uint64_t> seed;
    std::optional<bool> touch;   // unset: by device (touch on android and ios)
    std::string shots;           // folder for relative screenshot paths ("" = current folder)
    std::string scene = "game";  // game | demo | screen:N:SYMBOL | external:N (dev_route.h)
};

// Parses argv. Returns the exit code to end with when the run must not go on (help printed: 0;
// a bad flag: 1 after a one-line message on stderr).
std::optional<int> parseOptions(int argc, char** argv, Options& out);

// A whole number from 0 to 2^64 - 1, in decimal digits only; false otherwise.
bool parseSeed(const std::string& s, std::uint64_t& seed);

// "1024x768" -> (1024, 768); false when malformed or out of range.
bool parseSize(const std::string& s, int& w, int& h);

}  // namespace app
