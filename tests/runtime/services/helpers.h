/*
 * Lets a service be tested in virtual time against real files, and judged by the trace it leaves.
 * A test writes its sound files below the scratch folder, advances the runtime, then filters the
 * recorded trace by kind and field. ServicesTest constructs the runtime first, the log next and
 * the folder last, so teardown removes the folder, then detaches the log, then ends the runtime.
 */
#pragma once
// Shared fixtures of the services tests: a virtual-clock runtime, a trace recorder, a scratch
// folder and generated sound files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/core/runtime.h"
#include "runtime/core/trace.h"

namespace svc_test {

namespace fs = std::filesystem;

struct Record {
    std::string kind;
    nlohmann::json fields;
};

class TraceLog {
  public:
    TraceLog() {
        // The sink captures this, so the object has to stay at its address until the destructor
        // removes the sink. That is why copying is deleted, which rules out moving as well.
        id_ = rt::Trace::addSink([this](const std::string& k, const nlohmann::json& f) {
            records.push_back({k, f});
        });
    }
    ~TraceLog() { rt::Trace::removeSink(id_); }
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Returns copies, so a result stays valid when records is cleared or grows later.
    std::vector<Record> of(const std::string& kind) const {
        std::vector<Record> out;
        for (const auto& r : records) {
            if (r.kind == kind) out.push_back(r);
        }
        return out;
    }
    // Records of `kind` whose field `key` equals `value`.
    std::vector<Record> of(const std::string& kind, const std::string& key,
                           const nlohmann::json& value) const {
        std::vector<Record> out;
        for (const auto& r : records) {
            // On a const json, operator[] requires the key to exist, so contains() has to be asked
            // first. A record without the key does not match.
            if (r.kind == kind && r.fields.contains(key) && r.fields[key] == value) out.push_back(r);
        }
        return out;
    }
    std::vector<Record> records;

  private:
    int id_;
};

class ScratchDir {
  public:
    ScratchDir() {
        // mkdtemp replaces the X's in place, so it needs the string's writable buffer, and it
        // creates a fresh folder for each object. If that fails, the whole test program ends.
        std::string tmpl = (fs::temp_directory_path() / "tovina-svc-XXXXXX").string();
        char* p = mkdtemp(tmpl.data());
        if (!p) std::abort();
        path_ = p;
    }
    ~ScratchDir() {
        // With an error_code, a failed removal is reported there instead of being thrown out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

  private:
    fs::path path_;
};

inline void writeBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Interleaved 16-bit stereo samples of a sine tone.
inline std::vector<std::int16_t> tone(double ms, int rate = 44100, double hz = 440) {
    // A frame is one sample per channel: 500 ms at 44100 Hz gives 22050 frames, thus 44100 values.
    std::size_t frames = static_cast<std::size_t>(std::llround(ms * rate / 1000.0));
    std::vector<std::int16_t> pcm(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        auto v = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    return pcm;
}

// A PCM WAV file of `ms` milliseconds (44.1 kHz stereo, the mixer's own format: no resampling).
inline void writeWav(const fs::path& file, double ms, int rate = 44100) {
    auto pcm = tone(ms, rate);
    std::string b;
    // WAV numbers are little-endian; writing them by shifts gives the same bytes on any host.
    auto u32 = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&b](std::uint16_t v) {
        b += static_cast<char>(v & 0xff);
        b += static_cast<char>(v >> 8);
    };
    std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    b += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header minus 8 is 36, plus the
    // samples.
    u32(36 + dataBytes);
    b += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second: two channels of two bytes make 4 bytes a frame, the block size written
    // next.
    u32(static_cast<std::uint32_t>(rate) * 4);
    u16(4);
    u16(16);
    b += "data";
    u32(dataBytes);
    for (auto s : pcm) u16(static_cast<std::uint16_t>(s));
    writeBytes(file, b);
}

// A runtime on the virtual clock, a trace recorder and a scratch folder.
class ServicesTest : public ::testing::Test {
  protected:
    ServicesTest() : runtime(1024, 768, true) {}
    rt::Runtime runtime;
    TraceLog log;
    ScratchDir dir;
};

}  // namespace svc_test
