#include "game/view/screens/screen_00/GameScreen_00.h"

#include "game/view/buttons/TwoFrameButton.h"

namespace tovina {

GameScreen_00::GameScreen_00() {
    if (auto layer = child<rt::DisplayObjectContainer>("warstwa_09"))
        _latarnia = layer->child<TwoFrameButton>("latarnia_btn");
    if (!_latarnia) return;
    // The toggle has switched its state before the callback runs; the callback ends with the
    // screen's set.
    std::weak_ptr<rt::MovieClip> lights = child<rt::MovieClip>("warstwa_10");
    _latarnia->onTapFunction = _subs.bind([lights](CoreTapButton& button) {
        auto layer = lights.lock();
        auto* toggle = dynamic_cast<TwoFrameButton*>(&button);
        if (layer && toggle) layer->gotoAndStop(int(toggle->state()));
    });
}

}  // namespace tovina
