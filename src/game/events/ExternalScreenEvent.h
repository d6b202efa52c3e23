#pragma once
#include <string>

#include "runtime/core/event.h"

namespace tovina {

// Showing of an external screen (ExternalScreen id) and its slide-in / slide-out notices.
class ExternalScreenEvent : public rt::Event {
  public:
    explicit ExternalScreenEvent(std::string type, int screen = -1)
        : rt::Event(std::move(type)), screenID(screen) {}

    int screenID;

    static constexpr const char* SHOW_SCREEN = "showScreen";
    static constexpr const char* HIDDEN = "exHidden";
    static constexpr const char* VISIBLE = "exVisible";
};

}  // namespace tovina
