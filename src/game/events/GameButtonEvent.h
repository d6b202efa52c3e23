#pragma once
// Sent by a tap button on itself at press and at release; it travels up the display tree.
#include <string>

#include "runtime/core/event.h"

namespace tovina {

class CoreTapButton;

class GameButtonEvent : public rt::Event {
  public:
    static constexpr const char* BUTTON_CLICKED = "GameButtonEvent.BUTTON_CLICKED";

    explicit GameButtonEvent(CoreTapButton* clicked, std::string type = BUTTON_CLICKED, bool bubbling = true)
        : rt::Event(std::move(type), bubbling), button(clicked) {}

    CoreTapButton* button;
};

}  // namespace tovina
