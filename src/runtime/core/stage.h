#pragma once
// The stage: the root of the display tree, its frame rate and size, keys and pointer input.
#include <functional>
#include <map>
#include <string>

#include "runtime/core/display.h"

namespace rt {

class MouseEvent : public Event {
  public:
    MouseEvent(std::string type, bool bubbles, double x, double y, int touchId = 0, bool isPrimary = true)
        : Event(std::move(type), bubbles, false),
          stageX(x),
          stageY(y),
          touchPointID(touchId),
          isPrimaryTouchPoint(isPrimary) {}
    double stageX, stageY;
    double localX = 0, localY = 0;  // relative to currentTarget, set before each listener call
    int touchPointID;
    bool isPrimaryTouchPoint;

    // Pointer set.
    static constexpr const char* CLICK = "click";
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* ROLL_OUT = "rollOut";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    // Touch set.
    static constexpr const char* TOUCH_TAP = "touchTap";
    static constexpr const char* TOUCH_BEGIN = "touchBegin";
    static constexpr const char* TOUCH_END = "touchEnd";
    static constexpr const char* TOUCH_ROLL_OUT = "touchRollOut";
    static constexpr const char* TOUCH_MOVE = "touchMove";

  protected:
    void beforeListener() override;  // sets localX / localY for the current target
};

class KeyboardEvent : public Event {
  public:
    KeyboardEvent(std::string type, int code) : Event(std::move(type), true, true), keyCode(code) {}
    int keyCode;
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";
};

// Key codes of the runtime.
namespace Keys {
constexpr int BACK = 0x01000016;
constexpr int MENU = 0x01000012;
constexpr int SEARCH = 0x0100001F;
constexpr int LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40, ESCAPE = 27, ENTER = 13, SPACE = 32;
}  // namespace Keys

class OrientationEvent : public Event {
  public:
    OrientationEvent(std::string type, std::string before, std::string after)
        : Event(std::move(type), false, true),
          beforeOrientation(std::move(before)),
          afterOrientation(std::move(after)) {}
    std::string beforeOrientation, afterOrientation;
    static constexpr const char* ORIENTATION_CHANGING = "orientationChanging";
    static constexpr const char* ORIENTATION_CHANGE = "orientationChange";
};

namespace Orientation {
constexpr const char* DEFAULT = "default";
constexpr const char* UPSIDE_DOWN = "upsideDown";
constexpr const char* ROTATED_LEFT = "rotatedLeft";
constexpr const char* ROTATED_RIGHT = "rotatedRight";
}  // namespace Orientation

enum class ScaleMode { NoScale, ShowAll };
enum class InputMode { Mouse, Touch };

class Stage : public DisplayObjectContainer {
  public:
    Stage(int width, int height);
    DisplayKind kind() const override { return DisplayKind::Stage; }

    double frameRate() const { return frameRate_; }
    void setFrameRate(double fps);  // reported exactly as set; 0 stops frames (not timers)
    const std::string& quality() const { return quality_; }
    void setQuality(std::string q) { quality_ = std::move(q); }
    ScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(ScaleMode m);
    const std::string& align() const { return align_; }
    void setAlign(std::string a) { align_ = std::move(a); }
    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t rgb) { color_ = rgb; }
    InputMode inputMode() const { return inputMode_; }
    void setInputMode(InputMode m) { inputMode_ = m; }

    // Device pixels of the screen (or window).
    int fullScreenWidth() const { return screenW_; }
    int fullScreenHeight() const { return screenH_; }
    // Stage size: device pixels with NoScale; the design size with ShowAll.
    int stageWidth() const;
    int stageHeight() const;
    // ShowAll: design size and the transform from design to device pixels.
    void setDesignSize(int w, int h);
    Matrix deviceTransform() const;  // design -> device pixels (identity with NoScale)
    const std::string& orientation() const { return orientation_; }

    // Platform side: the screen changed size (dispatches "resize").
    void resizeScreen(int w, int h);
    // Platform side: the device wants to turn; returns false when a listener vetoed it.
    bool requestOrientation(const std::string& after);

    // Keyboard focus and keys. Returns false when the default action was prevented.
    DisplayObject* focus() const { return focus_.lock().get(); }
    void setFocus(DisplayObject* o) { focus_ = o ? o->weak_from_this() : std::weak_ptr<DisplayObject>(); }
    bool keyDown(int keyCode);
    bool keyUp(int keyCode);

    // Pointer input in device pixels (converted to stage coordinates). Dispatches the event set of
    // the input mode through the pick rule (display.h), with touch ids; several holds at once.
    void pointerDown(double x, double y, int id = 0);
    void pointerMove(double x, double y, int id = 0);
    void pointerUp(double x, double y, int id = 0);
    Point lastPointer() const { return lastPointer_; }  // stage coordinates

    // The topmost object that takes input at a stage point (the stage when none).
    DisplayObject* pick(Point stagePoint);

    // Immediate redraw request (counted; the renderer draws on the next render phase anyway).
    void invalidate() { ++invalidations_; }

  private:
    double frameRate_ = 30;
    std::string quality_ = "high", align_ = "", orientation_ = Orientation::ROTATED_LEFT;
    ScaleMode scaleMode_ = ScaleMode::NoScale;
    InputMode inputMode_ = InputMode::Mouse;
    std::uint32_t color_ = 0xFFFFFF;
    int screenW_, screenH_, designW_ = 0, designH_ = 0;
    std::weak_ptr<DisplayObject> focus_;
    Point lastPointer_;
    struct Hold {
        std::weak_ptr<DisplayObject> pressTarget, over;
        bool primary = false;
    };
    Point toStage(double deviceX, double deviceY) const;
    bool sendKey(const char* type, int keyCode);
    std::shared_ptr<DisplayObject> pickShared(Point p);
    void send(const std::shared_ptr<DisplayObject>& target, const char* type, bool bubbles, Point p, int id,
              bool primary);
    // Roll-out notices to the objects `over` leaves for `to` (nullptr: all but the stage).
    void rollOut(std::weak_ptr<DisplayObject>& over, DisplayObject* to, Point p, int id, bool primary);
    std::map<int, Hold> holds_;
    std::weak_ptr<DisplayObject> hoverNoHold_;
    int invalidations_ = 0;
};

}  // namespace rt
