#pragma once
// States of a screen record.

namespace tovina {

class ScreenState {
  public:
    ScreenState() = delete;

    static constexpr const char* PREINIT = "ScreenState.PREINIT";
    static constexpr const char* INIT = "ScreenState.INIT";
    static constexpr const char* ACTIVE = "ScreenState.ACTIVE";
    static constexpr const char* FROZEN = "ScreenState.FROZEN";
    // "NULL" is taken by the C library.
    static constexpr const char* NULL_ = "ScreenState.NULL";
};

}  // namespace tovina
