/*
 * Stops and plays a per-context list of clips as one group, testing each clip's life token before
 * using its raw pointer. Clips join one at a time and leave together in clean().
 */
#include "game/control/MovieClipController.h"

#include "game/model/AppContext.h"
#include "runtime/core/movie_clip.h"

namespace tovina {

MovieClipController::ClassState& MovieClipController::classState() {
    return AppContext::current().get<ClassState>();
}

void MovieClipController::add(rt::MovieClip& clip) {
    ClassState& s = classState();
    s.clips.push_back({&clip, clip.lifeToken()});
    if (s.stopAtAdd) clip.stop();
    ++s.count;
}

void MovieClipController::stop() {
    ClassState& s = classState();
    s.playing = false;
    auto list = s.clips;  // a clip may register others while it stops
    for (auto& e : list)
        if (!e.life.expired()) e.clip->stop();
}

void MovieClipController::play() {
    ClassState& s = classState();
    s.playing = true;
    auto list = s.clips;
    for (auto& e : list)
        if (!e.life.expired()) e.clip->play();
}

void MovieClipController::clean() {
    ClassState& s = classState();
    // Only a group last set going by play() is stopped here; a clip running since it was added
    // runs on.
    if (s.playing) stop();
    s.clips.clear();
    s.clips.shrink_to_fit();
    s.count = 0;
}

}  // namespace tovina
