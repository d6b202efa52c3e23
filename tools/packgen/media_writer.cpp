// Placeholder pictures (SDL_image) and tones (libmp3lame).
#include <SDL.h>
#include <SDL_image.h>
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "packgen/generators.h"
#include "runtime/core/numbers.h"
#include "runtime/core/runtime.h"
#include "runtime/render/image.h"
#include "runtime/render/renderer.h"

namespace packgen {

namespace {

// The lines of `text`, split at each '\n'.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    // An empty text gives one empty line, and "a\n" gives "a" and "". With no '\n' left, npos is
    // cut to text.size(), and start then passes the end.
    for (std::size_t start = 0, end; start <= text.size(); start = end + 1) {
        end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

}  // namespace

std::uint32_t parseColor(const std::string& s) {
    auto rgb = rt::parseColor(s);
    if (!rgb) throw std::runtime_error("not a colour #RRGGBB: \"" + s + "\"");
    return *rgb;
}

void writeImage(const std::string& path, int width, int height, std::uint32_t rgb, bool jpeg,
                const std::vector<std::string>& lines) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192)
        throw std::runtime_error(path + ": image size out of range");
    rt::BitmapData image(width, height, false, 0xFF000000u | rgb);
    // Halves each channel: the shift drops a channel's lowest bit into the top of the next one,
    // and the mask clears it there. 0xFF8001 becomes 0x7FC000, then 0x7F4000.
    const std::uint32_t dark = 0xFF000000u | ((rgb >> 1) & 0x7F7F7F);
    // A twentieth of the shorter side: 24 pixels for 640 by 480. Below 20 pixels the division
    // gives 0, and without the floor of 1 nothing would be darkened.
    const int frame = std::max(1, std::min(width, height) / 20);
    std::uint32_t* px = image.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool edge = x < frame || y < frame || x >= width - frame || y >= height - frame;
            // The two diagonals, about `frame` pixels wide.
            long dx1 = std::lround(double(y) * width / height);
            bool diagonal = std::labs(x - dx1) < frame || std::labs(width - 1 - x - dx1) < frame;
            if (edge || diagonal) px[static_cast<std::size_t>(y) * width + x] = dark;
        }
    }
    image.touch();
    if (!lines.empty()) {
        constexpr double kSmallest = 9;
        double size = std::clamp(height / 12.0, 10.0, 40.0);
        // Seven tenths of the width, at least 40 pixels; the outer min is applied last, so the
        // plate stays inside the frame even where that leaves less than 40.
        double plateW = std::min(width - 2.0 * frame, std::max(width * 0.7, 40.0));
        // A line too long for the plate widens it up to the frame, then makes the text smaller, down
        // to 9 pixels; then a line that still does not fit goes on two (after an underscore or at a
        // space).
        std::vector<std::string> shown = lines;
        auto fits = [&](double s) {
            for (std::size_t i = 0; i < shown.size(); ++i)
                if (textWidth(shown[i], i == 0 ? s * 1.2 : s) > plateW - 8) return false;
            return true;
        };
        if (!fits(size)) plateW = width - 2.0 * frame;
        while (size > kSmallest && !fits(size)) --size;
        if (!fits(size)) {
            shown.clear();
            for (const std::string& line : lines) {
                const auto split = fitText(line, plateW - 8, kSmallest, kSmallest, kSmallest);
                if (!split)
                    throw std::runtime_error(path + ": \"" + line + "\" fits no " + std::to_string(width) +
                                             " pixels at 9 pixels");
                for (std::string& part : splitLines(split->text)) shown.push_back(std::move(part));
            }
            size = kSmallest;
            // Checked again because fitText measured at 9 pixels, while the first line is drawn at
            // 10.8.
            if (!fits(size)) throw std::runtime_error(path + ": its lines fit no plate at 9 pixels");
        }
        const double plateH = linesHeight(size, shown.size());
        drawLines(image, (width - plateW) / 2, (height - plateH) / 2, plateW, size, shown);
    }
    saveImage(image, path, jpeg);
}

// writeImage centres the plate by this height and drawLines draws it, so both must use it. For two
// lines of size 10 it gives 37.6: 3 above, 16.8 and 14 for the lines, 3.8 below.
double linesHeight(double size, std::size_t count) {
    return size * 1.4 * (static_cast<double>(count) + 0.4) + size * 0.4;
}

