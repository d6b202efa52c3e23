#pragma once
// Shared fixture of the clip-kit tests: a fresh virtual-clock runtime, a fresh application
// context, and a Platform with in-memory storage, the recording audio backend (over a scratch
// asset folder), recording dialogs, a desktop device and no accelerometer. Tests replace members
// of `platform` before they make the objects that read them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/model/AppContext.h"
#include "runtime/core/runtime.h"
#include "runtime/core/trace.h"
#include "runtime/services/accelerometer.h"
#include "runtime/services/audio.h"
#include "runtime/services/device.h"
#include "runtime/services/dialogs.h"
#include "runtime/services/platform.h"
#include "runtime/services/storage.h"

namespace kit_test {

namespace fs = std::filesystem;

struct TraceRecord {
    std::string kind;
    nlohmann::json fields;
};

// Collects every trace record while it lives.
class TraceLog {
  public:
    TraceLog() {
        id_ = rt::Trace::addSink([this](const std::string& k, const nlohmann::json& f) {
            records.push_back({k, f});
        });
    }
    ~TraceLog() { rt::Trace::removeSink(id_); }
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    std::vector<TraceRecord> of(const std::string& kind) const {
        std::vector<TraceRecord> out;
        for (const auto& r : records)
            if (r.kind == kind) out.push_back(r);
        return out;
    }
    std::vector<TraceRecord> records;

  private:
    int id_ = 0;
};

// A temporary folder removed with its content.
class ScratchDir {
  public:
    ScratchDir() {
        std::string tmpl = (fs::temp_directory_path() / "tovina-kit-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

  private:
    fs::path path_;
};

class KitTest : public ::testing::Test {
  protected:
    KitTest() : runtime(1024, 768, true) {
        platform.storage = rt::makeMemoryStorage();
        platform.audio = rt::makeRecordingAudio(assets.str());
        platform.dialogs = rt::makeRecordingDialogs();
        rt::DeviceOptions device;
        device.facts = *rt::deviceFactsFor("desktop");
        platform.device = rt::makeDevice(device);
        platform.accelerometer = rt::makeNoAccelerometer();
        platform.assetRoot = assets.str();
        rt::Platform::install(&platform);
    }

    rt::Stage& stage() { return runtime.stage(); }

    // Uninstalls the platform once the context (and every singleton in it) is gone.
    struct Uninstall {
        ~Uninstall() { rt::Platform::install(nullptr); }
    };

    // Members go in reverse order: the context first, the runtime last.
    rt::Runtime runtime;
    ScratchDir assets;
    rt::Platform platform;
    Uninstall uninstall;
    TraceLog log;
    tovina::AppContext context;
};

}  // namespace kit_test
