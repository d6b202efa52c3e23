/*
 * Maps the current screen's found count onto the slot clips: init sets the resting frame of each
 * slot, while found animates only slot count - 1, so the count must already include the new star
 * by then.
 */
#include "game/view/components/NavigationStarsBar.h"

#include <string>

#include "game/model/StarsParam.h"

namespace tovina {

std::shared_ptr<rt::MovieClip> NavigationStarsBar::slot(int i) const {
    return child<rt::MovieClip>("s" + std::to_string(i));
}

void NavigationStarsBar::init() {
    const int found = StarsParam::starsFound();
    for (int i = 0; i < SLOTS; ++i) {
        auto s = slot(i);
        if (!s) continue;
        if (i < found)
            s->gotoAndStop("found");
        else
            s->gotoAndStop(1);
    }
}

void NavigationStarsBar::found() {
    const int i = StarsParam::starsFound() - 1;
    if (i < 0 || i >= SLOTS) return;
    if (auto s = slot(i)) s->gotoAndPlay(2);
}

}  // namespace tovina
