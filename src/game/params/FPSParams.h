#pragma once
// The configured frame rates: `min` while a screen is built, `max` while it runs; -1 until set.

namespace tovina {

class FPSParams final {
  public:
    FPSParams() = delete;

    // The class-level values, one set per application context.
    struct ClassState {
        int min = -1;
        int max = -1;
    };
    static ClassState& classState();
};

}  // namespace tovina
