/*
 * Looks up the close button once, when the panel reaches the stage or on an earlier call that
 * needs it, and passes its tap on as a panel event.
 */
#include "game/view/screens/screen_02/frogs/GamePanel_02a.h"

#include <string>

#include "game/view/buttons/CoreTapButton.h"

namespace tovina {

GamePanel_02a::GamePanel_02a() {
    _onStage = listen(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() == this) bind();
    });
}

void GamePanel_02a::bind() {
    if (_bound) return;
    _bound = true;
    _onStage.reset();
    _close = child<CoreTapButton>("close_btn");
    if (!_close) return;
    // The button is our child: its callback never outlives the panel.
    _close->onTapFunction = [this](CoreTapButton&) {
        rt::Event e(CLOSE_PANEL);
        dispatchEvent(e);
    };
}

std::shared_ptr<rt::MovieClip> GamePanel_02a::marker(int k) const {
    return child<rt::MovieClip>("nutka_" + std::to_string(k));
}

std::shared_ptr<CoreTapButton> GamePanel_02a::closeButton() {
    bind();
    return _close;
}

// With levelsDone at 2, markers 1 and 2 go to frame 2, markers 3 and 4 to frame 1. A missing
// marker is skipped.
void GamePanel_02a::setEtap(int levelsDone) {
    bind();
    _etap = levelsDone;
    for (int k = 1; k <= MARKERS; ++k)
        if (auto m = marker(k)) m->gotoAndStop(levelsDone >= k ? 2 : 1);
}

}  // namespace tovina
