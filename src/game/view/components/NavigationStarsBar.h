#pragma once
// The three-slot star bar: slot clips `s0`, `s1`, `s2` from left to right, each with the empty
// slot on frame 1, the finding animation from frame 2 and the found star on the label "found".
// The slots fill from the left, one per star found on the current screen.
#include <memory>

#include "runtime/core/movie_clip.h"

namespace tovina {

class NavigationStarsBar : public rt::MovieClip {
  public:
    static constexpr int SLOTS = 3;

    NavigationStarsBar() = default;

    // Slot i rests on "found" when i is below the current screen's found count, else on frame 1.
    void init();
    // Plays the finding animation of the slot of the latest find.
    void found();

    std::shared_ptr<rt::MovieClip> slot(int i) const;
};

// The library clip of the star bar.
class StarsBar : public NavigationStarsBar {
  public:
    static constexpr const char* CLASS_NAME = "StarsBar";
};

}  // namespace tovina
