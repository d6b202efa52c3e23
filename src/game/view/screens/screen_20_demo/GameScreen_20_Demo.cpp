/*
 * Decides once, when built, whether the decorations stay, by asking if all stars have been found.
 * `start` then begins the wait for the rate prompt.
 */
#include "game/view/screens/screen_20_demo/GameScreen_20_Demo.h"

#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/model/StarsParam.h"

namespace tovina {

GameScreen_20_Demo::GameScreen_20_Demo() {
    if (StarsParam::allStarsFound()) return;
    for (const char* name : DECORATIONS) {
        auto layer = getChildByName(name);
        if (!layer) continue;
        if (auto* clip = dynamic_cast<rt::MovieClip*>(layer.get())) clip->stop();
        removeChild(layer);
    }
}

void GameScreen_20_Demo::init() { _rateTimers.cancel(); }

void GameScreen_20_Demo::start() {
    _rateTimers.start(RATE_DELAY_MS, [] {
        GameEvent e(GameEvent::RATE_APP);
        GameDispatcher::getInstance().dispatchEvent(e);
    });
}

// Cancelled here so that the prompt does not come up while the screen is frozen.
void GameScreen_20_Demo::freeze() { _rateTimers.cancel(); }

void GameScreen_20_Demo::dispose() {
    ScreenCore::dispose();
    _rateTimers.cancel();
}

}  // namespace tovina
