/*
 * Sorts a device into system, family and performance class by searching two platform strings for
 * known parts. The detect() without arguments fetches the strings and passes them to the other,
 * which stores its findings in the ClassState of the current application context and returns
 * whether the device is supported. Forced values must be set in that state before detection, and
 * toString shows what the last detection left there.
 */
#include "game/utils/DeviceDetectUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "game/model/AppContext.h"
#include "game/utils/TextValues.h"
#include "runtime/core/numbers.h"
#include "runtime/services/platform.h"

namespace tovina {

namespace {

std::string lower(std::string s) {
    // tolower is undefined for negative values, so the characters are taken as unsigned.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The part after the last comma read as a number (the whole text without a comma); NaN when it is
// not a number, so every comparison with it fails.
double modelNumber(const std::string& o) {
    // For "ipad2,5" the tail is "5" and the result 5.
    std::size_t comma = o.rfind(',');
    std::string tail = comma == std::string::npos ? o : o.substr(comma + 1);
    if (rt::trim(tail).empty()) return NAN;
    return TextValues::toNumber(tail).value_or(NAN);
}

}  // namespace

DeviceDetectUtils::ClassState& DeviceDetectUtils::classState() {
    return AppContext::current().get<ClassState>();
}

bool DeviceDetectUtils::detect() {
    rt::Platform* p = rt::Platform::currentOrNull();
    // Without a platform or device both strings are empty, so detection then fails unless forced
    // values are set.
    if (p && p->device) {
        const auto& f = p->device->facts();
        return detect(f.manufacturer, f.os);
    }
    return detect("", "");
}

bool DeviceDetectUtils::detect(const std::string& manufacturer, const std::string& operatingSystem) {
    ClassState& s = classState();
    std::string m = lower(manufacturer);
    std::string o = lower(operatingSystem);
    // Forced values replace the strings after lowering and are not lowered themselves, so they
    // must be given in lower case to match.
    if (!s.forceSystem.empty()) m = s.forceSystem;
    if (!s.forceDevice.empty()) o = s.forceDevice;
    s.manufacturer = m;
    bool supported = true;

    if (has(m, "ios")) {
        s.os = OS_IOS;
        const double n = modelNumber(o);
        auto set = [&](const char* dev, std::string version, const char* perf) {
            s.device = dev;
            s.deviceVersion = std::move(version);
            s.performance = perf;
        };
        // The first part found decides. The number separates models that share a part: "ipad2,5"
        // has 5 and becomes IPAD_MINI, "ipad2,1" stays IPAD_2, and so does a text whose number is
        // NaN.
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
            // A model without a case above still counts as supported with high performance; only
            // its family is recorded, and deviceVersion is not written.
            if (has(o, IPHONE))
                s.device = IPHONE;
            else if (has(o, IPAD))
                s.device = IPAD;
            else if (has(o, IPOD))
                s.device = IPOD;
            s.performance = PERFORMANCE_HIGH;
        }
    } else if (has(m, "android")) {
        // Mobile systems are recognised by the manufacturer string, the desktop ones below by the
        // operating system string.
        s.os = OS_ANDROID;
        s.performance = PERFORMANCE_LOW;
    } else if (has(o, "windows")) {
        s.os = OS_WINDOWS;
        s.device = DESKTOP;
        s.isDesktop = true;
        s.performance = PERFORMANCE_LOW;
    } else if (has(o, "mac")) {
        s.os = OS_MAC;
        s.device = DESKTOP;
        s.isDesktop = true;
        s.performance = PERFORMANCE_LOW;
    } else if (has(o, "linux")) {
        // A Linux desktop counts like the other desktop systems.
        s.os = OS_LINUX;
        s.device = DESKTOP;
        s.isDesktop = true;
        s.performance = PERFORMANCE_LOW;
    } else {
        supported = false;
    }
    return supported;
}

std::string DeviceDetectUtils::toString() {
    const ClassState& s = classState();
    return "DETECT\n\tmanufacturer: " + s.manufacturer + "\n\tos: " + s.os + "\n\tdevice: " + s.device +
           "\n\tperformance: " + s.performance;
}

}  // namespace tovina
