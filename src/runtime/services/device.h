#pragma once
// Device facts and life cycle.
//
// Kinds (the app's --device flag):
//   "android"    manufacturer "Android Linux", os "Android 13", touch screen
//   "desktop"    manufacturer "Linux", os "Linux <kernel release>", no touch screen
//   "ios:MODEL"  manufacturer "Apple iOS", os "iOS 17.0 MODEL" (the hardware identifier last, e.g.
//                "iPad2,5"), model MODEL, touch screen
// Records: "exit" {} on exit(); "url" {url} on openURL().
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/services/platform.h"

namespace rt {

// Facts of a kind; nullopt for an unknown kind. Language, version and screen size keep their
// defaults: the app sets them.
std::optional<DeviceFacts> deviceFactsFor(const std::string& kind);

struct DeviceOptions {
    DeviceFacts facts;
    // Window mode: keep-awake drives the screen saver and openURL opens the system browser.
    bool window = false;
    // What exit() does after its record (the app decides; nothing when empty).
    std::function<void()> onExit;
};

std::shared_ptr<Device> makeDevice(DeviceOptions options);

// Whether openURL hands the address to the system: http, https and store schemes only, no
// control characters or spaces.
bool isOpenableURL(const std::string& url);

}  // namespace rt
