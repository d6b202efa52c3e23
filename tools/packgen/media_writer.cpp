// Placeholder pictures (SDL_image) and tones (libmp3lame).
#include <SDL.h>
#include <SDL_image.h>
#include <lame/lame.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "packgen/generators.h"

namespace packgen {

std::uint32_t parseColor(const std::string& s) {
    bool ok = s.size() == 7 && s[0] == '#';
    for (std::size_t i = 1; ok && i < s.size(); ++i)
        ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
    if (!ok) throw std::runtime_error("not a colour #RRGGBB: \"" + s + "\"");
    return static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16));
}

void writeImage(const std::string& path, int width, int height, std::uint32_t rgb, bool jpeg) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192)
        throw std::runtime_error(path + ": image size out of range");
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface);
    if (!s) throw std::runtime_error(path + ": " + SDL_GetError());
    const std::uint32_t fill = 0xFF000000u | rgb;
    const std::uint32_t dark = 0xFF000000u | ((rgb >> 1) & 0x7F7F7F);
    const int frame = std::max(1, std::min(width, height) / 20);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < width; ++x) {
            bool edge = x < frame || y < frame || x >= width - frame || y >= height - frame;
            // The two diagonals, about `frame` pixels wide.
            long dx1 = std::lround(double(y) * width / height);
            bool diagonal = std::labs(x - dx1) < frame || std::labs(width - 1 - x - dx1) < frame;
            row[x] = edge || diagonal ? dark : fill;
        }
    }
    int rc = jpeg ? IMG_SaveJPG(s.get(), path.c_str(), 90) : IMG_SavePNG(s.get(), path.c_str());
    if (rc != 0) throw std::runtime_error(path + ": " + IMG_GetError());
}

double toneFrequency(const std::string& name) {
    // FNV-1a: stable across runs and machines.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    // Two octaves, 220 Hz to 880 Hz, in steps of a quarter tone so that names sound apart.
    int step = static_cast<int>(h % 48);
    return 220.0 * std::pow(2.0, step / 24.0);
}

void writeTone(const std::string& path, const std::string& name, int ms) {
    if (ms < 1 || ms > 10 * 60 * 1000) throw std::runtime_error(path + ": tone length out of range");
    constexpr int rate = 44100;
    const int n = static_cast<int>(static_cast<long long>(ms) * rate / 1000);
    const double f = toneFrequency(name);
    const int ramp = std::min(n / 2, rate / 200);  // 5 ms fade in and out: no clicks
    std::vector<short> pcm(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        double env = 1.0;
        if (i < ramp) env = double(i) / ramp;
        if (n - 1 - i < ramp) env = std::min(env, double(n - 1 - i) / ramp);
        pcm[i] = static_cast<short>(std::lround(9000.0 * env * std::sin(2 * M_PI * f * i / rate)));
    }
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame) throw std::runtime_error("lame_init failed");
    lame_set_num_channels(lame.get(), 1);
    lame_set_in_samplerate(lame.get(), rate);
    lame_set_out_samplerate(lame.get(), rate);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), 64);
    lame_set_quality(lame.get(), 5);
    lame_set_bWriteVbrTag(lame.get(), 1);  // a leading info frame gives decoders the exact length
    lame_set_write_id3tag_automatic(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) throw std::runtime_error("lame_init_params failed");
    std::vector<unsigned char> out(static_cast<std::size_t>(1.25 * n + 7200 + 8192));
    int used =
        lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), n, out.data(), static_cast<int>(out.size()));
    if (used < 0) throw std::runtime_error(path + ": MP3 encoding failed");
    int tail = lame_encode_flush(lame.get(), out.data() + used, static_cast<int>(out.size()) - used);
    if (tail < 0) throw std::runtime_error(path + ": MP3 encoding failed");
    out.resize(static_cast<std::size_t>(used + tail));
    unsigned char tag[2880];
    std::size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
    if (tagSize > 0 && tagSize <= sizeof tag && tagSize <= out.size())
        std::copy(tag, tag + tagSize, out.begin());
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) throw std::runtime_error("cannot write " + path);
    bool ok = std::fwrite(out.data(), 1, out.size(), fp) == out.size();
    ok = std::fclose(fp) == 0 && ok;
    if (!ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace packgen
