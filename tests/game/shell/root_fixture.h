/*
 * Builds a complete application world around one root view and records what it traces. A World
 * takes its options, prepares an asset folder, installs a platform of recording and in-memory
 * services, hooks a trace sink, and then creates the class space and the application context.
 * boot() creates the root, the advance methods move the virtual clock, and the query methods
 * filter the collected records. The platform and the sink are global and point back into the
 * World, so the destructor takes them down again, after the root and the context are gone.
 */
#pragma once
// A fresh world for the root classes: a virtual-clock runtime of a chosen screen size, a class
// space, an Android device (system language chosen), memory storage, recording audio and dialogs
// over an asset folder (the generated pack, or a scratch folder the test fills), a new application
// context, and every trace record kept with its virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/TovinaAndroidCore.h"
#include "game/model/AppContext.h"
#include "game/view/buttons/CoreButton.h"
#include "runtime/core/runtime.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"
#include "runtime/services/accelerometer.h"
#include "runtime/services/audio.h"
#include "runtime/services/device.h"
#include "runtime/services/dialogs.h"
#include "runtime/services/platform.h"
#include "runtime/services/storage.h"
#include "support/pack.h"

namespace shell_test {

namespace fs = std::filesystem;

// One trace entry: its kind, a copy of its JSON fields, and the virtual time at which the sink
// received it.
struct Record {
    std::string kind;
    nlohmann::json fields;
    double t = 0;
};

// Opens every protected step of the Android root to the tests.
class TestRoot : public tovina::TovinaAndroidCore {
  public:
    using CoreView::loadNext;
    using CoreView::loadPrev;
    using CoreView::showIndexButtonHandler;
    using CoreView::stepTarget;
    using Tovina::rateAppHandler;
    using Tovina::setRateBox;
    using TovinaAndroidCore::activateHandler;
    using TovinaAndroidCore::deactivateHandler;
    int currentFrameRate() const { return _currentFrameRate; }
};

// Every button on the stage under `o` that could take a press now, with its centre in device pixels.
inline void visibleButtons(rt::DisplayObject& o, const rt::Stage& stage, std::vector<rt::Point>& out) {
    // A hidden object ends the walk here, so buttons below it are left out even when their own
    // flag says visible.
    if (!o.visible()) return;
    if (dynamic_cast<tovina::CoreButton*>(&o)) {
        // Bounds come in stage coordinates and the stage's device transform then turns the centre
        // into device pixels. A button without area has no point to press and is skipped.
        rt::Rect b = o.getBounds(&stage);
        if (b.width > 0 && b.height > 0)
            out.push_back(stage.deviceTransform().apply({b.x + b.width / 2, b.y + b.height / 2}));
    }
    // A button is also searched for children, so nested buttons are listed too, the outer one
    // first.
    if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(&o))
        for (auto& child : c->children()) visibleButtons(*child, stage, out);
}

// A folder of its own, removed with its content.
class ScratchDir {
  public:
    ScratchDir() {
        std::string tmpl = (fs::temp_directory_path() / "tovina-shell-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters in place, so it needs this writable
        // buffer, and the path is copied afterwards.
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~ScratchDir() {
        // The error_code form reports a failed removal without throwing, since an exception
        // leaving a destructor would end the process.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    void write(const std::string& rel, const std::string& text) const {
        // Opening an output stream does not create folders, so the parents come first. The stream
        // is a temporary and closes at the end of its statement, so the file is complete on
        // return.
        fs::create_directories((path_ / rel).parent_path());
        std::ofstream(path_ / rel, std::ios::binary) << text;
    }

  private:
    fs::path path_;
};

// A class movie holding the ten screen roots as plain clips, minus `leaveOut`.
inline std::string classMovie(const std::vector<std::string>& leaveOut = {}) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<movie version=\"1\">\n";
    std::vector<std::string> names;
    for (auto& n : tovina::TovinaAndroidCore::screenClassNames())
        if (!n.empty()) names.push_back(n);
    names.push_back(tovina::TovinaAndroidCore::FROGS_CLASS);
    for (auto& n : names) {
        // A name in leaveOut loses its whole symbol, which lets a test run with that class
        // missing. The shared box below is written in any case, so the remaining clips still find
        // it.
        if (std::find(leaveOut.begin(), leaveOut.end(), n) != leaveOut.end()) continue;
        s += "  <symbol name=\"" + n + "\" kind=\"clip\" frames=\"1\">\n";
        s += "    <place symbol=\"box\" name=\"warstwa_01\"/>\n  </symbol>\n";
    }
    s += "  <symbol name=\"box\" kind=\"shape\"><rect width=\"100\" height=\"100\" "
         "color=\"#336699\"/></symbol>\n";
    s += "</movie>\n";
    return s;
}

// A 200 by 220 splash card, as the pack's "preloader_android" movie.
inline std::string splashMovie() {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<movie version="1" root="preloader_android">
  <symbol name="preloader_android" kind="clip" frames="2">
    <action frame="1" do="stop"/>
    <place symbol="card" name="card"/>
  </symbol>
  <symbol name="card" kind="shape"><rect width="200" height="220" color="#F4E9D0"/></symbol>
</movie>
)";
}

