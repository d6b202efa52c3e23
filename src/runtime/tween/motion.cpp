#include "runtime/tween/motion.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

namespace rt {

namespace {

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct CtxtFree {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

struct Failure {
    std::string what;
};

std::string lineOf(const xmlNode* n) { return "line " + std::to_string(xmlGetLineNo(n)) + ": "; }

bool isElement(const xmlNode* n, const char* name, const char* ns) {
    if (n->type != XML_ELEMENT_NODE) return false;
    if (std::strcmp(reinterpret_cast<const char*>(n->name), name) != 0) return false;
    if (!ns) return n->ns == nullptr;
    return n->ns && n->ns->href && std::strcmp(reinterpret_cast<const char*>(n->ns->href), ns) == 0;
}

const xmlNode* firstChild(const xmlNode* parent, const char* name, const char* ns) {
    for (const xmlNode* c = parent->children; c; c = c->next)
        if (isElement(c, name, ns)) return c;
    return nullptr;
}

const xmlNode* firstDescendant(const xmlNode* parent, const char* name, const char* ns) {
    for (const xmlNode* c = parent->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (isElement(c, name, ns)) return c;
        if (const xmlNode* d = firstDescendant(c, name, ns)) return d;
    }
    return nullptr;
}

// An attribute without a namespace.
std::optional<std::string> attr(const xmlNode* n, const char* name) {
    xmlChar* v = xmlGetNoNsProp(n, reinterpret_cast<const xmlChar*>(name));
    if (!v) return std::nullopt;
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

std::string_view trim(std::string_view s) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<double> toNumber(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> toWhole(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> number(const xmlNode* n, const char* name) {
    auto s = attr(n, name);
    return s ? toNumber(*s) : std::nullopt;
}

double number(const xmlNode* n, const char* name, double fallback) {
    return number(n, name).value_or(fallback);
}

MotionSource readSource(const xmlNode* s) {
    MotionSource src;
    src.frameRate = number(s, "frameRate", 0);
    src.x = number(s, "x", 0);
    src.y = number(s, "y", 0);
    src.scaleX = number(s, "scaleX", 1);
    src.scaleY = number(s, "scaleY", 1);
    src.rotation = number(s, "rotation", 0);
    src.elementType = attr(s, "elementType").value_or("");
    src.symbolName = attr(s, "symbolName").value_or("");
    if (const xmlNode* d = firstChild(s, "dimensions", MOTION_NS)) {
        if (const xmlNode* r = firstChild(d, "Rectangle", GEOM_NS))
            src.dimensions = Rect{number(r, "left", 0), number(r, "top", 0), number(r, "width", 0),
                                  number(r, "height", 0)};
    }
    if (const xmlNode* t = firstChild(s, "transformationPoint", MOTION_NS)) {
        if (const xmlNode* p = firstChild(t, "Point", GEOM_NS))
            src.transformationPoint = Point{number(p, "x", 0), number(p, "y", 0)};
    }
    if (const xmlNode* m = firstChild(s, "matrix", MOTION_NS)) {
        src.matrix = Matrix{number(m, "a", 1), number(m, "b", 0),  number(m, "c", 0),
                            number(m, "d", 1), number(m, "tx", 0), number(m, "ty", 0)};
    }
    return src;
}

Motion readMotion(const xmlNode* m) {
    Motion motion;
    auto duration = attr(m, "duration");
    if (!duration) throw Failure{lineOf(m) + "Motion has no duration"};
    auto frames = toWhole(*duration);
    if (!frames || *frames < 1)
        throw Failure{lineOf(m) + "Motion duration \"" + *duration +
                      "\" is not a whole number of at least 1"};
    motion.duration = *frames;
    motion.version = attr(m, "v").value_or("");

    const xmlNode* source = firstDescendant(m, "Source", MOTION_NS);
    if (!source) throw Failure{lineOf(m) + "Motion has no Source"};
    motion.source = readSource(source);

    for (const xmlNode* c = m->children; c; c = c->next) {
        if (!isElement(c, "Keyframe", MOTION_NS)) continue;
        Keyframe k;
        auto index = attr(c, "index");
        if (!index) throw Failure{lineOf(c) + "Keyframe has no index"};
        auto i = toWhole(*index);
        if (!i || *i < 0 || *i >= motion.duration)
            throw Failure{lineOf(c) + "Keyframe index \"" + *index +
                          "\" is not a frame of the motion (0 to " + std::to_string(motion.duration - 1) +
                          ")"};
        k.index = *i;
        for (const Keyframe& earlier : motion.keyframes)
            if (earlier.index == k.index)
                throw Failure{lineOf(c) + "Keyframe index " + *index + " is repeated"};
        k.x = number(c, "x");
        k.y = number(c, "y");
        k.scaleX = number(c, "scaleX");
        k.scaleY = number(c, "scaleY");
        k.rotation = number(c, "rotation");
        motion.keyframes.push_back(k);
    }
    std::stable_sort(motion.keyframes.begin(), motion.keyframes.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.index < b.index; });
    return motion;
}

std::string xmlErrorText(xmlParserCtxt* ctxt) {
    const xmlError* e = ctxt ? xmlCtxtGetLastError(ctxt) : nullptr;
    if (!e || !e->message) return "not a well-formed XML document";
    std::string msg = e->message;
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    return "line " + std::to_string(e->line) + ": " + msg;
}

// Linear interpolation of one property over the keyframes that carry it.
std::optional<double> track(const std::vector<Keyframe>& keys, std::optional<double> Keyframe::*field,
                            double rest, int frame) {
    bool any = false;
    int prevIndex = 0;
    double prevValue = rest;
    for (const Keyframe& k : keys) {
        const auto& v = k.*field;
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
    return prevValue;
}

}  // namespace

MotionFrame Motion::frameAt(int frame) const {
    frame = std::clamp(frame, 0, std::max(0, duration - 1));
    MotionFrame f;
    f.x = track(keyframes, &Keyframe::x, 0, frame);
    f.y = track(keyframes, &Keyframe::y, 0, frame);
    f.scaleX = track(keyframes, &Keyframe::scaleX, 1, frame);
    f.scaleY = track(keyframes, &Keyframe::scaleY, 1, frame);
    f.rotation = track(keyframes, &Keyframe::rotation, 0, frame);
    return f;
}

MotionParseResult parseMotionDocument(std::string_view text) {
    MotionParseResult result;
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        result.error = "document too large";
        return result;
    }
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        result.error = "out of memory";
        return result;
    }
    // No network, no entity substitution, no DTD loading; errors are collected, not printed.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlCtxtReadMemory(ctxt.get(), text.data(), static_cast<int>(text.size()), nullptr, nullptr, options));
    if (!doc || !ctxt->wellFormed) {
        result.error = xmlErrorText(ctxt.get());
        return result;
    }
    if (doc->intSubset || doc->extSubset) {
        result.error = "document type declarations are not accepted";
        return result;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !isElement(root, "motion", nullptr)) {
        result.error = "the root element is not <motion> (without a namespace)";
        return result;
    }
    try {
        MotionDocument d;
        for (const xmlNode* c = root->children; c; c = c->next)
            if (isElement(c, "Motion", MOTION_NS)) d.motions.push_back(readMotion(c));
        if (d.motions.empty()) throw Failure{"no Motion element in the motion namespace"};
        result.document = std::move(d);
    } catch (const Failure& f) {
        result.error = f.what;
    }
    return result;
}

}  // namespace rt
