/*
 * Turns a request to hide into a run of the clip's "remove" frames and calls the stored callback
 * at its end.
 */
#include "game/view/components/StarButton.h"

namespace tovina {

StarButton::StarButton() {
    autoplay = true;
    propagateEvents = true;
}

void StarButton::hide() {
    if (destroyed()) return;
    if (frameOfLabel("remove") == 0) {
        remove();  // no vanishing run in this artwork: done at once
        return;
    }
    gotoAndPlay("remove");
}

void StarButton::remove() {
    if (destroyed() || !onHidden_) return;
    auto keep = weak_from_this().lock();
    // The callback may lead to dispose, which clears onHidden_, so a copy is run while keep holds
    // the button alive.
    std::function<void()> fn = onHidden_;
    fn();
}

void StarButton::dispose() {
    onHidden_ = nullptr;
    CoreTapButton::dispose();
}

}  // namespace tovina
