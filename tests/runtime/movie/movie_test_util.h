#pragma once
// Helpers of the movie tests: a scratch asset folder and a trace recorder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/core/trace.h"

namespace movietest {

// A fresh folder under the temp directory, removed at the end.
class ScratchDir {
  public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tovina-movie-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    void write(const std::string& rel, const std::string& bytes) const {
        auto p = std::filesystem::path(path_) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

  private:
    std::string path_;
};

// Collects the "trace" records' messages while alive.
class TraceLog {
  public:
    TraceLog() {
        id_ = rt::Trace::addSink([this](const std::string& kind, const nlohmann::json& f) {
            if (kind == "trace" && f.contains("msg")) lines.push_back(f["msg"].get<std::string>());
        });
    }
    ~TraceLog() { rt::Trace::removeSink(id_); }
    bool has(const std::string& part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

  private:
    int id_;
};

}  // namespace movietest
