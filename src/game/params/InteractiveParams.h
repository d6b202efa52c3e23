#pragma once
// Names of the input events every tappable object listens to: the pointer set, or the touch set
// once `touchEnabled` is switched on.
#include <string>

namespace tovina {

class InteractiveParams {
  public:
    InteractiveParams() = delete;

    // The class-level values, one set per application context.
    struct ClassState {
        std::string TAP = "click";
        std::string DOWN = "mouseDown";
        std::string UP = "mouseUp";
        std::string ROLL_OUT = "rollOut";
        std::string MOVE = "mouseMove";

      private:
        friend class InteractiveParams;
        bool touchEnabled = false;
    };
    static ClassState& classState();

    static bool touchEnabled() { return classState().touchEnabled; }
    static void setTouchEnabled(bool on);
};

}  // namespace tovina
