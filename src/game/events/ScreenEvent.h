#pragma once
#include <memory>
#include <string>

#include "game/interfaces/IScreenVO.h"
#include "runtime/core/event.h"

namespace tovina {

// A screen's state change or initialisation, with the screen's record (or none).
class ScreenEvent : public rt::Event {
  public:
    ScreenEvent(std::string type, std::shared_ptr<IScreenVO> record)
        : rt::Event(std::move(type)), vo(std::move(record)) {}

    std::shared_ptr<IScreenVO> vo;

    static constexpr const char* PARAMS_UPDATED = "SE.PARAMS_UPDATED";
    static constexpr const char* STATE_CHANGED = "SE.STATE_CHANGED";
    static constexpr const char* INIT_COMPLETED = "SE.INIT_COMPLETED";
};

}  // namespace tovina
