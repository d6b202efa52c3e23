#pragma once
// The level panel of the frogs game (the symbol `s02_GamePanel`): four note markers `nutka_1` to
// `nutka_4` (frame 1 dark, frame 2 lit) and the close button `close_btn`, whose press sends
// "closePanel" on the panel.
#include <memory>

#include "runtime/core/display.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/subscription.h"

namespace tovina {

class CoreTapButton;

class GamePanel_02a : public rt::Sprite {
  public:
    static constexpr const char* CLASS_NAME = "GamePanel_02a";
    static constexpr const char* CLOSE_PANEL = "closePanel";
    static constexpr int MARKERS = 4;

    GamePanel_02a();

    // Marker k shows frame 2 when at least k levels are done, else frame 1.
    void setEtap(int levelsDone);
    int etap() const { return _etap; }

    std::shared_ptr<rt::MovieClip> marker(int k) const;
    std::shared_ptr<CoreTapButton> closeButton();

  private:
    // The children come with the symbol's first frame, after construction.
    void bind();

    int _etap = 0;
    bool _bound = false;
    std::shared_ptr<CoreTapButton> _close;
    rt::Subscription _onStage;
};

}  // namespace tovina
