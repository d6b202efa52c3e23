#pragma once
// One frog of the frogs game: a press-and-hold clip that sings its note while held. The game
// disables the frogs while it sings or waits, sings them itself, stops them later with stop timers,
// and shows a wrong note on the marker `nutka_zle`.
#include <memory>

#include "game/utils/OneShotTimers.h"
#include "game/view/buttons/ClickAndHold.h"

namespace tovina {

class FrogButton : public ClickAndHold {
  public:
    static constexpr const char* CLASS_NAME = "FrogButton";

    FrogButton() = default;

    // false: the frog's own input and its children's are saved and switched off; true: the saved
    // values come back. A disabled frog stays disabled (and keeps what it saved) when disabled
    // again. The value is also the clip's own enabled flag.
    void setEnabled(bool value);
    bool disabled() const { return _disabled; }

    // Sings from the start of its song: a frog that sings already goes back to rest first (its
    // resting frame would halt a jump there), then sings again with its note.
    void sing();
    // Stops the song when the frog sings, and every stop timer.
    void hush();

    // Plays the wrong-note marker from frame 2 (when the frog has one).
    void error();
    std::shared_ptr<rt::MovieClip> wrongNote() const { return child<rt::MovieClip>("nutka_zle"); }

    // Stops the song in `ms`; an earlier stop timer still runs.
    void stopLater(double ms);
    // Ends every stop timer of the frog.
    void cancelStopTimers() { _stopTimers.cancel(); }
    std::size_t stopTimers() const { return _stopTimers.pending(); }

  private:
    bool _disabled = false;
    bool _savedMouseEnabled = true;
    bool _savedMouseChildren = true;
    OneShotTimers _stopTimers;
};

}  // namespace tovina
