// The title screen's credits button: a press asks for the credits (external screen 3), then for
// the button sound; a greyed button asks for nothing.
#include <gtest/gtest.h>

#include "game/events/ExternalScreenEvent.h"
#include "game/kit/clip_kit.h"
#include "game/view/screens/screen_00/CreditsButton_00.h"

namespace kit_test {
namespace {

using tovina::CreditsButton_00;
using tovina::ExternalScreenEvent;
using tovina::GameSoundEvent;

// Every "showScreen" and sound request on the bus, in order.
class Requests {
  public:
    Requests() {
        for (const char* type : {ExternalScreenEvent::SHOW_SCREEN, GameSoundEvent::PLAY_SOUND})
            subs_.add(
                tovina::GameDispatcher::getInstance().listen(type, [this](rt::Event& e) { record(e); }));
    }
    std::vector<std::string> seen;

  private:
    rt::Subscriptions subs_;
    void record(rt::Event& e) {
        std::string entry = e.type();
        if (auto* s = dynamic_cast<ExternalScreenEvent*>(&e)) entry += " " + std::to_string(s->screenID);
        if (auto* s = dynamic_cast<GameSoundEvent*>(&e)) entry += " " + s->name + "/" + s->group;
        seen.push_back(entry);
    }
};

class CreditsButtonTest : public ClipKitTest {
  protected:
    CreditsButtonTest() {
        button = build<CreditsButton_00>(timeline(1));
        paint(*button);
        button->setX(100);
        button->setY(100);
        stage().addChild(button);
    }

    Requests requests;
    std::vector<std::string>& seen = requests.seen;
    std::shared_ptr<CreditsButton_00> button;
};

TEST_F(CreditsButtonTest, PressShowsTheCreditsThenPlaysTheButtonSound) {
    tap(125, 125);
    EXPECT_EQ(seen, (std::vector<std::string>{"showScreen 3", "GSE.playSound przycisk/default"}));
}

TEST_F(CreditsButtonTest, GreyedOrDisposedButtonAsksForNothing) {
    button->setEnabled(false);
    tap(125, 125);
    button->setEnabled(true);
    button->dispose();
    tap(125, 125);
    EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace kit_test
