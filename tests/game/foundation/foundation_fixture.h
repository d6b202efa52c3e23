/*
 * Sets up and takes down the surroundings that game code expects, and records what it traces.
 * World installs its platform, attaches a trace sink and only then creates the application
 * context; its destructor undoes these steps in reverse. FoundationTest holds one World, so each
 * test starts with new storage, records and context.
 */
#pragma once
// A fresh world per test: a runtime on the virtual clock, a platform with memory storage, an
// Android device and no accelerometer, a new application context, and the trace collected.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/model/AppContext.h"
#include "runtime/core/runtime.h"
#include "runtime/core/trace.h"
#include "runtime/services/accelerometer.h"
#include "runtime/services/device.h"
#include "runtime/services/platform.h"
#include "runtime/services/storage.h"

namespace tovina::testing {

struct World {
    explicit World(const std::string& deviceKind = "android") {
        storage = rt::makeMemoryStorage();
        platform.storage = storage;
        rt::DeviceOptions options;
        // The result is dereferenced at once, so deviceKind must be a name that deviceFactsFor
        // knows.
        options.facts = *rt::deviceFactsFor(deviceKind);
        platform.device = rt::makeDevice(options);
        platform.accelerometer = rt::makeNoAccelerometer();
        rt::Platform::install(&platform);
        // The sink captures this, so it has to be removed before the lists it writes to are
        // destroyed.
        sink = rt::Trace::addSink([this](const std::string& kind, const nlohmann::json& fields) {
            records.push_back({kind, fields});
            // A trace without a "msg" field is kept as empty text.
            if (kind == "trace") traces.push_back(fields.value("msg", ""));
        });
        // Created last, so that it finds the platform installed and its own traces are collected.
        context = std::make_unique<AppContext>();
    }
    ~World() {
        // The context goes first, while the sink and platform it may still use are in place.
        context.reset();
        rt::Trace::removeSink(sink);
        rt::Platform::install(nullptr);
    }

    bool traced(const std::string& part) const {
        for (auto& t : traces)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    int count(const std::string& kind) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (auto& r : records) n += r.kind == kind;
        return n;
    }

    struct Record {
        std::string kind;
        nlohmann::json fields;
    };
    // Declared first, so it is built before the other members and destroyed after them.
    rt::Runtime runtime{1024, 768, true};
    std::shared_ptr<rt::MemoryStorage> storage;
    rt::Platform platform;
    int sink = 0;
    std::vector<std::string> traces;
    std::vector<Record> records;
    std::unique_ptr<AppContext> context;
};

class FoundationTest : public ::testing::Test {
  protected:
    World world;
};

}  // namespace tovina::testing
