#include "runtime/movie/movie_format.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>

#include "runtime/movie/asset_path.h"

namespace rt {
namespace {

struct ParseError {
    long line;
    std::string message;
};

std::string str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }
const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

bool isElement(const xmlNode* n, const char* name) {
    return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, X(name)) == 0;
}

class Parser {
  public:
    explicit Parser(std::string file) : file_(std::move(file)) {}

    MovieData parse(xmlDoc* doc) {
        if (doc->intSubset || doc->extSubset) fail(1, "a document type declaration is not allowed");
        xmlNode* root = xmlDocGetRootElement(doc);
        if (!root) fail(1, "no root element");
        if (!isElement(root, "movie") || root->ns) fail(root, "the root element must be <movie>");
        attrs(root, {"root", "version"});
        if (auto v = optAttr(root, "version"); v && *v != "1")
            fail(root, "unsupported version \"" + *v + "\"");
        MovieData movie;
        movie.file = file_;
        movie.root = optAttr(root, "root").value_or("");
        std::set<std::string> soundNames;
        for (xmlNode* n = root->children; n; n = n->next) {
            if (skippable(n)) continue;
            if (isElement(n, "symbol")) {
                movie.symbols.push_back(symbol(n));
            } else if (isElement(n, "sound")) {
                attrs(n, {"name", "src"});
                SoundSymbol s;
                s.name = nonEmpty(n, "name");
                s.src = assetPathAttr(n, "src");
                s.line = lineOf(n);
                movie.sounds.push_back(std::move(s));
            } else {
                unexpected(n, "movie");
            }
        }
        if (!movie.root.empty() && std::none_of(movie.symbols.begin(), movie.symbols.end(),
                                                [&](const SymbolData& s) { return s.name == movie.root; }))
            fail(root, "root symbol \"" + movie.root + "\" is not defined in this movie");
        return movie;
    }

  private:
    [[noreturn]] void fail(long line, const std::string& msg) { throw ParseError{line, msg}; }
    [[noreturn]] void fail(const xmlNode* n, const std::string& msg) { fail(lineOf(n), msg); }
    static int lineOf(const xmlNode* n) { return static_cast<int>(xmlGetLineNo(n)); }

    // Comments, processing instructions and white space between elements.
    bool skippable(xmlNode* n) {
        if (n->type == XML_COMMENT_NODE || n->type == XML_PI_NODE) return true;
        if (n->type == XML_TEXT_NODE) {
            const xmlChar* c = n->content;
            for (; c && *c; ++c)
                if (!std::strchr(" \t\r\n", *c)) {
                    // A text node carries the line where it ends; count back to the stray character.
                    long after = 0;
                    for (const xmlChar* d = c; *d; ++d) after += *d == '\n';
                    fail(lineOf(n) - after, "unexpected text");
                }
            return true;
        }
        return false;
    }

    [[noreturn]] void unexpected(xmlNode* n, const char* parent) {
        if (n->type == XML_ELEMENT_NODE)
            fail(n, "unknown element <" + str(n->name) + "> in <" + parent + ">");
        if (n->type == XML_CDATA_SECTION_NODE) fail(n, "unexpected text");
        if (n->type == XML_ENTITY_REF_NODE) fail(n, "entity references are not allowed");
        fail(n, "unexpected content in <" + std::string(parent) + ">");
    }

    // Every attribute of `n` must be one of `allowed`.
    void attrs(xmlNode* n, std::initializer_list<const char*> allowed) {
        if (n->ns) fail(n, "element <" + str(n->name) + "> must not have a namespace");
        for (xmlAttr* a = n->properties; a; a = a->next) {
            bool ok = !a->ns && std::any_of(allowed.begin(), allowed.end(),
                                            [&](const char* s) { return xmlStrcmp(a->name, X(s)) == 0; });
            if (!ok) fail(n, "unknown attribute \"" + str(a->name) + "\" of <" + str(n->name) + ">");
        }
    }

