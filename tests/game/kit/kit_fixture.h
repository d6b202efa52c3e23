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
#include "runtime/services/helpers.h"
#include "runtime/services/platform.h"
#include "runtime/services/storage.h"

namespace kit_test {

namespace fs = std::filesystem;

// The trace collector and scratch folder of the runtime's service tests.
using TraceRecord = svc_test::Record;
using svc_test::ScratchDir;
using svc_test::TraceLog;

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
