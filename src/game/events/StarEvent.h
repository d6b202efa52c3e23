#pragma once
#include <string>

#include "runtime/core/event.h"

namespace tovina {

// A star found ("starSelected", with its number on the current screen) or the reset of all stars.
class StarEvent : public rt::Event {
  public:
    explicit StarEvent(std::string type, int star = -1) : rt::Event(std::move(type)), id(star) {}

    int id;

    static constexpr const char* STAR_SELECTED = "starSelected";
    static constexpr const char* RESET_STARS = "resetStars";
};

}  // namespace tovina