    std::optional<std::string> optAttr(xmlNode* n, const char* name) {
        xmlChar* v = xmlGetNoNsProp(n, X(name));
        if (!v) return std::nullopt;
        std::string s = str(v);
        xmlFree(v);
        return s;
    }

    std::string where(xmlNode* n, const char* name) {
        return "attribute \"" + std::string(name) + "\" of <" + str(n->name) + ">";
    }

    std::string required(xmlNode* n, const char* name) {
        auto v = optAttr(n, name);
        if (!v) fail(n, "missing " + where(n, name));
        return *v;
    }

    std::string nonEmpty(xmlNode* n, const char* name) {
        std::string v = required(n, name);
        if (v.empty()) fail(n, where(n, name) + " is empty");
        return v;
    }

    std::string assetPathAttr(xmlNode* n, const char* name) {
        std::string v = required(n, name);
        std::string err;
        if (!checkAssetPath(v, &err)) fail(n, where(n, name) + ": " + err);
        return v;
    }

    double toNumber(xmlNode* n, const char* name, const std::string& v) {
        double d = 0;
        const char* b = v.data();
        const char* e = b + v.size();
        auto r = std::from_chars(b, e, d);
        if (v.empty() || r.ec != std::errc() || r.ptr != e || !std::isfinite(d))
            fail(n, where(n, name) + ": not a number: \"" + v + "\"");
        return d;
    }

    double number(xmlNode* n, const char* name, double def) {
        auto v = optAttr(n, name);
        return v ? toNumber(n, name, *v) : def;
    }

    int integer(xmlNode* n, const char* name, std::optional<int> def, int lo, int hi) {
        auto v = optAttr(n, name);
        if (!v) {
            if (!def) fail(n, "missing " + where(n, name));
            return *def;
        }
        long long i = 0;
        const char* b = v->data();
        const char* e = b + v->size();
        auto r = std::from_chars(b, e, i);
        if (v->empty() || r.ec != std::errc() || r.ptr != e)
            fail(n, where(n, name) + ": not a whole number: \"" + *v + "\"");
        if (i < lo || i > hi)
            fail(n, where(n, name) + ": " + *v + " is out of range [" + std::to_string(lo) + ", " +
                        std::to_string(hi) + "]");
        return static_cast<int>(i);
    }

    bool boolean(xmlNode* n, const char* name, bool def) {
        auto v = optAttr(n, name);
        if (!v) return def;
        if (*v == "true" || *v == "1") return true;
        if (*v == "false" || *v == "0") return false;
        fail(n, where(n, name) + ": not true or false: \"" + *v + "\"");
    }

    std::uint32_t color(xmlNode* n, const char* name, std::uint32_t def) {
        auto v = optAttr(n, name);
        if (!v) return def;
        bool ok = v->size() == 7 && (*v)[0] == '#' && std::all_of(v->begin() + 1, v->end(), [](char c) {
                      return std::isxdigit((unsigned char)c);
                  });
        if (!ok) fail(n, where(n, name) + ": not a colour #RRGGBB: \"" + *v + "\"");
        return static_cast<std::uint32_t>(std::stoul(v->substr(1), nullptr, 16));
    }

    double unitAlpha(xmlNode* n, const char* name) {
        double a = number(n, name, 1);
        if (a < 0 || a > 1) fail(n, where(n, name) + ": must be between 0 and 1");
        return a;
    }

    double size(xmlNode* n, const char* name, std::optional<double> def) {
        auto v = optAttr(n, name);
        if (!v) {
            if (!def) fail(n, "missing " + where(n, name));
            return *def;
        }
        double d = toNumber(n, name, *v);
        if (d < 0) fail(n, where(n, name) + ": must not be negative");
        return d;
    }

