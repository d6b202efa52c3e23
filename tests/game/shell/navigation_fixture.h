/*
 * Prepares a small world for tests that press navigation controls and then read what the program
 * did. The fixture's constructor registers the program classes, parses a generated artwork movie
 * into the test's class space, fills the model's configuration, pins the frame rate and screen
 * size, and puts a container sprite on the stage. A test then presses stage points or object
 * centres, and the reader methods turn the kit's log into plain lists by record kind. Model, bus
 * and language are shared instances held by reference, so a test changes the same objects the
 * program reads.
 */
#pragma once
// Shared pieces of the navigation bar and device command tests: the library artwork of the
// language switch, showcase, store buttons and parental gate in a class space of the test, a
// configuration with every screen slot, the display layers on the stage, and the bus as a list.
#include <memory>
#include <string>
#include <vector>

#include "game/events/GameDispatcher.h"
#include "game/foundation/config_docs.h"
#include "game/kit/kit_fixture.h"
#include "game/model/GameModel.h"
#include "game/model/LanguageModel.h"
#include "game/model/ScreenSize.h"
#include "game/params/FPSParams.h"
#include "game/params/GameStates.h"
#include "game/view/ProgramClasses.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/movie_format.h"

namespace nav_test {

// The gate is 400 by 300; answer button k (40 by 40) stands at (20 + 60 (k - 1), 200) with its
// text over it, the close button at (350, 10). Store artwork: 200 by 80 (title), 180 by 90
// (story screens); the showcase button 40 by 40.
inline std::string artworkMovie() {
    // The answer row is built first and spliced into the gate after the background and the task
    // text, so the answers come later in child order than the background they stand on.
    std::string gate;
    // Names count from 1. For k = 3 the x is 20 + 60 * 2 = 140, so the button covers 140 to 180
    // and the next starts at 200; the sixth ends at 360, inside the gate's 400.
    for (int k = 1; k <= 6; ++k) {
        const std::string x = std::to_string(20 + 60 * (k - 1));
        gate += "<place symbol=\"AnswerButton\" name=\"a" + std::to_string(k) + "_btn\" x=\"" + x +
                "\" y=\"200\"/><place symbol=\"AnswerText\" name=\"a" + std::to_string(k) + "_txt\" x=\"" +
                x + "\" y=\"210\"/>";
    }
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<movie version="1">
  <symbol name="Box40" kind="shape"><rect width="40" height="40" color="#336699"/></symbol>
  <symbol name="LangButton" class="TwoFrameButton" kind="clip" frames="2"><place symbol="Box40" name="box"/></symbol>
  <symbol name="OptionsButton" class="SimpleTouchButton" kind="clip"><place symbol="Box40" name="box"/></symbol>
  <symbol name="NavigationBottom" class="NavigationBottomLeft" kind="clip">
    <place symbol="OptionsButton" name="options_btn"/>
    <place symbol="LangButton" name="pl_btn" x="50"/>
    <place symbol="LangButton" name="en_btn" x="100"/>
  </symbol>
  <symbol name="ShowcaseBTN" class="ShowcaseButton" kind="clip"><place symbol="Box40" name="box"/></symbol>
  <symbol name="StoreStartBox" kind="shape"><rect width="200" height="80" color="#2E7D32"/></symbol>
  <symbol name="AppstoreStartClip" kind="clip"><place symbol="StoreStartBox" name="box"/></symbol>
  <symbol name="StoreScreenBox" kind="shape"><rect width="180" height="90" color="#2E7D32"/></symbol>
  <symbol name="AppstoreScreenClip" kind="clip"><place symbol="StoreScreenBox" name="box"/></symbol>
  <symbol name="AnswerButton" class="CoreTapButton" kind="clip"><place symbol="Box40" name="box"/></symbol>
  <symbol name="AnswerText" kind="text"><text width="40" height="20">?</text></symbol>
  <symbol name="TaskText" kind="text"><text width="200" height="40">?</text></symbol>
  <symbol name="GateBack" kind="shape"><rect width="400" height="300" color="#EEEEEE"/></symbol>
  <symbol name="ParentalControlPopup" class="ParentalPopupCore" kind="clip">
    <place symbol="GateBack" name="bg"/>
    <place symbol="TaskText" name="task_txt" x="100" y="60"/>
    )" + gate +
           R"(
    <place symbol="AnswerButton" name="close_btn" x="350" y="10"/>
  </symbol>
</movie>
)";
}

