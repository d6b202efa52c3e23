#pragma once
// The bonus screen of this edition. Until every star has been found it shows only its curtain
// (`kurtyna`) and `warstwa_5`; the six decorations are taken off when it is built. Each stay of
// 5 s asks the shell for the rate prompt ("rateApp"); a start does not end a wait that is
// still running, and freeze, init and dispose end every wait.
#include "game/utils/OneShotTimers.h"
#include "game/view/ScreenCore.h"

namespace tovina {

class GameScreen_20_Demo : public ScreenCore {
  public:
    static constexpr const char* CLASS_NAME = "GameScreen_20_Demo";
    static constexpr double RATE_DELAY_MS = 5000;
    // The layers shown only once every star has been found.
    static constexpr const char* DECORATIONS[] = {"chmury",     "warstwa_1", "warstwa_3",
                                                  "warstwa_3b", "warstwa_4", "warstwa_6"};

    GameScreen_20_Demo();

    void init() override;
    void start() override;
    void freeze() override;
    void restore() override {}
    void dispose() override;

    // The rate waits still running.
    std::size_t ratePending() const { return _rateTimers.pending(); }

  private:
    OneShotTimers _rateTimers;
};

}  // namespace tovina
