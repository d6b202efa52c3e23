#pragma once
// Screen 3, by night or by day: the background and three layers show frame 1 (night) or 2 (day),
// and two buttons at the side edges switch the mode. The button of the other mode waits at its
// edge of the visible area; switching slides both buttons (0.5 s, linear), and only when the
// slide ends does the pressed one hide and the other show.
#include <array>
#include <memory>

#include "game/view/ScreenCore.h"
#include "runtime/tween/tweens.h"

namespace tovina {

class CoreTapButton;

class GameScreen_03 : public ScreenCore {
  public:
    static constexpr const char* CLASS_NAME = "GameScreen_03";
    static constexpr int NIGHT = 1;
    static constexpr int DAY = 2;
    static constexpr double SLIDE_TIME = 0.5;

    GameScreen_03();

    void dispose() override;

    // The current mode, NIGHT or DAY.
    int frame = NIGHT;

    void toDay();
    void toNight();

    // Where the two buttons stand in `mode`, in the screen's own coordinates.
    struct Positions {
        double night = 0, day = 0;
    };
    Positions positionsFor(int mode) const;

    const std::shared_ptr<CoreTapButton>& nightButton() const { return _nightBtn; }
    const std::shared_ptr<CoreTapButton>& dayButton() const { return _dayBtn; }

  private:
    void layOut(bool slide);
    void stopSlide();
    void setVisibility();

    std::shared_ptr<CoreTapButton> _nightBtn, _dayBtn;
    std::array<std::shared_ptr<rt::MovieClip>, 4> _layers{};
    rt::GroupId _slide = rt::GroupId::None;
};

}  // namespace tovina
