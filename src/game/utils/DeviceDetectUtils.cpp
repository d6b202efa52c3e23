#include "game/utils/DeviceDetectUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "game/utils/TextValues.h"
#include "runtime/core/numbers.h"
#include "runtime/services/platform.h"

namespace tovina {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The part after the last comma read as a number (the whole text without a comma); NaN when it is
// not a number, so every comparison with it fails.
double modelNumber(const std::string& o) {
    std::size_t comma = o.rfind(',');
    std::string tail = comma == std::string::npos ? o : o.substr(comma + 1);
    if (rt::trim(tail).empty()) return NAN;
    return TextValues::toNumber(tail).value_or(NAN);
}

}  // namespace

bool DeviceDetectUtils::detect() {
    rt::Platform* p = rt::Platform::currentOrNull();
    if (p && p->device) {
        const auto& f = p->device->facts();
        return detect(f.manufacturer, f.os);
    }
    return detect("", "");
}

bool DeviceDetectUtils::detect(const std::string& manufacturer, const std::string& operatingSystem) {
    std::string m = lower(manufacturer);
    std::string o = lower(operatingSystem);
    if (!forceSystem.empty()) m = forceSystem;
    if (!forceDevice.empty()) o = forceDevice;
    manufacturer_ = m;
    bool supported = true;

    if (has(m, "ios")) {
        os = OS_IOS;
        const double n = modelNumber(o);
        auto set = [&](const char* dev, std::string version, const char* perf) {
            device = dev;
            deviceVersion = std::move(version);
            performance = perf;
        };
        if (has(o, IPHONE_3GS))
            set(IPHONE, IPHONE_3GS, PERFORMANCE_LOW);
        else if (has(o, IPHONE_4))
            set(IPHONE, IPHONE_4, PERFORMANCE_LOW);
        else if (has(o, IPAD_1))
            set(IPAD, IPAD_1, PERFORMANCE_LOW);
        else if (has(o, IPOD_3))
            set(IPOD, IPOD_3, PERFORMANCE_LOW);
        else if (has(o, IPOD_4))
            set(IPOD, IPOD_4, PERFORMANCE_LOW);
        else if (has(o, IPHONE_4S))
            set(IPHONE, IPHONE_4S, PERFORMANCE_HIGH);
        else if (has(o, IPHONE_5))
            set(IPHONE, IPHONE_5, PERFORMANCE_HIGH);
        else if (has(o, IPAD_2))
            set(IPAD, n >= 5 ? IPAD_MINI : IPAD_2, PERFORMANCE_HIGH);
        else if (has(o, IPAD_3))
            set(IPAD, n >= 4 ? IPAD_4 : IPAD_3, PERFORMANCE_HIGH);
        else if (has(o, IPOD_5))
            set(IPOD, IPOD_5, PERFORMANCE_HIGH);
        else if (has(o, IPHONE_1) || has(o, IPHONE_3G) || has(o, IPOD_1) || has(o, IPOD_2))
            supported = false;
        else {
            if (has(o, IPHONE))
                device = IPHONE;
            else if (has(o, IPAD))
                device = IPAD;
            else if (has(o, IPOD))
                device = IPOD;
            performance = PERFORMANCE_HIGH;
        }
    } else if (has(m, "android")) {
        os = OS_ANDROID;
        performance = PERFORMANCE_LOW;
    } else if (has(o, "windows")) {
        os = OS_WINDOWS;
        device = DESKTOP;
        isDesktop = true;
        performance = PERFORMANCE_LOW;
    } else if (has(o, "mac")) {
        os = OS_MAC;
        device = DESKTOP;
        isDesktop = true;
        performance = PERFORMANCE_LOW;
    } else if (has(o, "linux")) {
        // A Linux desktop counts like the other desktop systems.
        os = OS_LINUX;
        device = DESKTOP;
        isDesktop = true;
        performance = PERFORMANCE_LOW;
    } else {
        supported = false;
    }
    return supported;
}

std::string DeviceDetectUtils::toString() {
    return "DETECT\n\tmanufacturer: " + manufacturer_ + "\n\tos: " + os + "\n\tdevice: " + device +
           "\n\tperformance: " + performance;
}

void DeviceDetectUtils::resetClassState() {
    os.clear();
    device.clear();
    deviceVersion.clear();
    performance.clear();
    isDesktop = false;
    forceSystem.clear();
    forceDevice.clear();
    manufacturer_.clear();
}

}  // namespace tovina