// The defaults describe a 1024 by 768 Android device in English. The helpers below start from them
// and change a single setting; for several changes, edit the returned struct.
struct WorldOptions {
    int width = 1024, height = 768;
    std::string language = "en";
    std::string device = "android";
    // Asset root: "" makes a scratch folder with classMovie() as "assets/all_demo.tvm".
    std::string assets;
    // This text and the two flags count when assets is empty; with a given asset folder nothing is
    // written.
    std::string classMovieText = classMovie();
    bool writeClassMovie = true;
    bool writeSplash = true;
};

inline WorldOptions sized(int w, int h) {
    WorldOptions o;
    o.width = w;
    o.height = h;
    return o;
}
inline WorldOptions inLanguage(std::string language) {
    WorldOptions o;
    o.language = std::move(language);
    return o;
}
inline WorldOptions onDevice(std::string device) {
    WorldOptions o;
    o.device = std::move(device);
    return o;
}
inline WorldOptions withClassMovie(std::string text) {
    WorldOptions o;
    o.classMovieText = std::move(text);
    return o;
}
// The scratch folder then holds the splash movie alone.
inline WorldOptions withoutClassMovie() {
    WorldOptions o;
    o.writeClassMovie = false;
    return o;
}
inline WorldOptions onPack(std::string dir) {
    WorldOptions o;
    o.assets = std::move(dir);
    return o;
}

class World {
  public:
    explicit World(WorldOptions o = {})
        : options(std::move(o)), runtime(options.width, options.height, true) {
        // The files are written before the services are made, so that a root booted later finds
        // its class movie and splash in place.
        if (options.assets.empty()) {
            if (options.writeClassMovie) scratch.write("assets/all_demo.tvm", options.classMovieText);
            if (options.writeSplash) scratch.write("assets/preloader_android.tvm", splashMovie());
            root_dir = scratch.path().string();
        } else {
            root_dir = options.assets;
        }
        // The pointer is kept with its concrete type as well, so a test can reach the stored data
        // past the platform's interface.
        storage = rt::makeMemoryStorage();
        platform.storage = storage;
        platform.audio = rt::makeRecordingAudio(root_dir);
        dialogs = rt::makeRecordingDialogs();
        platform.dialogs = dialogs;
        rt::DeviceOptions device;
        // An unknown device name falls back to default facts. Language, version and screen size
        // are set afterwards, so the options win over the values of the named device.
        device.facts = rt::deviceFactsFor(options.device).value_or(rt::DeviceFacts{});
        device.facts.language = options.language;
        device.facts.version = "1.2.3";
        device.facts.screenWidth = options.width;
        device.facts.screenHeight = options.height;
        // A request to exit is counted here and the test process goes on.
        device.onExit = [this] { ++exits; };
        platform.device = rt::makeDevice(device);
        platform.accelerometer = rt::makeNoAccelerometer();
        platform.assetRoot = root_dir;
        // The platform is installed by the address of a member, so it must be uninstalled before
        // this World goes.
        rt::Platform::install(&platform);
        runtime.stage().setInputMode(device.facts.touchScreen ? rt::InputMode::Touch : rt::InputMode::Mouse);
        // Hooked in before the class space and the context are created, so what they trace while
        // starting is recorded too.
        sink = rt::Trace::addSink([this](const std::string& k, const nlohmann::json& f) {
            records.push_back({k, f, runtime.now()});
        });
        space = std::make_unique<rt::ClassSpace>();
        context = std::make_unique<tovina::AppContext>();
    }
    ~World() {
        // The stage shares ownership of the root, so it is detached before the reset; without that
        // the root would outlive its context. The root is null when boot() was not called.
        if (root && root->parent()) root->parent()->removeChild(root.get());
        root.reset();
        context.reset();
        space.reset();
        // Removed after root, context and class space, so their last traces still arrive, and
        // before the records the sink writes to are destroyed.
        rt::Trace::removeSink(sink);
        rt::Platform::install(nullptr);
    }

