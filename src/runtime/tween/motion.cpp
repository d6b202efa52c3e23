/*
 * Reads motion documents from XML and computes the values of a motion at a given frame. Parsing
 * walks from the root through each Motion to its Source and Keyframes; helpers throw a Failure on
 * a broken rule, and the entry point turns it into an error text. Reading leaves the keyframes
 * sorted by index, and the interpolation relies on that order.
 */
#include "runtime/tween/motion.h"

#include <algorithm>

#include "runtime/core/numbers.h"
#include "runtime/xml/xml.h"

namespace rt {

namespace {

using xml::Element;

// Thrown by the reading helpers and caught in parseMotionDocument(), so it does not leave that
// function.
struct Failure {
    std::string what;
};

std::string lineOf(const Element& n) { return "line " + std::to_string(n.line()) + ": "; }

// An absent attribute and one that does not parse both give nullopt, so callers cannot tell them
// apart.
std::optional<double> number(const Element& n, const char* name) {
    auto s = n.attribute(name);
    return s ? parseNumber(*s) : std::nullopt;
}

double number(const Element& n, const char* name, double fallback) {
    return number(n, name).value_or(fallback);
}

// Nothing here is an error: missing numbers fall back to a neutral value, 1 for scales and 0 for
// the rest. The optional geometry is set only when its element is present, and for the first two
// also the inner geom element.
MotionSource readSource(const Element& s) {
    MotionSource src;
    src.frameRate = number(s, "frameRate", 0);
    src.x = number(s, "x", 0);
    src.y = number(s, "y", 0);
    src.scaleX = number(s, "scaleX", 1);
    src.scaleY = number(s, "scaleY", 1);
    src.rotation = number(s, "rotation", 0);
    src.elementType = s.attribute("elementType").value_or("");
    src.symbolName = s.attribute("symbolName").value_or("");
    if (Element d = s.child("dimensions", MOTION_NS)) {
        if (Element r = d.child("Rectangle", GEOM_NS))
            src.dimensions = Rect{number(r, "left", 0), number(r, "top", 0), number(r, "width", 0),
                                  number(r, "height", 0)};
    }
    if (Element t = s.child("transformationPoint", MOTION_NS)) {
        if (Element p = t.child("Point", GEOM_NS))
            src.transformationPoint = Point{number(p, "x", 0), number(p, "y", 0)};
    }
    if (Element m = s.child("matrix", MOTION_NS)) {
        // Missing attributes take the identity matrix's values, so an empty matrix element means
        // no transform.
        src.matrix = Matrix{number(m, "a", 1), number(m, "b", 0),  number(m, "c", 0),
                            number(m, "d", 1), number(m, "tx", 0), number(m, "ty", 0)};
    }
    return src;
}

Motion readMotion(const Element& m) {
    Motion motion;
    auto duration = m.attribute("duration");
    if (!duration) throw Failure{lineOf(m) + "Motion has no duration"};
    // The error message quotes the raw attribute text, which is why the parsed number is kept
    // apart from it.
    auto frames = parseWhole<int>(*duration);
    if (!frames || *frames < 1)
        throw Failure{lineOf(m) + "Motion duration \"" + *duration +
                      "\" is not a whole number of at least 1"};
    motion.duration = *frames;
    motion.version = m.attribute("v").value_or("");

    // Searched at any depth, since Source sits inside a wrapping source element instead of
    // directly under Motion.
    Element source = m.descendant("Source", MOTION_NS);
    if (!source) throw Failure{lineOf(m) + "Motion has no Source"};
    motion.source = readSource(source);

    for (const Element& c : m.children("Keyframe", MOTION_NS)) {
        Keyframe k;
        auto index = c.attribute("index");
        if (!index) throw Failure{lineOf(c) + "Keyframe has no index"};
        auto i = parseWhole<int>(*index);
        // The last valid index is duration - 1: with a duration of 3, indexes 0, 1 and 2 pass and
        // 3 is refused.
        if (!i || *i < 0 || *i >= motion.duration)
            throw Failure{lineOf(c) + "Keyframe index \"" + *index +
                          "\" is not a frame of the motion (0 to " + std::to_string(motion.duration - 1) +
                          ")"};
        k.index = *i;
        // A linear scan over the keyframes read so far, which are still in document order here.
        // Unique indexes also keep the divisor in track() from being zero.
        for (const Keyframe& earlier : motion.keyframes)
            if (earlier.index == k.index)
                throw Failure{lineOf(c) + "Keyframe index " + *index + " is repeated"};
        // Kept optional, unlike the source's numbers: an absent property means this keyframe says
        // nothing about it, which differs from an explicit 0.
        k.x = number(c, "x");
        k.y = number(c, "y");
        k.scaleX = number(c, "scaleX");
        k.scaleY = number(c, "scaleY");
        k.rotation = number(c, "rotation");
        motion.keyframes.push_back(k);
    }
    // Keyframes may appear in any order in the document, but track() needs them ascending.
    std::stable_sort(motion.keyframes.begin(), motion.keyframes.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.index < b.index; });
    return motion;
}

// Linear interpolation of one property over the keyframes that carry it.
std::optional<double> track(const std::vector<Keyframe>& keys, std::optional<double> Keyframe::*field,
                            double rest, int frame) {
    bool any = false;
    int prevIndex = 0;
    double prevValue = rest;
    for (const Keyframe& k : keys) {
        const auto& v = k.*field;
        // Skipped keyframes do not become an end of the segment, so the property runs straight
        // through them.
        if (!v) continue;
        any = true;
        if (k.index == frame) return *v;
        if (k.index > frame) {
            if (k.index == prevIndex) return *v;
            double t = double(frame - prevIndex) / double(k.index - prevIndex);
            return prevValue + (*v - prevValue) * t;
        }
        prevIndex = k.index;
        prevValue = *v;
    }
    if (!any) return std::nullopt;
    // `frame` lies past the last keyframe that carries the property, so its value holds.
    return prevValue;
}

}  // namespace

MotionFrame Motion::frameAt(int frame) const {
    // The inner max keeps the upper bound from falling below 0 when duration is under 1;
    // std::clamp is undefined for reversed bounds.
    frame = std::clamp(frame, 0, std::max(0, duration - 1));
    MotionFrame f;
    f.x = track(keyframes, &Keyframe::x, 0, frame);
    f.y = track(keyframes, &Keyframe::y, 0, frame);
    f.scaleX = track(keyframes, &Keyframe::scaleX, 1, frame);
    f.scaleY = track(keyframes, &Keyframe::scaleY, 1, frame);
    f.rotation = track(keyframes, &Keyframe::rotation, 0, frame);
    return f;
}

// The document is set only after every Motion has been read, so one bad Motion rejects the whole
// text and no partial result gets out.
MotionParseResult parseMotionDocument(std::string_view text) {
    MotionParseResult result;
    // The parser gets the result's error string to write to, so a failed parse can return the
    // result as it is.
    auto doc = xml::Document::parse(text, &result.error);
    if (!doc) return result;
    const Element root = doc->root();
    if (!root.is("motion")) {
        result.error = "the root element is not <motion> (without a namespace)";
        return result;
    }
    try {
        MotionDocument d;
        for (const Element& c : root.children("Motion", MOTION_NS)) d.motions.push_back(readMotion(c));
        if (d.motions.empty()) throw Failure{"no Motion element in the motion namespace"};
        result.document = std::move(d);
    } catch (const Failure& f) {
        result.error = f.what;
    }
    return result;
}

}  // namespace rt