    SymbolData symbol(xmlNode* n) {
        attrs(n, {"name", "class", "kind", "frames"});
        SymbolData s;
        s.name = nonEmpty(n, "name");
        s.file = file_;
        s.line = lineOf(n);
        std::string kind = required(n, "kind");
        static const std::map<std::string, SymbolKind> kinds = {{"clip", SymbolKind::Clip},
                                                                {"sprite", SymbolKind::Sprite},
                                                                {"shape", SymbolKind::Shape},
                                                                {"bitmap", SymbolKind::Bitmap},
                                                                {"text", SymbolKind::Text}};
        auto k = kinds.find(kind);
        if (k == kinds.end()) fail(n, "unknown symbol kind \"" + kind + "\"");
        s.kind = k->second;
        bool timeline = s.kind == SymbolKind::Clip || s.kind == SymbolKind::Sprite;
        if (auto c = optAttr(n, "class")) {
            if (!timeline) fail(n, "a " + kind + " symbol cannot have a program class");
            if (c->empty()) fail(n, where(n, "class") + " is empty");
            s.className = *c;
        }
        if (!timeline && optAttr(n, "frames")) fail(n, "a " + kind + " symbol has no frames");
        switch (s.kind) {
            case SymbolKind::Clip:
            case SymbolKind::Sprite:
                s.timeline = timelineOf(n, s.kind);
                break;
            case SymbolKind::Shape:
                s.fills = shapeOf(n);
                break;
            case SymbolKind::Bitmap:
                s.bitmap = bitmapOf(n);
                break;
            case SymbolKind::Text:
                s.text = textOf(n);
                break;
        }
        return s;
    }

    std::shared_ptr<const Timeline> timelineOf(xmlNode* n, SymbolKind kind) {
        auto t = std::make_shared<Timeline>();
        t->totalFrames = kind == SymbolKind::Sprite ? integer(n, "frames", 1, 1, 1)
                                                    : integer(n, "frames", 1, 1, kMaxFrames);
        const int frames = t->totalFrames;
        std::map<int, std::vector<FrameAction>> actions;
        std::vector<std::pair<Placement, int>> placed;  // with the line of each
        int nextDepth = 1;
        for (xmlNode* c = n->children; c; c = c->next) {
            if (skippable(c)) continue;
            if (isElement(c, "label")) {
                attrs(c, {"name", "frame"});
                t->labels.push_back({nonEmpty(c, "name"), integer(c, "frame", std::nullopt, 1, frames)});
            } else if (isElement(c, "action")) {
                attrs(c, {"frame", "do"});
                int f = integer(c, "frame", std::nullopt, 1, frames);
                std::string list = required(c, "do");
                std::size_t pos = 0;
                int count = 0;
                while (pos < list.size()) {
                    std::size_t end = list.find(' ', pos);
                    if (end == std::string::npos) end = list.size();
                    std::string word = list.substr(pos, end - pos);
                    pos = end + 1;
                    if (word.empty()) continue;
                    static const std::map<std::string, FrameAction> names = {
                        {"stop", FrameAction::Stop},
                        {"play", FrameAction::Play},
                        {"inputOff", FrameAction::InputOff},
                        {"childrenInputOff", FrameAction::ChildrenInputOff}};
                    auto a = names.find(word);
                    if (a == names.end()) fail(c, "unknown action \"" + word + "\"");
                    actions[f].push_back(a->second);
                    ++count;
                }
                if (count == 0) fail(c, where(c, "do") + " names no action");
            } else if (isElement(c, "place")) {
                Placement p = placement(c, frames, nextDepth);
                nextDepth = p.depth + 1;
                placed.emplace_back(std::move(p), lineOf(c));
            } else {
                unexpected(c, "symbol");
            }
        }
        std::stable_sort(t->labels.begin(), t->labels.end(),
                         [](const FrameLabel& a, const FrameLabel& b) { return a.frame < b.frame; });
        for (auto& [f, list] : actions) t->frameActions.push_back({f, std::move(list)});
        std::stable_sort(placed.begin(), placed.end(),
                         [](const auto& a, const auto& b) { return a.first.depth < b.first.depth; });
        for (std::size_t i = 1; i < placed.size(); ++i) {
            const Placement& a = placed[i - 1].first;
            const Placement& b = placed[i].first;
            if (a.depth == b.depth && b.firstFrame <= a.lastFrame && a.firstFrame <= b.lastFrame)
                fail(placed[i].second, "depth " + std::to_string(b.depth) + " is taken on frames " +
                                           std::to_string(std::max(a.firstFrame, b.firstFrame)) + " to " +
                                           std::to_string(std::min(a.lastFrame, b.lastFrame)));
        }
        for (auto& p : placed) t->placements.push_back(std::move(p.first));
        return t;
    }

