/*
 * Checks the description of the emulated device, its life-cycle events, which addresses may be
 * opened, and when accelerometer readings reach their listeners. Device facts are looked up from a
 * kind string and handed to makeDevice, whose effects are then read from events, a callback and
 * the trace. The accelerometer tests feed readings by hand and advance the virtual clock, so
 * sample times can be compared exactly.
 */
#include <gtest/gtest.h>

#include "helpers.h"
#include "runtime/services/accelerometer.h"
#include "runtime/services/device.h"

using namespace svc_test;

namespace {

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
std::string lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, and char may be signed, so
    // each character goes through unsigned char first.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(DeviceKinds, FactsPerKind) {
    struct Case {
        std::string kind, manufacturer, osPrefix, model;
        bool touch;
    };
    const Case cases[] = {
        {"android", "Android Linux", "Android 13", "", true},
        {"desktop", "Linux", "Linux ", "", false},
        {"ios:iPad2,5", "Apple iOS", "iOS ", "iPad2,5", true},
        {"ios:iPhone10,3", "Apple iOS", "iOS ", "iPhone10,3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto f = rt::deviceFactsFor(c.kind);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->manufacturer, c.manufacturer);
        // rfind with start position 0 can match only at the very beginning, which makes this a
        // prefix test.
        EXPECT_EQ(f->os.rfind(c.osPrefix, 0), 0u) << f->os;
        EXPECT_EQ(f->model, c.model);
        EXPECT_EQ(f->touchScreen, c.touch);
    }
    // Kinds are matched with case, so "Android" is unknown, and an iOS kind needs a model after
    // the colon.
    for (const std::string bad : {"", "ios:", "ios", "windows", "Android"}) {
        EXPECT_FALSE(rt::deviceFactsFor(bad).has_value()) << bad;
    }
}

// What the start-up detection reads: the manufacturer names the platform family, and the iOS
// system string ends with the hardware identifier (its number after the last comma), without
// naming another family.
TEST(DeviceKinds, StringsFitTheDetection) {
    auto android = *rt::deviceFactsFor("android");
    EXPECT_TRUE(contains(lower(android.manufacturer), "android"));
    EXPECT_FALSE(contains(lower(android.manufacturer), "ios"));

    auto desktop = *rt::deviceFactsFor("desktop");
    for (const char* family : {"ios", "android"}) EXPECT_FALSE(contains(lower(desktop.manufacturer), family));
    EXPECT_TRUE(contains(lower(desktop.os), "linux"));

    auto ipad = *rt::deviceFactsFor("ios:iPad3,6");
    EXPECT_TRUE(contains(lower(ipad.manufacturer), "ios"));
    std::string os = lower(ipad.os);
    // "ipad3,6" is seven characters long; taking the last seven shows that nothing follows the
    // identifier.
    EXPECT_EQ(os.substr(os.size() - 7), "ipad3,6");
    EXPECT_EQ(os.substr(os.rfind(',') + 1), "6");
    for (const char* other : {"iphone", "ipod"}) EXPECT_FALSE(contains(os, other));
}

class DeviceTest : public ServicesTest {};

TEST_F(DeviceTest, LifeCycleNotices) {
    // The third member is the exit handler; this test never calls exit(), so it passes none.
    auto device = rt::makeDevice({*rt::deviceFactsFor("android"), false, nullptr});
    std::vector<std::string> seen;
    // The listeners are added in a different order from the calls below, so the expected list
    // proves that events follow the calls. Each call has to dispatch exactly one event, and at
    // once, as the clock is not advanced.
    for (const char* type : {rt::Event::ACTIVATE, rt::Event::DEACTIVATE, rt::Device::SUSPEND}) {
        device->addEventListener(type, [&seen](rt::Event& e) { seen.push_back(e.type()); });
    }
    device->deactivate();
    device->suspend();
    device->activate();
    EXPECT_EQ(seen, (std::vector<std::string>{"deactivate", "suspend", "activate"}));
}

TEST_F(DeviceTest, ExitAndUrlAreRecorded) {
    int exits = 0;
    // exit() reports to this callback and writes a record instead of ending the process, so the
    // test can go on and count the calls.
    auto device = rt::makeDevice({*rt::deviceFactsFor("desktop"), false, [&exits] { ++exits; }});
    device->openURL("market://details?id=x");
    device->exit();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(log.of("url").at(0).fields, (nlohmann::json{{"url", "market://details?id=x"}}));
    EXPECT_EQ(log.of("exit").size(), 1u);
    device->setKeepAwake(true);
    EXPECT_TRUE(device->keepAwake());
}

TEST(DeviceUrls, OnlyWebAndStoreAddressesAreOpened) {
    struct Case {
        std::string url;
        bool open;
    };
    // Besides one of the accepted schemes, an address needs something after the slashes and may
    // hold no space or line break. "--help" has no scheme and is refused as well.
    const Case cases[] = {
        {"https://example.com/page", true},
        {"http://example.com", true},
        {"market://details?id=com.example", true},
        {"itms-apps://itunes.apple.com/app/id1", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://a b", false},
        {"https://a\nb", false},
        {"--help", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::isOpenableURL(c.url), c.open) << c.url;
}

class AccelerometerTest : public ServicesTest {
  protected:
    void listen(rt::Accelerometer& a) {
        a.addEventListener(rt::AccelerometerEvent::UPDATE, [this](rt::Event& e) {
            // The downcast relies on UPDATE being dispatched with AccelerometerEvent objects only.
            auto& ae = static_cast<rt::AccelerometerEvent&>(e);
            samples.push_back({ae.accelerationX, ae.accelerationY, ae.accelerationZ, ae.timestamp});
        });
    }
    // One entry per event: x, y, z, then the timestamp in milliseconds of the runtime clock.
    std::vector<std::array<double, 4>> samples;
};

TEST_F(AccelerometerTest, NoneByDefault) {
    auto a = rt::makeNoAccelerometer();
    EXPECT_FALSE(a->isSupported());
}

TEST_F(AccelerometerTest, FeedDispatchesAtOnceWithoutAnInterval) {
    auto a = rt::makeScriptedAccelerometer();
    EXPECT_TRUE(a->isSupported());
    listen(*a);
    runtime.advance(40);
    // With no interval set, the event is dispatched inside feed() itself, stamped with the current
    // time of 40 ms.
    a->feed(0.1, 0.2, 0.9);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0], (std::array<double, 4>{0.1, 0.2, 0.9, 40}));
}

TEST_F(AccelerometerTest, IntervalDispatchesTheLatestReading) {
    auto a = rt::makeScriptedAccelerometer();
    a->setRequestedUpdateInterval(100);
    listen(*a);
    // The tick at 100 ms passes without an event, because there is no reading to send yet. The
    // reading fed at 150 then waits for the tick at 200 and carries that tick's time, not the time
    // it was fed.
    runtime.advance(150);
    EXPECT_TRUE(samples.empty());  // nothing fed yet
    a->feed(0.3, 0, 1);
    EXPECT_TRUE(samples.empty());
    runtime.advance(50);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0], (std::array<double, 4>{0.3, 0, 1, 200}));
    a->feed(-0.3, 0, 1);
    // Ticks at 300 and 400 both send the reading fed at 200: an unchanged reading is repeated on
    // every tick, which brings the total to three.
    runtime.advance(200);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[2], (std::array<double, 4>{-0.3, 0, 1, 400}));
}

TEST_F(AccelerometerTest, NoListenerNoTicks) {
    auto a = rt::makeScriptedAccelerometer();
    a->setRequestedUpdateInterval(10);
    // Fed before anyone listens, and still the reading that later ticks send.
    a->feed(1, 1, 1);
    auto id =
        a->addEventListener(rt::AccelerometerEvent::UPDATE, [this](rt::Event&) { samples.push_back({}); });
    // With the listener added at time 0, ticks fall at 10 and 20 ms within these 25, hence two
    // samples. The listener pushes empty entries because only their number matters here.
    runtime.advance(25);
    EXPECT_EQ(samples.size(), 2u);
    // Removal takes the id that addEventListener returned. The next 100 ms would hold ten more
    // ticks, and none may reach the removed listener.
    a->removeEventListener(rt::AccelerometerEvent::UPDATE, id);
    runtime.advance(100);
    EXPECT_EQ(samples.size(), 2u);
}

}  // namespace