// Draws over what the image already holds: x and y are the plate's top left corner in pixels, as
// the matrix is the identity. The plate is added to root first so that the text lies on it.
void drawLines(rt::BitmapData& image, double x, double y, double w, double size,
               const std::vector<std::string>& lines) {
    const double lineH = size * 1.4;
    auto root = rt::make<rt::Sprite>();
    auto plate = rt::make<rt::Shape>();
    plate->graphics().beginFill(0xFFFFFF, 0.85);
    plate->graphics().drawRect(x, y, w, linesHeight(size, lines.size()));
    plate->graphics().endFill();
    root->addChild(plate);
    double top = y + size * 0.3;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto t = rt::make<rt::TextField>();
        t->setText(lines[i]);
        t->setFontSize(i == 0 ? size * 1.2 : size);
        t->setTextColor(0x202020);
        t->setAlign(rt::TextAlign::Center);
        t->setBox(w, lineH * (i == 0 ? 1.2 : 1.0));
        t->setX(x);
        t->setY(top);
        top += lineH * (i == 0 ? 1.2 : 1.0);
        root->addChild(t);
    }
    rt::Renderer renderer;
    renderer.render(*root, image, rt::Matrix{});
}

// Each new measurement renders the text, and fitText asks for many sizes, so results are kept for
// the whole run by text and size. An empty text is not drawn and is 0 wide.
double textWidth(const std::string& text, double size) {
    static std::map<std::pair<std::string, double>, double> known;
    auto [it, fresh] = known.try_emplace({text, size}, 0.0);
    if (!fresh || text.empty()) return it->second;
    // Drawn left-aligned into a box wider than any glyph run; the width is the last inked column.
    const int w = int(std::ceil(size * (double(text.size()) + 2))), h = int(std::ceil(size * 2));
    rt::BitmapData box(w, h, true, 0u);
    auto t = rt::make<rt::TextField>();
    t->setText(text);
    t->setFontSize(size);
    t->setBox(w, h);
    static rt::Renderer renderer;
    renderer.render(*t, box, rt::Matrix{});
    // Stays -1 when nothing is inked, which makes the width 0. Each row is scanned from the right,
    // only as far as the best column found so far.
    int right = -1;
    for (int y = 0; y < h; ++y)
        for (int x = w - 1; x > right; --x)
            if (box.getPixel32(x, y) >> 24) right = x;
    it->second = right + 1;
    return it->second;
}

// Sizes are tried in whole pixels from the top down, so the first that fits is the largest; no
// value means that nothing down to smallest fits. Text with its own breaks ignores largest and
// starts at twoLines, however many lines it has.
std::optional<FittedText> fitText(const std::string& text, double width, double largest, double smallest,
                                  double twoLines) {
    if (text.find('\n') != std::string::npos) {
        // Lines given: the largest size at which the widest of them fits.
        const std::vector<std::string> lines = splitLines(text);
        for (double size = std::floor(twoLines); size >= smallest; --size) {
            double widest = 0;
            for (const std::string& line : lines) widest = std::max(widest, textWidth(line, size));
            if (widest <= width) return FittedText{text, size, static_cast<int>(lines.size())};
        }
        return std::nullopt;
    }
    // Every one-line size comes before a split: text that fits at 10 on one line stays whole even
    // if two lines would fit at 12.
    for (double size = std::floor(largest); size >= smallest; --size)
        if (textWidth(text, size) <= width) return FittedText{text, size, 1};
    // The most even split: after an underscore (kept on the first line) or at a space (dropped).
    std::string first, second;
    double widest = 0;
    // The bounds keep both parts non-empty. "main_menu" breaks at i = 4 into "main_" and "menu".
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != '_' && text[i] != ' ') continue;
        const std::string a = text.substr(0, text[i] == '_' ? i + 1 : i), b = text.substr(i + 1);
        const double wide = std::max(textWidth(a, smallest), textWidth(b, smallest));
        if (first.empty() || wide < widest) first = a, second = b, widest = wide;
    }
    if (first.empty()) return std::nullopt;
    for (double size = std::floor(twoLines); size >= smallest; --size)
        if (std::max(textWidth(first, size), textWidth(second, size)) <= width)
            return FittedText{first + "\n" + second, size, 2};
    return std::nullopt;
}

