#include "game/control/MovieClipController.h"

#include "runtime/core/movie_clip.h"

namespace tovina {

void MovieClipController::add(rt::MovieClip& clip) {
    clips_.push_back({&clip, clip.lifeToken()});
    if (stopAtAdd) clip.stop();
    ++count_;
}

void MovieClipController::stop() {
    playing_ = false;
    auto list = clips_;  // a clip may register others while it stops
    for (auto& e : list)
        if (!e.life.expired()) e.clip->stop();
}

void MovieClipController::play() {
    playing_ = true;
    auto list = clips_;
    for (auto& e : list)
        if (!e.life.expired()) e.clip->play();
}

void MovieClipController::clean() {
    if (playing_) stop();
    clips_.clear();
    clips_.shrink_to_fit();
    count_ = 0;
}

void MovieClipController::resetClassState() {
    stopAtAdd = false;
    clips_.clear();
    count_ = 0;
    playing_ = false;
}

}  // namespace tovina
