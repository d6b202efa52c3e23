/*
 * Sets itself up once, on its own first stage entry, then reacts to button events coming up from
 * its children. The doors' states decide where the rat may go, so they are drawn before it is
 * placed.
 */
#include "game/view/screens/screen_01/PlanDomek.h"

#include <string>
#include <vector>

#include "game/com/quellit/utils/ArrayUtils.h"
#include "game/events/GameButtonEvent.h"
#include "game/utils/RandomSource.h"
#include "game/view/buttons/TwoFrameButton.h"

namespace tovina {

PlanDomek::PlanDomek() {
    _onStage = listen(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        // Entries of other objects that reach this listener are ignored.
        if (e.target() == this) firstStageEntry();
    });
}

void PlanDomek::firstStageEntry() {
    _onStage.reset();
    setMouseEnabled(false);
    // The children come with the symbol's first frame, after construction.
    for (int i = 0; i < DOORS; ++i) _buttons[i] = child<TwoFrameButton>("e_" + std::to_string(i + 1));
    _rat = child<rt::MovieClip>("szczur_mc");
    _onButton = listen(GameButtonEvent::BUTTON_CLICKED, [this](rt::Event& e) { buttonClicked(e); });
    randomDoors();
    placeRat();
}

void PlanDomek::randomDoors() {
    for (auto& button : _buttons)
        if (button) button->showState(RandomSource::random() > DOOR_OPEN_ABOVE ? 2 : 1);
}

void PlanDomek::placeRat() {
    if (!_rat) return;
    std::vector<int> open;
    // Collects indices from 0, while frames count from 1: index 2 chosen below means frame 3.
    for (int i = 0; i < DOORS; ++i)
        if (_buttons[i] && _buttons[i]->state() == 1) open.push_back(i);
    if (open.empty()) {
        // The frame is left as it was, so a hidden rat still answers to the door it last used.
        _rat->setVisible(false);
        return;
    }
    const int chosen = ArrayUtils::randomizeArray(open).front();
    _rat->setVisible(true);
    _rat->gotoAndStop(chosen + 1);
}

void PlanDomek::buttonClicked(rt::Event& e) {
    // The door's number: its place in the list, from 1 (0 for any other button).
    auto* event = dynamic_cast<GameButtonEvent*>(&e);
    int number = 0;
    for (int i = 0; event && i < DOORS; ++i)
        if (_buttons[i] && _buttons[i].get() == event->button) number = i + 1;
    // Number 0 matches no frame, so another button can move the rat only through the random draw.
    // That draw is made only when the door did not match.
    if (_rat && (number == _rat->currentFrame() || RandomSource::random() > RAT_MOVES_ABOVE)) placeRat();
    e.stopPropagation();
}

}  // namespace tovina