    // Creates the root without advancing the clock; steps that need time wait for one of the
    // advance methods.
    TestRoot& boot() {
        root = tovina::CoreView::create<TestRoot>();
        return *root;
    }

    // Advances in 1 ms steps until `done` holds; false after `maxMs`.
    bool advanceUntil(const std::function<bool()>& done, double maxMs) {
        const double end = runtime.now() + maxMs;
        // The condition is tested before the limit, so one that already holds costs no time. With
        // maxMs = 3 it is tested at 0, 1, 2 and 3 ms before the method gives up.
        while (!done()) {
            if (runtime.now() >= end) return false;
            runtime.advance(1);
        }
        return true;
    }
    // Boots and runs to the end of the intro (state MENU or SCREEN) and of the cover's fade.
    bool bootToTitle(double maxMs = 60000) {
        boot();
        return advanceUntil(
            [this] {
                // The state can change while the cover is still fading, so both conditions are
                // needed.
                return (root->state() == tovina::GameStates::MENU ||
                        root->state() == tovina::GameStates::SCREEN) &&
                       !root->introCover();
            },
            maxMs);
    }

    std::vector<Record> of(const std::string& kind) const {
        std::vector<Record> out;
        for (auto& r : records)
            if (r.kind == kind) out.push_back(r);
        return out;
    }
    // Records of a kind whose fields include every pair of `match`.
    std::vector<Record> matching(const std::string& kind, const nlohmann::json& match) const {
        std::vector<Record> out;
        for (auto& r : records) {
            if (r.kind != kind) continue;
            // Extra fields are ignored, and an empty match accepts all records of the kind. The
            // contains test keeps a missing key from being read.
            bool ok = true;
            for (auto& [k, v] : match.items())
                if (!r.fields.contains(k) || r.fields[k] != v) ok = false;
            if (ok) out.push_back(r);
        }
        return out;
    }
    // The first "trace" line that starts with `prefix`, or nullptr.
    const Record* traceLine(const std::string& prefix) const {
        // rfind with position 0 compares at the start alone. The pointer leads into records and
        // can dangle once another trace arrives, so use it before advancing the clock.
        for (auto& r : records)
            if (r.kind == "trace" && r.fields.value("msg", "").rfind(prefix, 0) == 0) return &r;
        return nullptr;
    }
    std::vector<int> stateWrites() const {
        std::vector<int> out;
        for (auto& r : of("state")) out.push_back(r.fields["to"].get<int>());
        return out;
    }
    std::vector<std::string> busTypes() const {
        std::vector<std::string> out;
        for (auto& r : of("bus")) out.push_back(r.fields.value("type", ""));
        return out;
    }
    // A position in the record list for since(): if 12 records exist now, since(12, kind) starts
    // with the thirteenth. It holds as long as records is not cleared.
    std::size_t mark() const { return records.size(); }
    std::vector<Record> since(std::size_t m, const std::string& kind) const {
        std::vector<Record> out;
        for (std::size_t i = m; i < records.size(); ++i)
            if (records[i].kind == kind) out.push_back(records[i]);
        return out;
    }

    rt::Stage& stage() { return runtime.stage(); }

    // Must stay declared before runtime, whose initialiser reads width and height from here;
    // members are built in declaration order.
    WorldOptions options;
    rt::Runtime runtime;
    ScratchDir scratch;
    std::string root_dir;
    std::shared_ptr<rt::MemoryStorage> storage;
    std::shared_ptr<rt::Dialogs> dialogs;
    rt::Platform platform;
    int sink = 0;
    int exits = 0;
    std::vector<Record> records;
    std::unique_ptr<rt::ClassSpace> space;
    std::unique_ptr<tovina::AppContext> context;
    std::shared_ptr<TestRoot> root;
};

}  // namespace shell_test
