#pragma once
// The configured frame rates: `min` while a screen is built, `max` while it runs; -1 until set.

namespace tovina {

class FPSParams final {
  public:
    FPSParams() = delete;

    static inline int min = -1;
    static inline int max = -1;

    static void resetClassState() { min = max = -1; }
};

}  // namespace tovina