    void keyValues(xmlNode* n, PlacementKey& k) {
        k.x = number(n, "x", k.x);
        k.y = number(n, "y", k.y);
        k.scaleX = number(n, "scaleX", k.scaleX);
        k.scaleY = number(n, "scaleY", k.scaleY);
        k.rotation = number(n, "rotation", k.rotation);
        double a = number(n, "alpha", k.alpha);
        if (a < 0 || a > 1) fail(n, where(n, "alpha") + ": must be between 0 and 1");
        k.alpha = a;
        k.visible = boolean(n, "visible", k.visible);
    }

    Placement placement(xmlNode* n, int frames, int defaultDepth) {
        attrs(n, {"symbol", "name", "depth", "from", "to", "hitArea", "mask", "x", "y", "scaleX", "scaleY",
                  "rotation", "alpha", "visible"});
        Placement p;
        p.symbol = nonEmpty(n, "symbol");
        p.name = optAttr(n, "name").value_or("");
        p.depth = integer(n, "depth", defaultDepth, 0, 1 << 20);
        p.firstFrame = integer(n, "from", 1, 1, frames);
        p.lastFrame = integer(n, "to", frames, 1, frames);
        if (p.lastFrame < p.firstFrame) fail(n, "frame span ends before it starts");
        p.isHitArea = boolean(n, "hitArea", p.name == "area");
        p.isMask = boolean(n, "mask", false);
        if (p.isHitArea && p.isMask) fail(n, "a placement cannot be both hit area and mask");
        PlacementKey first;
        first.frame = p.firstFrame;
        keyValues(n, first);
        p.keys.push_back(first);
        for (xmlNode* c = n->children; c; c = c->next) {
            if (skippable(c)) continue;
            if (!isElement(c, "key")) unexpected(c, "place");
            attrs(c, {"frame", "x", "y", "scaleX", "scaleY", "rotation", "alpha", "visible"});
            PlacementKey k = p.keys.back();
            k.frame = integer(c, "frame", std::nullopt, 1, frames);
            if (k.frame <= p.keys.back().frame || k.frame > p.lastFrame)
                fail(c, "key frame " + std::to_string(k.frame) +
                            " must be after the previous key and within " + std::to_string(p.firstFrame) +
                            " to " + std::to_string(p.lastFrame));
            keyValues(c, k);
            p.keys.push_back(k);
        }
        return p;
    }

    ShapePath path(xmlNode* n) {
        ShapePath p;
        if (isElement(n, "rect") || isElement(n, "ellipse")) {
            p.type = isElement(n, "rect") ? ShapePath::Type::Rect : ShapePath::Type::Ellipse;
            p.x = number(n, "x", 0);
            p.y = number(n, "y", 0);
            p.width = size(n, "width", std::nullopt);
            p.height = size(n, "height", std::nullopt);
            return p;
        }
        p.type = ShapePath::Type::Polygon;
        std::string list = required(n, "points");
        std::vector<std::string> words;
        std::size_t pos = 0;
        while (pos < list.size()) {
            std::size_t end = list.find(' ', pos);
            if (end == std::string::npos) end = list.size();
            if (end > pos) words.push_back(list.substr(pos, end - pos));
            pos = end + 1;
        }
        for (const std::string& w : words) {
            auto comma = w.find(',');
            if (comma == std::string::npos) fail(n, where(n, "points") + ": \"" + w + "\" is not x,y");
            p.points.push_back(
                {toNumber(n, "points", w.substr(0, comma)), toNumber(n, "points", w.substr(comma + 1))});
        }
        if (p.points.size() < 3) fail(n, "a polygon needs at least 3 points");
        return p;
    }

