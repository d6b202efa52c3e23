// Device detection table.
#include <gtest/gtest.h>

#include "foundation_fixture.h"
#include "game/utils/DeviceDetectUtils.h"

namespace tovina::testing {
namespace {

using DetectTest = FoundationTest;

// The first two fields are the input, supported is the expected return value and the rest are what
// detect leaves in classState(). An empty string means the field is expected to be empty.
struct DetectCase {
    const char* manufacturer;
    const char* os;
    bool supported;
    const char* osResult;
    const char* device;
    const char* version;
    const char* performance;
    bool desktop;
};

// Neighbouring rows show which version key wins. iPad2,5 has its own key ipad2,5 while iPad2,1
// falls back to ipad2, and iPad3,6 lands on ipad3,4 while iPad3,1 gives ipad3. iPhone1,2 is
// refused but still leaves os as ios, and iPhone10,3 is accepted with high performance but no
// version.
TEST_F(DetectTest, Table) {
    const DetectCase cases[] = {
        {"Apple iOS", "iPhone OS 6.1 iPad2,5", true, "ios", "ipad", "ipad2,5", "high", false},
        {"Apple iOS", "iPhone OS 6.1 iPad2,1", true, "ios", "ipad", "ipad2", "high", false},
        {"Apple iOS", "iPhone OS 6.1 iPad3,6", true, "ios", "ipad", "ipad3,4", "high", false},
        {"Apple iOS", "iPhone OS 6.1 iPad3,1", true, "ios", "ipad", "ipad3", "high", false},
        {"Apple iOS", "iPhone OS 5.0 iPhone2,1", true, "ios", "iphone", "iphone2", "low", false},
        {"Apple iOS", "iPhone OS 5.0 iPhone3,1", true, "ios", "iphone", "iphone3", "low", false},
        {"Apple iOS", "iPhone OS 5.0 iPad1,1", true, "ios", "ipad", "ipad1", "low", false},
        {"Apple iOS", "iPhone OS 5.0 iPod3,1", true, "ios", "ipod", "ipod3", "low", false},
        {"Apple iOS", "iPhone OS 5.0 iPod4,1", true, "ios", "ipod", "ipod4", "low", false},
        {"Apple iOS", "iPhone OS 6.0 iPhone4,1", true, "ios", "iphone", "iphone4", "high", false},
        {"Apple iOS", "iPhone OS 6.0 iPhone5,2", true, "ios", "iphone", "iphone5", "high", false},
        {"Apple iOS", "iPhone OS 6.0 iPod5,1", true, "ios", "ipod", "ipod5", "high", false},
        {"Apple iOS", "iPhone OS 3.1 iPhone1,2", false, "ios", "", "", "", false},
        {"Apple iOS", "iPhone OS 3.1 iPhone1,1", false, "ios", "", "", "", false},
        {"Apple iOS", "iPhone OS 3.1 iPod2,1", false, "ios", "", "", "", false},
        {"Apple iOS", "iPhone OS 11 iPhone10,3", true, "ios", "iphone", "", "high", false},
        {"Apple iOS", "iPhone OS 11 Watch1,1", true, "ios", "iphone", "", "high", false},  // "iphone os"
        // No comma: the whole text is not a number, so the shorter key is taken.
        {"Apple iOS", "ipad2", true, "ios", "ipad", "ipad2", "high", false},
        {"Android Linux", "Android 13", true, "android", "", "", "low", false},
        {"Microsoft", "Windows 10", true, "windows", "desktop", "", "low", true},
        {"Apple", "Mac OS 14", true, "mac", "desktop", "", "low", true},
        {"Linux", "Linux 6.1.0", true, "linux", "desktop", "", "low", true},
        {"Acme", "Plan9", false, "", "", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.manufacturer) + " / " + c.os);
        // A new context per row starts from reset fields, so the empty results expected for Acme
        // cannot be spoiled by what the Linux row stored.
        AppContext fresh;
        EXPECT_EQ(DeviceDetectUtils::detect(c.manufacturer, c.os), c.supported);
        EXPECT_EQ(DeviceDetectUtils::classState().os, c.osResult);
        EXPECT_EQ(DeviceDetectUtils::classState().device, c.device);
        EXPECT_EQ(DeviceDetectUtils::classState().deviceVersion, c.version);
        EXPECT_EQ(DeviceDetectUtils::classState().performance, c.performance);
        EXPECT_EQ(DeviceDetectUtils::classState().isDesktop, c.desktop);
    }
}

TEST_F(DetectTest, ForcedStringsWinOverTheDevice) {
    // Set before detect, which must prefer them to the strings passed in. The same arguments give
    // an empty device in the table, so ipad and ipad1 prove the override; low is the result in
    // both cases and proves nothing by itself.
    DeviceDetectUtils::classState().forceSystem = "ios";
    DeviceDetectUtils::classState().forceDevice = "ipad1";
    EXPECT_TRUE(DeviceDetectUtils::detect("Android Linux", "Android 13"));
    EXPECT_EQ(DeviceDetectUtils::classState().device, "ipad");
    EXPECT_EQ(DeviceDetectUtils::classState().deviceVersion, "ipad1");
    EXPECT_EQ(DeviceDetectUtils::classState().performance, "low");
}

TEST_F(DetectTest, ReadsThePlatformsDeviceFacts) {
    EXPECT_TRUE(DeviceDetectUtils::detect());  // the world's device is an Android one
    EXPECT_EQ(DeviceDetectUtils::classState().os, "android");
    // rfind limited to position 0 is a starts-with check: it gives 0 when the text begins with
    // DETECT and npos otherwise.
    EXPECT_EQ(DeviceDetectUtils::toString().rfind("DETECT", 0), 0u);
}

// A plain TEST without the fixture, since each kind needs a World of its own and the fixture
// already supplies one.
TEST(DetectPlatforms, EveryDeviceKindOfTheAppIsSupported) {
    for (const char* kind : {"android", "desktop", "ios:iPad2,5", "ios:iPhone4,1"}) {
        SCOPED_TRACE(kind);
        // Must exist before detect() asks for the device facts, and is destroyed at the end of the
        // pass, before the next kind is set up.
        World world(kind);
        EXPECT_TRUE(DeviceDetectUtils::detect());
    }
}

}  // namespace
}  // namespace tovina::testing