struct BusRecord {
    std::string type, name;
    int screenID = -1;
};

class ShellUiTest : public kit_test::KitTest {
  protected:
    ShellUiTest()
        : model(tovina::GameModel::getInstance()),
          bus(tovina::GameDispatcher::getInstance()),
          languages(tovina::LanguageModel::getInstance()) {
        // Registered before the artwork is added to the class space, because its symbols name
        // program classes such as TwoFrameButton.
        tovina::ProgramClasses::registerAll();
        std::string error;
        auto movie = rt::parseMovie(artworkMovie(), "artwork.tvm", &error);
        // A fatal ASSERT cannot be used in a constructor, so a parse error is reported here and
        // the check below keeps the empty result from being dereferenced.
        EXPECT_TRUE(movie) << error;
        if (movie) space.add(std::move(*movie), assets.str());

        tovina::testing::DocParts parts;
        // The same slot count goes into the screen documents and into the reader, so the two have
        // to change together.
        parts.screens = tovina::testing::screensOf(tovina::GameModel::SCREEN_SLOTS);
        model.config = tovina::testing::readConfig(parts, tovina::GameModel::SCREEN_SLOTS);
        // With min and max equal the frame rate has no range to move in and stays at 30.
        tovina::FPSParams::classState().min = 30;
        tovina::FPSParams::classState().max = 30;
        setScreenSize(1024, 768);

        // The model and the stage hold the same sprite, so what the program adds through the model
        // shows on the stage.
        model.containers = rt::makeNamed<rt::Sprite>("containers");
        stage().addChild(model.containers);
    }

    // Width and height must be written before update(), which works from them; a change without
    // that call would leave the derived sizes stale.
    static void setScreenSize(int w, int h) {
        tovina::ScreenSize::classState().width = w;
        tovina::ScreenSize::classState().height = h;
        tovina::ScreenSize::update();
    }

    // The bus since the last clear: event types, with the sound name for sound requests.
    std::vector<std::string> busTypes() const {
        std::vector<std::string> out;
        for (const auto& r : log.of("bus")) {
            std::string type = r.fields.value("type", "");
            // The checks run in this order because reading an absent key of a const JSON object is
            // undefined and get throws on a value that is not a string. Type T with name n gives
            // "T:n"; a missing or empty name gives plain T.
            if (r.fields.contains("name") && r.fields["name"].is_string() &&
                !r.fields["name"].get<std::string>().empty())
                type += ":" + r.fields["name"].get<std::string>();
            out.push_back(type);
        }
        return out;
    }
    std::vector<std::string> traceLines() const {
        std::vector<std::string> out;
        // A record without a message still adds an empty line, so the list keeps one entry per
        // trace record.
        for (const auto& r : log.of("trace")) out.push_back(r.fields.value("msg", ""));
        return out;
    }
    std::vector<std::string> urls() const {
        std::vector<std::string> out;
        for (const auto& r : log.of("url")) out.push_back(r.fields.value("url", ""));
        return out;
    }
    // Drops bus, trace and url records together, so read what is still needed before the call.
    void clearLog() { log.records.clear(); }

    void press(double x, double y) { stage().pointerDown(x, y); }
    void release(double x, double y) { stage().pointerUp(x, y); }
    // No frame runs between press and release, so both fall at the same virtual time.
    void tap(double x, double y) {
        press(x, y);
        release(x, y);
    }
    // Presses and releases the middle of an object on the stage.
    void tapCentre(const rt::DisplayObject& o) {
        // Bounds are taken in stage coordinates, so the offsets and scales of the parents are
        // included. A 40 by 40 box whose bounds start at (50, 0) is tapped at (70, 20).
        const rt::Rect b = o.getBounds(&stage());
        tap(b.x + b.width / 2, b.y + b.height / 2);
    }
    // A locale other than PL selects English. The method sends no event itself, so a test that
    // needs listeners to react must dispatch the change.
    void setLanguage(const std::string& locale) {
        languages.language = locale == tovina::LanguageModel::PL ? tovina::LanguageModel::LANGUAGE_PL
                                                                 : tovina::LanguageModel::LANGUAGE_EN;
    }

    tovina::GameModel& model;
    tovina::GameDispatcher& bus;
    tovina::LanguageModel& languages;
    rt::ClassSpace space;
};

}  // namespace nav_test
