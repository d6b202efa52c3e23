#pragma once
// The data of a clip's timeline: frames, labels, child placements over frame spans, and
// data-level frame actions for symbols that have no program class. Shared by every instance of
// a symbol; loaded from movie files (runtime/movie) or built by code and tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/geom.h"

namespace rt {

class DisplayObject;
class BitmapData;

struct FrameLabel {
    std::string name;
    int frame = 1;  // 1-based
    bool operator==(const FrameLabel&) const = default;
};

// Where a placed child stands at one frame. Between two keys the values go linearly.
struct PlacementKey {
    int frame = 1;
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
    bool visible = true;
};

// One child instance over the frames [firstFrame, lastFrame] at a depth.
struct Placement {
    int depth = 0;
    int firstFrame = 1, lastFrame = 1;
    std::string symbol;              // the class / symbol to instantiate
    std::string name;                // instance name ("" allowed)
    std::vector<PlacementKey> keys;  // at least one; keys[0].frame == firstFrame
    bool isHitArea = false;          // becomes the owner's hitArea (a Sprite's)
    bool isMask = false;             // becomes the owner's mask
};

enum class FrameAction { Stop, Play, InputOff, ChildrenInputOff };

struct FrameActions {
    int frame = 1;
    std::vector<FrameAction> actions;
};

struct Timeline {
    int totalFrames = 1;
    std::vector<FrameLabel> labels;          // timeline order; several may share a frame
    std::vector<Placement> placements;       // sorted by depth
    std::vector<FrameActions> frameActions;  // data-level actions (symbols without a program class)
};

// Makes an instance of a symbol by name; the class space of runtime/movie implements it.
class SymbolFactory {
  public:
    virtual ~SymbolFactory() = default;
    // nullptr when the symbol is unknown (a trace line is the factory's business).
    virtual std::shared_ptr<DisplayObject> instantiate(const std::string& symbol,
                                                       const std::string& instanceName) = 0;
};

}  // namespace rt
