#pragma once
// Shared pieces of the mini-game tests: the clip kit's world with the frame services on the stage,
// a class space of the test's own movie, the stars sent on the bus, and taps on objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/events/StarEvent.h"
#include "game/kit/clip_kit.h"
#include "game/model/ScreenSize.h"
#include "game/shell/controllers.h"
#include "game/view/ProgramClasses.h"
#include "game/view/screens/credits/CreditsCore.h"
#include "game/view/screens/external/ShowcaseCore.h"
#include "game/view/screens/screen_02/tictactoe/Game.h"
#include "game/view/screens/screen_17/GameScreen_17.h"
#include "runtime/core/stage.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/movie_format.h"

namespace minigames_test {

class MiniGameTest : public kit_test::ClipKitTest {
  protected:
    MiniGameTest() {
        tovina::ProgramClasses::registerAll();
        shell_test::wireFrameServices(stage());
        tovina::ScreenSize::update();
        starsSent = bus().listen(tovina::StarEvent::STAR_SELECTED, [this](rt::Event& e) {
            stars.push_back(static_cast<tovina::StarEvent&>(e).id);
        });
    }

    // Adds the symbols of a movie written as XML.
    void load(const std::string& xml) {
        std::string error;
        auto movie = rt::parseMovie(xml, "test.tvm", &error);
        ASSERT_TRUE(movie) << error;
        space.add(std::move(*movie), assets.str());
    }
    template <class T>
    std::shared_ptr<T> make(const std::string& symbol) {
        return space.instantiateAs<T>(symbol);
    }

    // A press and a release at the centre of the object on the stage.
    void tapOn(const rt::DisplayObject& o) {
        const rt::Rect b = o.getBounds(&stage());
        tap(b.x + b.width / 2, b.y + b.height / 2);
    }
    void pressOn(const rt::DisplayObject& o) {
        const rt::Rect b = o.getBounds(&stage());
        press(b.x + b.width / 2, b.y + b.height / 2);
    }
    void moveTo(double x, double y) { stage().pointerMove(x, y); }
    // Bus records of "GSE.playSound" names, in order.
    std::vector<std::string> soundsPlayed() const { return sound.played(); }

    rt::ClassSpace space;
    std::vector<int> stars;  // "starSelected" ids, in order
    rt::Subscription starsSent;
};

// A symbol line for a movie: a 100 by 100 box.
inline const char* kBox =
    R"(<symbol name="box" kind="shape"><rect width="100" height="100" color="#336699"/></symbol>)";

}  // namespace minigames_test
