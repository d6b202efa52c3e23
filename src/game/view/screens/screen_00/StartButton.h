#pragma once
// The title screen's start button: always active on the stage; a press plays "00_start", runs the
// usual press handling and sends "stepNext", which opens the first cutscene.
#include "game/view/buttons/SimpleTouchButton.h"

namespace tovina {

class StartButton : public SimpleTouchButton {
  public:
    static constexpr const char* CLASS_NAME = "StartButton";

    StartButton();

  protected:
    void onAddedToStage(rt::Event& e) override;
    void onTap(rt::Event& e) override;
};

}  // namespace tovina
