#pragma once
// Keyframe motion documents.
//
//   <motion>
//     <Motion xmlns="urn:tovina:motion" xmlns:geom="urn:tovina:motion:geom"
//             xmlns:filters="urn:tovina:motion:filters" duration="3" v="1.3">
//       <source>
//         <Source frameRate="30" x="10" y="20" scaleX="1" scaleY="1" rotation="0"
//                 elementType="movie clip" symbolName="insect">
//           <dimensions><geom:Rectangle left="0" top="0" width="40" height="30"/></dimensions>
//           <transformationPoint><geom:Point x="0.5" y="0.5"/></transformationPoint>
//           <matrix a="1" b="0" c="0" d="1" tx="10" ty="20"/>
//         </Source>
//       </source>
//       <Keyframe index="0"/>
//       <Keyframe index="2" x="30" y="-6" scaleX="1.5" scaleY="1.5" rotation="90"/>
//     </Motion>
//   </motion>
//
// The root `motion` has no namespace; `Motion` and everything inside it are in MOTION_NS (geometry
// in GEOM_NS). Unknown elements and attributes are ignored.
//
// Rejected (an error, no document): text that is not well-formed XML, another root, no `Motion`,
// a `Motion` without a whole `duration` of at least 1 or without a `Source`, a `Keyframe` without a
// whole `index` in [0, duration) or with the index of an earlier one. An optional number that does
// not parse (or is not finite) counts as absent.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/geom.h"

namespace rt {

inline constexpr const char* MOTION_NS = "urn:tovina:motion";
inline constexpr const char* GEOM_NS = "urn:tovina:motion:geom";

struct MotionSource {
    double frameRate = 0;  // authoring rate; 0 when absent
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0;
    std::string elementType, symbolName;
    std::optional<Rect> dimensions;
    std::optional<Point> transformationPoint;  // fractions of width and height
    std::optional<Matrix> matrix;              // the start transform
};

struct Keyframe {
    int index = 0;
    // Offsets from the start position; scale factors; degrees.
    std::optional<double> x, y, scaleX, scaleY, rotation;
};

// The values a motion gives its object at one frame: offsets added to the start position and
// rotation, factors applied to the start scale. A property no keyframe carries is not driven.
struct MotionFrame {
    std::optional<double> x, y, scaleX, scaleY, rotation;
};

struct Motion {
    int duration = 1;  // frames
    std::string version;
    MotionSource source;
    std::vector<Keyframe> keyframes;  // ascending index

    // Each property is interpolated linearly between the keyframes that carry it. Frame 0 rests
    // at offset 0 / factor 1 unless a keyframe at 0 says otherwise; after the last keyframe that
    // carries a property, it holds. `frame` is clamped to [0, duration).
    MotionFrame frameAt(int frame) const;
};

struct MotionDocument {
    std::vector<Motion> motions;  // document order
};

struct MotionParseResult {
    std::optional<MotionDocument> document;  // absent on error
    std::string error;                       // what was wrong, with a line number where known
    explicit operator bool() const { return document.has_value(); }
};

MotionParseResult parseMotionDocument(std::string_view text);

}  // namespace rt