    // Path data: "M x y", "L x y", "Q cx cy x y", "C c1x c1y c2x c2y x y" and "Z" (absolute,
    // numbers apart by spaces or commas); every M starts another path.
    std::vector<ShapePath> pathData(xmlNode* n) {
        const std::string d = required(n, "d");
        std::vector<std::string> words;
        std::string word;
        for (char ch : d) {
            const bool sep = ch == ' ' || ch == ',' || ch == '\n' || ch == '\t' || ch == '\r';
            const bool command = std::isalpha(static_cast<unsigned char>(ch)) && ch != 'e' && ch != 'E';
            if (sep || command) {
                if (!word.empty()) words.push_back(word), word.clear();
                if (command) words.push_back(std::string(1, ch));
            } else {
                word += ch;
            }
        }
        if (!word.empty()) words.push_back(word);
        std::vector<ShapePath> out;
        std::size_t i = 0;
        auto next = [&]() -> double {
            if (i >= words.size() || std::isalpha(static_cast<unsigned char>(words[i][0])))
                fail(n, where(n, "d") + ": a command lacks numbers");
            return toNumber(n, "d", words[i++]);
        };
        while (i < words.size()) {
            const std::string cmd = words[i++];
            if (cmd == "M") {
                ShapePath p;
                p.type = ShapePath::Type::Path;
                p.closed = false;
                const double x = next(), y = next();
                p.points = {{x, y}};
                out.push_back(std::move(p));
                continue;
            }
            if (out.empty() || out.back().closed) fail(n, where(n, "d") + ": \"" + cmd + "\" before \"M\"");
            ShapePath& p = out.back();
            PathSegment seg;
            if (cmd == "L") {
                seg.kind = PathSegment::Kind::Line;
            } else if (cmd == "Q") {
                seg.kind = PathSegment::Kind::Quad;
                seg.c1.x = next(), seg.c1.y = next();
            } else if (cmd == "C") {
                seg.kind = PathSegment::Kind::Cubic;
                seg.c1.x = next(), seg.c1.y = next();
                seg.c2.x = next(), seg.c2.y = next();
            } else if (cmd == "Z") {
                p.closed = true;
                continue;
            } else {
                fail(n, where(n, "d") + ": unknown command \"" + cmd + "\"");
            }
            seg.to.x = next(), seg.to.y = next();
            p.segments.push_back(seg);
        }
        if (out.empty()) fail(n, where(n, "d") + ": no path");
        for (const ShapePath& p : out)
            if (p.segments.empty()) fail(n, where(n, "d") + ": a path needs a line or a curve after \"M\"");
        return out;
    }

