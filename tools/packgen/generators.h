#pragma once
// The writers of the stand-in asset pack: movie files, placeholder images and tones.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace packgen {

// Writes a movie file from a movie table (see assets/pack/README.md). Throws std::runtime_error
// with a message naming the table entry on a fault.
void writeMovie(const nlohmann::json& table, const std::string& path);

// A placeholder picture: a fill with a darker frame and diagonals. `jpeg` picks the format.
void writeImage(const std::string& path, int width, int height, std::uint32_t rgb, bool jpeg);

// A sine tone of `ms` milliseconds, its pitch taken from a hash of `name`, encoded as MP3.
void writeTone(const std::string& path, const std::string& name, int ms);
double toneFrequency(const std::string& name);

// "#RRGGBB" -> 0xRRGGBB; throws on anything else.
std::uint32_t parseColor(const std::string& s);

}  // namespace packgen
