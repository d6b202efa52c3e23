#pragma once
// Screen 2: bubbles rise from the bottom edge and sway as they climb, one every 1250 ms into four
// slots. A bubble may carry the rat (one at a time) or star 0 (one at a time, never with the rat);
// a press pops it: a plain bubble vanishes, the rat falls back out of the bottom, the star is
// taken. The buttons at the side edges open the frogs game and tic-tac-toe (shown disabled in this
// edition). Bubbles run from `start` (in the story or index state) until `freeze`.
#include <array>
#include <memory>

#include "game/interfaces/IFrameUpdatable.h"
#include "game/view/ScreenCore.h"
#include "runtime/core/runtime.h"
#include "runtime/core/subscription.h"

namespace tovina {

class Banka_02;
class CoreTapButton;

class GameScreen_02 : public ScreenCore, public IFrameUpdatable {
  public:
    static constexpr const char* CLASS_NAME = "GameScreen_02";
    static constexpr const char* BUBBLE_SYMBOL = "s2_banka_szczur";
    static constexpr const char* POP_SYMBOL = "s2_banka";

    static constexpr double NEW_BUBBLE_TIME = 1250;  // ms between two tries
    static constexpr int MAX_BUBBLES = 4;
    static constexpr double BUBBLE_ACCELERATION_Y = 0.01;  // px per frame per frame at 60 fps
    static constexpr double BUBBLE_ACCELERATION_RANGE = 0.05;
    static constexpr double RAT_ABOVE = 0.5;      // a bubble carries the rat when a draw is above
    static constexpr double STAR_ABOVE = 0.35;    // and the star when a draw is above
    static constexpr double MIN_FALL_TIME = 0.1;  // s

    GameScreen_02();

    void start() override;
    void freeze() override;
    void restore() override { start(); }
    void dispose() override;
    void frameUpdate() override;

    const std::array<std::shared_ptr<Banka_02>, MAX_BUBBLES>& bubbles() const { return _bubbles; }
    const std::shared_ptr<rt::MovieClip>& popClip() const { return _popClip; }
    bool ratFlag() const { return _ratFlag; }
    bool starFlag() const { return _starFlag; }
    bool spawning() const { return _spawnTimer.pending(); }

  private:
    void openGame(CoreTapButton& button);
    void newBubble();
    void pop(int slot);
    void bubbleOut(int slot);
    // Step one of a bubble's leaving: no more rising, free for a new use, its flags given back.
    void stopBubble(Banka_02& bubble);
    void listenForPress(int slot);
    double stageFrameRate() const;

    std::shared_ptr<CoreTapButton> _game1, _game2;
    std::shared_ptr<rt::DisplayObjectContainer> _layer;  // warstwa_banki
    std::array<std::shared_ptr<Banka_02>, MAX_BUBBLES> _bubbles{};
    std::array<rt::Subscription, MAX_BUBBLES> _presses;
    std::shared_ptr<rt::MovieClip> _popClip;
    rt::Timeout _spawnTimer;
    rt::Subscription _ticker;
    bool _ratFlag = false;
    bool _starFlag = false;
};

}  // namespace tovina