    // A linear or radial gradient and its stops.
    Gradient gradient(xmlNode* n) {
        Gradient g;
        if (isElement(n, "linear")) {
            attrs(n, {"x1", "y1", "x2", "y2"});
            g.type = Gradient::Type::Linear;
            g.x0 = number(n, "x1", 0), g.y0 = number(n, "y1", 0);
            g.x1 = number(n, "x2", 0), g.y1 = number(n, "y2", 0);
        } else {
            attrs(n, {"cx", "cy", "r", "fx", "fy"});
            g.type = Gradient::Type::Radial;
            g.x1 = number(n, "cx", 0), g.y1 = number(n, "cy", 0);
            g.r = size(n, "r", std::nullopt);
            g.x0 = number(n, "fx", g.x1), g.y0 = number(n, "fy", g.y1);
        }
        double last = 0;
        for (xmlNode* c = n->children; c; c = c->next) {
            if (skippable(c)) continue;
            if (!isElement(c, "stop")) unexpected(c, isElement(n, "linear") ? "linear" : "radial");
            attrs(c, {"offset", "color", "alpha"});
            GradientStop st;
            st.offset = unitAlpha(c, "offset");
            if (!optAttr(c, "offset")) fail(c, "missing " + where(c, "offset"));
            if (st.offset < last) fail(c, where(c, "offset") + ": stops go in increasing offset");
            last = st.offset;
            st.color = color(c, "color", 0);
            st.alpha = unitAlpha(c, "alpha");
            g.stops.push_back(st);
        }
        if (g.stops.size() < 2) fail(n, "a gradient needs at least two stops");
        return g;
    }

    bool isPath(xmlNode* n) {
        return isElement(n, "rect") || isElement(n, "ellipse") || isElement(n, "polygon") ||
               isElement(n, "path");
    }

    void addPaths(xmlNode* n, std::vector<ShapePath>& out) {
        if (isElement(n, "path")) {
            for (ShapePath& p : pathData(n)) out.push_back(std::move(p));
        } else {
            out.push_back(path(n));
        }
    }

    std::vector<ShapeFill> shapeOf(xmlNode* n) {
        std::vector<ShapeFill> fills;
        for (xmlNode* c = n->children; c; c = c->next) {
            if (skippable(c)) continue;
            if (isPath(c)) {
                attrs(c, {"x", "y", "width", "height", "points", "d", "color", "alpha"});
                ShapeFill f;
                f.color = color(c, "color", 0);
                f.alpha = unitAlpha(c, "alpha");
                addPaths(c, f.paths);
                fills.push_back(std::move(f));
            } else if (isElement(c, "fill") || isElement(c, "stroke")) {
                const bool stroke = isElement(c, "stroke");
                if (stroke)
                    attrs(c, {"width", "color", "alpha"});
                else
                    attrs(c, {"color", "alpha"});
                ShapeFill f;
                f.stroke = stroke;
                f.color = color(c, "color", 0);
                f.alpha = unitAlpha(c, "alpha");
                if (stroke) {
                    f.width = size(c, "width", 1);
                    if (!(f.width > 0)) fail(c, where(c, "width") + ": must be more than 0");
                }
                for (xmlNode* g = c->children; g; g = g->next) {
                    if (skippable(g)) continue;
                    if (!stroke && (isElement(g, "linear") || isElement(g, "radial"))) {
                        if (f.gradient || !f.paths.empty())
                            fail(g, "a fill takes one gradient, before its paths");
                        f.gradient = gradient(g);
                        continue;
                    }
                    if (!isPath(g)) unexpected(g, stroke ? "stroke" : "fill");
                    attrs(g, {"x", "y", "width", "height", "points", "d"});
                    addPaths(g, f.paths);
                }
                if (f.paths.empty())
                    fail(c, std::string("a ") + (stroke ? "stroke" : "fill") +
                                " needs at least one rect, ellipse, polygon or path");
                fills.push_back(std::move(f));
            } else {
                unexpected(c, "symbol");
            }
        }
        return fills;
    }

    // The only element child of a bitmap or text symbol.
    xmlNode* single(xmlNode* n, std::initializer_list<const char*> names) {
        xmlNode* found = nullptr;
        for (xmlNode* c = n->children; c; c = c->next) {
            if (skippable(c)) continue;
            bool known =
                std::any_of(names.begin(), names.end(), [&](const char* s) { return isElement(c, s); });
            if (!known) unexpected(c, "symbol");
            if (found) fail(c, "only one <" + str(c->name) + "> is allowed here");
            found = c;
        }
        if (!found) {
            std::string list;
            for (const char* s : names) list += std::string(list.empty() ? "<" : " or <") + s + ">";
            fail(n, "symbol \"" + optAttr(n, "name").value_or("") + "\" needs " + list);
        }
        return found;
    }

