/*
 * Turns a device kind string into a set of facts, and wraps those facts and the app's options in a
 * Device. The options are fixed at construction; only the keep-awake flag changes afterwards.
 * exit() and openURL() write their trace record before anything else, so a headless run leaves the
 * same records as a windowed one. SDL is reached only in window mode.
 */
#include "runtime/services/device.h"

#include <sys/utsname.h>

#include <SDL.h>

#include "runtime/core/trace.h"

namespace rt {

namespace {

std::string kernelRelease() {
    struct utsname u {};
    if (uname(&u) != 0) return "unknown";
    return u.release;
}

class DeviceImpl : public Device {
  public:
    explicit DeviceImpl(DeviceOptions o) : o_(std::move(o)) {}

    const DeviceFacts& facts() const override { return o_.facts; }

    void setKeepAwake(bool on) override {
        // Stored before the window check, so keepAwake() gives the last request in headless runs
        // too.
        keepAwake_ = on;
        if (!o_.window) return;
        if (on) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
    }
    bool keepAwake() const override { return keepAwake_; }

    void exit() override {
        Trace::record("exit", nlohmann::json::object());
        if (o_.onExit) o_.onExit();
    }

    void openURL(const std::string& url) override {
        Trace::record("url", {{"url", url}});
        if (!o_.window) return;
        if (!isOpenableURL(url)) {
            trace("device: not opening " + url);
            return;
        }
        if (SDL_OpenURL(url.c_str()) != 0)
            trace(std::string("device: SDL_OpenURL failed: ") + SDL_GetError());
    }

  private:
    DeviceOptions o_;
    bool keepAwake_ = false;
};

}  // namespace

std::optional<DeviceFacts> deviceFactsFor(const std::string& kind) {
    DeviceFacts f;
    if (kind == "android") {
        f.manufacturer = "Android Linux";
        f.os = "Android 13";
        f.touchScreen = true;
    } else if (kind == "desktop") {
        f.manufacturer = "Linux";
        f.os = "Linux " + kernelRelease();
        f.touchScreen = false;
    } else if (kind.rfind("ios:", 0) == 0 && kind.size() > 4) {
        // "ios:iPad2,5" gives model "iPad2,5" and os "iOS 17.0 iPad2,5"; a bare "ios:" has no
        // model and counts as unknown.
        f.model = kind.substr(4);
        f.manufacturer = "Apple iOS";
        f.os = "iOS 17.0 " + f.model;
        f.touchScreen = true;
    } else {
        return std::nullopt;
    }
    return f;
}

std::shared_ptr<Device> makeDevice(DeviceOptions options) {
    return std::make_shared<DeviceImpl>(std::move(options));
}

bool isOpenableURL(const std::string& url) {
    static const char* schemes[] = {"http://", "https://", "market://", "itms-apps://", "itms-appss://"};
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and fail the <= 0x20 test.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    for (const char* s : schemes) {
        std::string p(s);
        if (url.size() > p.size() && url.compare(0, p.size(), p) == 0) return true;
    }
    return false;
}

}  // namespace rt
