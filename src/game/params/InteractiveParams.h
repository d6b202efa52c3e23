#pragma once
// Names of the input events every tappable object listens to: the pointer set, or the touch set
// once `touchEnabled` is switched on.
#include <string>

namespace tovina {

class InteractiveParams {
  public:
    InteractiveParams() = delete;

    static inline std::string TAP = "click";
    static inline std::string DOWN = "mouseDown";
    static inline std::string UP = "mouseUp";
    static inline std::string ROLL_OUT = "rollOut";
    static inline std::string MOVE = "mouseMove";

    static bool touchEnabled() { return touchEnabled_; }
    static void setTouchEnabled(bool on);

    static void resetClassState() { setTouchEnabled(false); }

  private:
    static inline bool touchEnabled_ = false;
};

}  // namespace tovina