    BitmapSpec bitmapOf(xmlNode* n) {
        xmlNode* c = single(n, {"image", "solid"});
        BitmapSpec b;
        constexpr int kMaxSide = 8192;
        if (isElement(c, "image")) {
            attrs(c, {"src", "smoothing"});
            b.src = assetPathAttr(c, "src");
        } else {
            attrs(c, {"width", "height", "color", "alpha", "smoothing"});
            b.width = integer(c, "width", std::nullopt, 1, kMaxSide);
            b.height = integer(c, "height", std::nullopt, 1, kMaxSide);
            b.color = color(c, "color", 0);
            b.alpha = unitAlpha(c, "alpha");
        }
        b.smoothing = boolean(c, "smoothing", false);
        for (xmlNode* g = c->children; g; g = g->next)
            if (!skippable(g)) unexpected(g, str(c->name).c_str());
        return b;
    }

    TextSpec textOf(xmlNode* n) {
        xmlNode* c = single(n, {"text"});
        attrs(c, {"size", "width", "height", "color", "align"});
        TextSpec t;
        t.size = size(c, "size", 14);
        t.width = size(c, "width", 100);
        t.height = size(c, "height", 20);
        t.color = color(c, "color", 0);
        std::string align = optAttr(c, "align").value_or("left");
        if (align == "left")
            t.align = TextAlign::Left;
        else if (align == "center")
            t.align = TextAlign::Center;
        else if (align == "right")
            t.align = TextAlign::Right;
        else
            fail(c, where(c, "align") + ": not left, center or right: \"" + align + "\"");
        for (xmlNode* g = c->children; g; g = g->next) {
            if (g->type == XML_TEXT_NODE || g->type == XML_CDATA_SECTION_NODE)
                t.content += str(g->content);
            else if (g->type == XML_COMMENT_NODE || g->type == XML_PI_NODE)
                continue;
            else
                unexpected(g, "text");
        }
        return t;
    }

    std::string file_;
};

}  // namespace

std::optional<MovieData> parseMovie(std::string_view bytes, const std::string& file, std::string* error) {
    auto report = [&](long line, const std::string& msg) {
        if (error) *error = file + ":" + std::to_string(line) + ": " + msg;
        return std::nullopt;
    };
    if (bytes.size() > kMaxMovieBytes) return report(1, "file too large");
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return report(1, "out of memory");
    // Keep the first error: later ones are mostly consequences of it.
    struct FirstError {
        bool set = false;
        long line = 1;
        std::string message;
    } first;
    xmlSetStructuredErrorFunc(&first, [](void* data, xmlErrorPtr e) {
        auto* f = static_cast<FirstError*>(data);
        if (f->set || !e || e->level < XML_ERR_ERROR) return;
        f->set = true;
        f->line = e->line > 0 ? e->line : 1;
        f->message = e->message ? e->message : "not well-formed XML";
    });
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
    xmlDocPtr doc =
        xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), file.c_str(), nullptr, options);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc || !ctxt->wellFormed || first.set) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        std::string msg = first.set ? first.message : e && e->message ? e->message : "not well-formed XML";
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        long line = first.set ? first.line : e && e->line > 0 ? e->line : 1;
        if (doc) xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        return report(line, "bad XML: " + msg);
    }
    xmlFreeParserCtxt(ctxt);
    std::optional<MovieData> result;
    try {
        result = Parser(file).parse(doc);
    } catch (const ParseError& e) {
        xmlFreeDoc(doc);
        return report(e.line, e.message);
    }
    xmlFreeDoc(doc);
    return result;
}

}  // namespace rt