double titleHeight(const FittedText& fit) { return fit.lines == 1 ? 20 : fit.lines * (fit.size + 4); }

void saveImage(rt::BitmapData& image, const std::string& path, bool jpeg) {
    if (!jpeg) {
        std::string err;
        if (!rt::savePng(image, path, &err)) throw std::runtime_error(path + ": " + err);
        return;
    }
    // The surface borrows the image's pixels and does not copy them; freeing it leaves them alone,
    // so image must outlive it.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s(
        SDL_CreateRGBSurfaceWithFormatFrom(image.data(), image.width(), image.height(), 32, image.width() * 4,
                                           SDL_PIXELFORMAT_ARGB8888),
        SDL_FreeSurface);
    if (!s) throw std::runtime_error(path + ": " + SDL_GetError());
    if (IMG_SaveJPG(s.get(), path.c_str(), 90) != 0) throw std::runtime_error(path + ": " + IMG_GetError());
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
    // The product needs 64 bits: ten minutes give 26,460,000,000 before the division and
    // 26,460,000 samples after it.
    const int n = static_cast<int>(static_cast<long long>(ms) * rate / 1000);
    // A tone of 0.4 s or less is one note; a longer one repeats a figure of four notes of 250 ms
    // on a pentatonic scale above the name's pitch, so that sounds of one group still sound apart.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    static const int scale[] = {0, 2, 4, 7, 9, 12};
    double pitch[4];
    // Each note reads the hash from a different bit on and picks a semitone offset: 7 above 220 Hz
    // gives about 329.6 Hz. A single-note tone uses just pitch[0].
    for (int j = 0; j < 4; ++j)
        pitch[j] = toneFrequency(name) * std::pow(2.0, scale[(h >> (8 + 3 * j)) % 6] / 12.0);
    const int noteLen = ms <= 400 ? n : rate / 4;
    const int ramp = std::min(noteLen / 2, rate / 200);  // 5 ms fade in and out: no clicks
    std::vector<short> pcm(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const int note = i / noteLen, inNote = i % noteLen;
        // The last note may be cut short, so its fade is counted from its real end: 401 ms is
        // 17684 samples, a note of 11025 and one of 6659.
        const int len = std::min(noteLen, n - note * noteLen);
        double env = 1.0;
        if (inNote < ramp) env = double(inNote) / ramp;
        if (len - 1 - inNote < ramp) env = std::min(env, double(len - 1 - inNote) / ramp);
        // Phase is summed sample by sample, so the wave runs on without a jump when the pitch
        // changes.
        phase += 2 * M_PI * pitch[note % 4] / rate;
        pcm[i] = static_cast<short>(std::lround(9000.0 * env * std::sin(phase)));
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
    // 1.25 * n + 7200 is LAME's worst case for the encode call; the other 8192 leave room for the
    // flush.
    std::vector<unsigned char> out(static_cast<std::size_t>(1.25 * n + 7200 + 8192));
    int used =
        lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), n, out.data(), static_cast<int>(out.size()));
    if (used < 0) throw std::runtime_error(path + ": MP3 encoding failed");
    int tail = lame_encode_flush(lame.get(), out.data() + used, static_cast<int>(out.size()) - used);
    if (tail < 0) throw std::runtime_error(path + ": MP3 encoding failed");
    out.resize(static_cast<std::size_t>(used + tail));
    unsigned char tag[2880];
    // Asked for after the flush, when the totals are known. The encoder has left a blank frame at
    // the start of out, so the tag overwrites it in place and shifts nothing.
    std::size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
    if (tagSize > 0 && tagSize <= sizeof tag && tagSize <= out.size())
        std::copy(tag, tag + tagSize, out.begin());
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) throw std::runtime_error("cannot write " + path);
    bool ok = std::fwrite(out.data(), 1, out.size(), fp) == out.size();
    // fclose stands first in the condition so that the file is closed even after a short write;
    // its result counts because buffered data may fail only then.
    ok = std::fclose(fp) == 0 && ok;
    if (!ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace packgen
