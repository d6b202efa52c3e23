#pragma once
// Platform services the game reaches through one Platform object. Each is an interface with a
// real backend (SDL) and a recording backend (headless runs and tests). Every completion is
// delivered on the main loop (Runtime::post), never inside the call that started it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/core/event.h"

namespace rt {

// ---- Shared storage -------------------------------------------------------------------------
// A named persistent object of string and integer values. `getLocal(name, path)` returns the same
// object for the same (name, path) within a run. Values are kept in memory and written by flush.
using StoredValue = std::variant<std::string, std::int64_t>;

class SharedObject {
  public:
    virtual ~SharedObject() = default;
    virtual const std::string& name() const = 0;
    virtual bool has(const std::string& key) const = 0;
    virtual std::optional<StoredValue> get(const std::string& key) const = 0;
    std::optional<std::string> getString(const std::string& key) const;
    std::optional<std::int64_t> getInt(const std::string& key) const;
    virtual void set(const std::string& key, StoredValue v) = 0;  // "store" trace record
    virtual void remove(const std::string& key) = 0;
    virtual void clear() = 0;
    virtual std::vector<std::string> keys() const = 0;
    // Writes atomically (temporary file, fsync, rename); false on failure ("flush" trace record).
    virtual bool flush() = 0;
};

class Storage {
  public:
    virtual ~Storage() = default;
    virtual std::shared_ptr<SharedObject> getLocal(const std::string& name,
                                                   const std::string& path = "/") = 0;
};

// ---- Sound ----------------------------------------------------------------------------------
constexpr int LOOP_FOREVER = 2147483647;

class SoundChannel {
  public:
    virtual ~SoundChannel() = default;
    virtual double volume() const = 0;
    virtual void setVolume(double v) = 0;  // applied at once ("volume" trace record)
    virtual void stop() = 0;               // no completion after stop
    virtual double position() const = 0;   // ms
    virtual bool playing() const = 0;
    // Called once on the main loop when the sound ends by itself (never for endless loops).
    std::function<void()> onComplete;
};

class Sound {
  public:
    virtual ~Sound() = default;
    virtual const std::string& url() const = 0;
    virtual double length() const = 0;  // ms; 0 until loaded
    virtual bool loaded() const = 0;
    virtual bool failed() const = 0;
    // nullptr when the sound cannot play (not loaded, failed, no free channel).
    virtual std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 0, double volume = 1) = 0;
    // Completion of the load, on the main loop: true on success.
    std::function<void(bool ok)> onLoaded;
};

class Audio {
  public:
    virtual ~Audio() = default;
    // Starts loading a file (relative to the asset folder; paths leaving it fail).
    virtual std::shared_ptr<Sound> load(const std::string& url) = 0;
    virtual double globalVolume() const = 0;
    virtual void setGlobalVolume(double v) = 0;
};

// ---- Dialogs (action sheets) ----------------------------------------------------------------
struct DialogAction {
    std::string label;
    std::string style;  // "default", "cancel", "destructive"
};

struct DialogRequest {
    int id = 0;
    std::string title, message;
    std::vector<DialogAction> actions;
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Shows the sheet; a sheet still open is replaced without a result. "dialog" {op: show}.
    virtual void show(const DialogRequest& sheet) = 0;
    virtual bool isOpen() const = 0;
    virtual std::optional<DialogRequest> openDialog() const = 0;
    // Platform side (script `dialog` command, a tap on a drawn sheet): answer the open dialog. False when
    // no dialog is open or the index is out of range. "dialog" {op: close|cancel}.
    virtual bool answer(int index) = 0;
    virtual bool cancel() = 0;
    // Delivered on the main loop.
    std::function<void(int id, int index)> onClosed;
    std::function<void(int id)> onCancelled;
};

// ---- Device facts and life cycle -----------------------------------------------------------
struct DeviceFacts {
    std::string os;            // e.g. "Linux 6.1", "Android 13", "iPhone OS 17.0"
    std::string manufacturer;  // e.g. "Android Linux", "Apple iOS", "Linux"
    std::string model;         // e.g. "iPad4,1"
    std::string language = "en";
    std::string version = "1.0.0";
    bool touchScreen = false;
    int screenWidth = 1024, screenHeight = 768;
};

class Device : public EventDispatcher {
  public:
    virtual const DeviceFacts& facts() const = 0;
    virtual void setKeepAwake(bool on) = 0;
    virtual bool keepAwake() const = 0;
    virtual void exit() = 0;                           // "exit" trace record
    virtual void openURL(const std::string& url) = 0;  // "url" trace record
    // Life cycle notices dispatched on this object: Event::ACTIVATE, Event::DEACTIVATE, "suspend".
    // The app calls these when the OS (or a script) reports the change.
    static constexpr const char* SUSPEND = "suspend";
    void activate();
    void deactivate();
    void suspend();
};

// ---- Accelerometer ----------------------------------------------------------------------------
class AccelerometerEvent : public Event {
  public:
    AccelerometerEvent(double x, double y, double z, double ts)
        : Event(UPDATE), accelerationX(x), accelerationY(y), accelerationZ(z), timestamp(ts) {}
    double accelerationX, accelerationY, accelerationZ, timestamp;
    static constexpr const char* UPDATE = "update";
};

class Accelerometer : public EventDispatcher {
  public:
    virtual bool isSupported() const = 0;
    virtual void setRequestedUpdateInterval(double ms) = 0;
};

// ---- The Platform object ---------------------------------------------------------------------
struct Platform {
    std::shared_ptr<Storage> storage;
    std::shared_ptr<Audio> audio;
    std::shared_ptr<Dialogs> dialogs;
    std::shared_ptr<Device> device;
    std::shared_ptr<Accelerometer> accelerometer;
    std::string assetRoot;  // the folder every relative asset path is resolved in

    static Platform& current();  // the one installed by the app or a test; aborts when none
    static Platform* currentOrNull();
    static void install(Platform* p);  // nullptr uninstalls; the caller keeps `p` alive
};

}  // namespace rt
