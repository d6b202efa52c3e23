/*
 * Builds configuration documents as XML text and reads them into ConfigVO objects. A test takes
 * the default parts, replaces the ones it is about and passes them to readConfig, which joins them
 * with makeDoc, parses the text and fills a new record set. Tests that need a whole document of
 * their own pass the XML directly.
 */
#pragma once
// Small configuration documents for tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/vobjects/ConfigVO.h"

namespace tovina::testing {

// The defaults fit together: the one screen names hand 0, and the one hand has that id.
struct DocParts {
    std::string config =
        "<slow:fps min=\"24\" max=\"30\"/><fast:fps min=\"50\" max=\"60\"/>"
        "<accelerometer><tiltmax x=\"0.3\" y=\"0.2\"/><tiltcenter x=\"0\" y=\"30\"/>"
        "<shiftmax x=\"142\" y=\"0\"/><useKeyboard>false</useKeyboard></accelerometer>"
        "<startScreen>0</startScreen>";
    std::string screens = "<screen id=\"0\"><cutscene handsID=\"0\"/></screen>";
    std::string hands = "<hand id=\"0\" url=\"h0.tvm\"/>";
    std::string soundsUrl = "assets/sound/";
    std::string sounds;
};

// The three prefixes are declared on the root, so any part may use them. Parts are pasted in
// unescaped and must already be valid XML.
inline std::string makeDoc(const DocParts& p) {
    return "<data xmlns:slow=\"ns.slow.zubri\" xmlns:fast=\"ns.fast.zubri\" xmlns:en=\"ns.en.zubri\">"
           "<config>" +
           p.config + "</config><screens>" + p.screens + "</screens><hands>" + p.hands +
           "</hands><sounds url=\"" + p.soundsUrl + "\">" + p.sounds + "</sounds></data>";
}

// Parses and reads a document into a new ConfigVO (with `screenCount` slots).
inline std::shared_ptr<ConfigVO> readConfig(const std::string& xml, unsigned screenCount = 0) {
    std::string error;
    auto doc = ConfigVO::parseDocument(xml, &error);
    // EXPECT is used because ASSERT cannot return from a function that has a result. After a
    // failed parse, init gets an empty element and the test goes on with default values.
    EXPECT_TRUE(doc) << error;
    auto config = std::make_shared<ConfigVO>();
    config->screenCount = screenCount;
    config->init(doc ? doc->root() : rt::xml::Element());
    return config;
}

inline std::shared_ptr<ConfigVO> readConfig(const DocParts& parts, unsigned screenCount = 0) {
    return readConfig(makeDoc(parts), screenCount);
}

// `n` minimal screen records with ids 0..n-1 and the given star count.
inline std::string screensOf(int n, int stars = 3) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "<screen id=\"" + std::to_string(i) + "\" stars=\"" + std::to_string(stars) +
             "\"><cutscene handsID=\"0\"/></screen>";
    return s;
}

}  // namespace tovina::testing
