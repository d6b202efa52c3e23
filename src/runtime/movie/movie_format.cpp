/*
 * Turns the XML text of a movie into a MovieData and refuses what lies outside its vocabulary.
 * parseMovie checks the size, has the xml library parse the bytes and hands the root element to a
 * Parser, which works down the tree: parse() collects symbols and sounds, and symbol() picks a
 * reader by kind. The readers fetch values through typed helpers and sort child nodes into
 * skippable, known and unexpected. A fault at any depth is thrown as ParseError and becomes one
 * message with file and line in parseMovie, so the caller gets a whole movie or none.
 */
#include "runtime/movie/movie_format.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>

#include "runtime/core/numbers.h"
#include "runtime/movie/asset_path.h"
#include "runtime/xml/xml.h"

namespace rt {
namespace {

using xml::Element;
using xml::Node;

// Thrown by fail() and caught in parseMovie. It is distinct from xml::ParseError, which has to be
// written with its namespace. The file name is added when the message is put together.
struct ParseError {
    long line;
    std::string message;
};

// The file name is the one piece of state. Everything else travels through arguments and return
// values, so a reader can be followed on its own.
class Parser {
  public:
    explicit Parser(std::string file) : file_(std::move(file)) {}

    MovieData parse(const Element& root) {
        if (!root.is("movie")) fail(root, "the root element must be <movie>");
        attrs(root, {"root", "version"});
        // A missing version is accepted; one that is present must be exactly "1", so "1.0" fails.
        if (auto v = optAttr(root, "version"); v && *v != "1")
            fail(root, "unsupported version \"" + *v + "\"");
        MovieData movie;
        movie.file = file_;
        movie.root = optAttr(root, "root").value_or("");
        std::set<std::string> soundNames;
        for (const Node& n : root.nodes()) {
            if (skippable(n)) continue;
            Element e = n.element();
            if (named(e, "symbol")) {
                movie.symbols.push_back(symbol(e));
            } else if (named(e, "sound")) {
                attrs(e, {"name", "src"});
                SoundSymbol s;
                s.name = nonEmpty(e, "name");
                s.src = assetPathAttr(e, "src");
                s.line = lineOf(e);
                movie.sounds.push_back(std::move(s));
            } else {
                unexpected(n, "movie");
            }
        }
        // Checked after the loop because the root symbol may stand anywhere in the file. A missing
        // or empty root passes and leaves movie.root empty.
        if (!movie.root.empty() && std::none_of(movie.symbols.begin(), movie.symbols.end(),
                                                [&](const SymbolData& s) { return s.name == movie.root; }))
            fail(root, "root symbol \"" + movie.root + "\" is not defined in this movie");
        return movie;
    }

  private:
    // Does not return, so callers can use a value right after the test that guards it, with no
    // fallback.
    [[noreturn]] void fail(long line, const std::string& msg) { throw ParseError{line, msg}; }
    [[noreturn]] void fail(const Element& n, const std::string& msg) { fail(lineOf(n), msg); }
    static int lineOf(const Element& n) { return static_cast<int>(n.line()); }
    // By local name only: a namespaced element of the vocabulary is then named in the fault.
    static bool named(const Element& n, const char* name) { return n && n.localName() == name; }

    // Comments, processing instructions and white space between elements.
    bool skippable(const Node& n) {
        // False means that the caller has to recognise the node or refuse it. Stray text does not
        // get that far: it fails in here, where the exact line can be worked out.
        if (n.kind() == Node::Kind::Comment || n.kind() == Node::Kind::ProcessingInstruction) return true;
        if (n.kind() == Node::Kind::Text) {
            const std::string text = n.content();
            const std::size_t stray = text.find_first_not_of(" \t\r\n");
            if (stray != std::string::npos) {
                // A text node carries the line where it ends; count back to the stray character.
                long after = std::count(text.begin() + static_cast<std::ptrdiff_t>(stray), text.end(), '\n');
                fail(n.line() - after, "unexpected text");
            }
            return true;
        }
        return false;
    }

    [[noreturn]] void unexpected(const Node& n, const char* parent) {
        // The cases need no break because fail() does not return. The parent name serves the
        // message alone.
        switch (n.kind()) {
            case Node::Kind::Element:
                fail(n.line(), "unknown element <" + n.element().localName() + "> in <" + parent + ">");
            case Node::Kind::CData:
                fail(n.line(), "unexpected text");
            case Node::Kind::EntityRef:
                fail(n.line(), "entity references are not allowed");
            default:
                fail(n.line(), "unexpected content in <" + std::string(parent) + ">");
        }
    }

    // Every attribute of `n` must be one of `allowed`.
    void attrs(const Element& n, std::initializer_list<const char*> allowed) {
        if (!n.namespaceURI().empty()) fail(n, "element <" + n.localName() + "> must not have a namespace");
        for (const auto& a : n.attributeNames()) {
            // An attribute with a namespace fails even if its name is in the list, since the
            // vocabulary has none of those.
            bool ok = a.nsURI.empty() &&
                      std::any_of(allowed.begin(), allowed.end(), [&](const char* s) { return a.name == s; });
            if (!ok) fail(n, "unknown attribute \"" + a.name + "\" of <" + n.localName() + ">");
        }
    }

    // The optional keeps absent apart from empty. nonEmpty() and the class check in symbol()
    // report the two with different messages.
    std::optional<std::string> optAttr(const Element& n, const char* name) { return n.attribute(name); }

    std::string where(const Element& n, const char* name) {
        return "attribute \"" + std::string(name) + "\" of <" + n.localName() + ">";
    }

    // An empty value passes here. Readers of lists, such as points and path data, use this and
    // give their own fault for a list with too little in it.
    std::string required(const Element& n, const char* name) {
        auto v = optAttr(n, name);
        if (!v) fail(n, "missing " + where(n, name));
        return *v;
    }

    std::string nonEmpty(const Element& n, const char* name) {
        std::string v = required(n, name);
        if (v.empty()) fail(n, where(n, name) + " is empty");
        return v;
    }

    // A path that checkAssetPath refuses fails the whole movie while it is parsed, with the line
    // of its element, before any attempt to open the asset.
    std::string assetPathAttr(const Element& n, const char* name) {
        std::string v = required(n, name);
        std::string err;
        if (!checkAssetPath(v, &err)) fail(n, where(n, name) + ": " + err);
        return v;
    }

    // The text comes in separately from the attribute name, so that points and path data can pass
    // single words of a longer value; the name is for the message.
    double toNumber(const Element& n, const char* name, const std::string& v) {
        auto d = parseNumber(v, kStrictNumber);
        if (!d) fail(n, where(n, name) + ": not a number: \"" + v + "\"");
        return *d;
    }

    double number(const Element& n, const char* name, double def) {
        auto v = optAttr(n, name);
        return v ? toNumber(n, name, *v) : def;
    }

    // Without a default the attribute is required. Both lo and hi are allowed values.
    int integer(const Element& n, const char* name, std::optional<int> def, int lo, int hi) {
        auto v = optAttr(n, name);
        if (!v) {
            if (!def) fail(n, "missing " + where(n, name));
            return *def;
        }
        // Parsed wider than int, so that 3000000000 reaches the range test whole and is reported
        // there, not changed by the cast below.
        auto i = parseWhole<long long>(*v, kStrictNumber);
        if (!i) fail(n, where(n, name) + ": not a whole number: \"" + *v + "\"");
        if (*i < lo || *i > hi)
            fail(n, where(n, name) + ": " + *v + " is out of range [" + std::to_string(lo) + ", " +
                        std::to_string(hi) + "]");
        return static_cast<int>(*i);
    }

    bool boolean(const Element& n, const char* name, bool def) {
        auto v = optAttr(n, name);
        if (!v) return def;
        // These four spellings are the whole set; "True", "yes" and an empty value are faults, not
        // the default.
        if (*v == "true" || *v == "1") return true;
        if (*v == "false" || *v == "0") return false;
        fail(n, where(n, name) + ": not true or false: \"" + *v + "\"");
    }

    // The default stands for an absent attribute only. A colour that is present but malformed is a
    // fault.
    std::uint32_t color(const Element& n, const char* name, std::uint32_t def) {
        auto v = optAttr(n, name);
        if (!v) return def;
        auto c = parseColor(*v);
        if (!c) fail(n, where(n, name) + ": not a colour #RRGGBB: \"" + *v + "\"");
        return *c;
    }

    // An absent attribute gives 1. Gradient offsets are read through this too, because they have
    // the same range, but there absence is refused separately.
    double unitAlpha(const Element& n, const char* name) {
        double a = number(n, name, 1);
        if (a < 0 || a > 1) fail(n, where(n, name) + ": must be between 0 and 1");
        return a;
    }

    // Zero passes. A caller that needs more than zero, such as the one for stroke width, tests
    // that itself.
    double size(const Element& n, const char* name, std::optional<double> def) {
        auto v = optAttr(n, name);
        if (!v) {
            if (!def) fail(n, "missing " + where(n, name));
            return *def;
        }
        double d = toNumber(n, name, *v);
        if (d < 0) fail(n, where(n, name) + ": must not be negative");
        return d;
    }

    SymbolData symbol(const Element& n) {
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
        // Clips and sprites are the kinds with a timeline, and class and frames go with it. The
        // checks below refuse both attributes on a shape, bitmap or text.
        bool timeline = s.kind == SymbolKind::Clip || s.kind == SymbolKind::Sprite;
        if (auto c = optAttr(n, "class")) {
            if (!timeline) fail(n, "a " + kind + " symbol cannot have a program class");
            if (c->empty()) fail(n, where(n, "class") + " is empty");
            s.className = *c;
        }
        if (!timeline && optAttr(n, "frames")) fail(n, "a " + kind + " symbol has no frames");
        // The kind decides which one of timeline, fills, bitmap and text is filled; the others
        // stay as SymbolData made them.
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

    std::shared_ptr<const Timeline> timelineOf(const Element& n, SymbolKind kind) {
        auto t = std::make_shared<Timeline>();
        // A sprite is read like a clip of one frame. Its allowed range is 1 to 1, so frames="2"
        // fails, and its labels, actions and placements can name frame 1 alone.
        t->totalFrames = kind == SymbolKind::Sprite ? integer(n, "frames", 1, 1, 1)
                                                    : integer(n, "frames", 1, 1, kMaxFrames);
        const int frames = t->totalFrames;
        // Keyed by frame, so several action elements for one frame join into one list in document
        // order, and the frames come out ascending.
        std::map<int, std::vector<FrameAction>> actions;
        std::vector<std::pair<Placement, int>> placed;  // with the line of each
        int nextDepth = 1;
        for (const Node& node : n.nodes()) {
            if (skippable(node)) continue;
            Element c = node.element();
            if (named(c, "label")) {
                attrs(c, {"name", "frame"});
                t->labels.push_back({nonEmpty(c, "name"), integer(c, "frame", std::nullopt, 1, frames)});
            } else if (named(c, "action")) {
                attrs(c, {"frame", "do"});
                int f = integer(c, "frame", std::nullopt, 1, frames);
                std::string list = required(c, "do");
                std::size_t pos = 0;
                int count = 0;
                // Splits at single spaces and skips the empty words that leading, trailing or
                // repeated spaces make, so "stop", two spaces and "inputOff" give two actions.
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
                // An empty value, or one of spaces alone, leaves the loop with nothing counted.
                if (count == 0) fail(c, where(c, "do") + " names no action");
            } else if (named(c, "place")) {
                Placement p = placement(c, frames, nextDepth);
                // The default depth follows the previous place element in the document, not the
                // highest depth so far: depths 5, none, 2, none become 5, 6, 2, 3.
                nextDepth = p.depth + 1;
                placed.emplace_back(std::move(p), lineOf(c));
            } else {
                unexpected(node, "symbol");
            }
        }
        // The sort is stable, so labels on the same frame keep their document order.
        std::stable_sort(t->labels.begin(), t->labels.end(),
                         [](const FrameLabel& a, const FrameLabel& b) { return a.frame < b.frame; });
        for (auto& [f, list] : actions) t->frameActions.push_back({f, std::move(list)});
        // Orders by depth and keeps document order among equals. Each line number travels with its
        // placement, because after the sort the position no longer tells which element it came
        // from.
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

    // Each value defaults to what k already holds. That one rule gives a place element its
    // starting values and lets a key inherit from the key before it.
    void keyValues(const Element& n, PlacementKey& k) {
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

    // The frames argument is the length of the owning timeline and limits from, to and the key
    // frames.
    Placement placement(const Element& n, int frames, int defaultDepth) {
        attrs(n, {"symbol", "name", "depth", "from", "to", "hitArea", "mask", "x", "y", "scaleX", "scaleY",
                  "rotation", "alpha", "visible"});
        Placement p;
        p.symbol = nonEmpty(n, "symbol");
        p.name = optAttr(n, "name").value_or("");
        p.depth = integer(n, "depth", defaultDepth, 0, 1 << 20);
        // Without from and to a placement covers the whole timeline. With from="4" alone in a clip
        // of 10 frames it covers 4 to 10.
        p.firstFrame = integer(n, "from", 1, 1, frames);
        p.lastFrame = integer(n, "to", frames, 1, frames);
        if (p.lastFrame < p.firstFrame) fail(n, "frame span ends before it starts");
        // The name "area" makes a placement a hit area unless the attribute says otherwise. So
        // name="area" with mask="true" fails two lines down unless hitArea="false" is given as
        // well.
        p.isHitArea = boolean(n, "hitArea", p.name == "area");
        p.isMask = boolean(n, "mask", false);
        if (p.isHitArea && p.isMask) fail(n, "a placement cannot be both hit area and mask");
        PlacementKey first;
        // The element's own attributes form the first key, at the first frame of the span. The key
        // list is therefore never empty, which the back() calls in the loop need.
        first.frame = p.firstFrame;
        keyValues(n, first);
        p.keys.push_back(first);
        for (const Node& node : n.nodes()) {
            if (skippable(node)) continue;
            Element c = node.element();
            if (!named(c, "key")) unexpected(node, "place");
            attrs(c, {"frame", "x", "y", "scaleX", "scaleY", "rotation", "alpha", "visible"});
            // Starts as a copy of the previous key. With x="10" on the place element and a key at
            // frame 8 that gives only y, the key at 8 has x 10 as well.
            PlacementKey k = p.keys.back();
            k.frame = integer(c, "frame", std::nullopt, 1, frames);
            // Key frames must rise strictly and stay in the span. For from="5" and to="10" a first
            // key at 5 is refused, since the place element already fills that frame, while 6 to 10
            // pass.
            if (k.frame <= p.keys.back().frame || k.frame > p.lastFrame)
                fail(c, "key frame " + std::to_string(k.frame) +
                            " must be after the previous key and within " + std::to_string(p.firstFrame) +
                            " to " + std::to_string(p.lastFrame));
            keyValues(c, k);
            p.keys.push_back(k);
        }
        return p;
    }

    // Reads the elements that make one path each. isPath() has filtered the callers' input and
    // addPaths() sends path elements to pathData(), so what is neither rect nor ellipse here is a
    // polygon.
    ShapePath path(const Element& n) {
        ShapePath p;
        if (named(n, "rect") || named(n, "ellipse")) {
            p.type = named(n, "rect") ? ShapePath::Type::Rect : ShapePath::Type::Ellipse;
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
            // Drops the empty words between repeated spaces. Only spaces separate points, so no
            // space may stand inside a pair: "0,0 10,0 10,5" is three points.
            if (end > pos) words.push_back(list.substr(pos, end - pos));
            pos = end + 1;
        }
        for (const std::string& w : words) {
            auto comma = w.find(',');
            if (comma == std::string::npos) fail(n, where(n, "points") + ": \"" + w + "\" is not x,y");
            // Braces evaluate from left to right, so when both halves of a pair are bad the fault
            // names the x value.
            p.points.push_back(
                {toNumber(n, "points", w.substr(0, comma)), toNumber(n, "points", w.substr(comma + 1))});
        }
        if (p.points.size() < 3) fail(n, "a polygon needs at least 3 points");
        return p;
    }

    // Path data: "M x y", "L x y", "Q cx cy x y", "C c1x c1y c2x c2y x y" and "Z" (absolute,
    // numbers apart by spaces or commas); every M starts another path.
    std::vector<ShapePath> pathData(const Element& n) {
        const std::string d = required(n, "d");
        std::vector<std::string> words;
        std::string word;
        for (char ch : d) {
            const bool sep = ch == ' ' || ch == ',' || ch == '\n' || ch == '\t' || ch == '\r';
            // A letter ends the word before it and becomes a word of its own, so commands need no
            // spaces around them. The letter e stays in its word for exponents: "M0 0L1e2 5"
            // splits into M, 0, 0, L, 1e2, 5.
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
        // Takes the next word as a number and moves on. Words are never stored empty, so the first
        // character exists; a letter there means that a new command came before the last one had
        // its numbers.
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
                // next() moves i forward, so order matters. Each declarator is finished before the
                // following one starts, and the comma expressions below have the same fixed order
                // from left to right.
                const double x = next(), y = next();
                p.points = {{x, y}};
                out.push_back(std::move(p));
                continue;
            }
            // Commands other than M work on the last path, which must exist and still be open.
            // After Z a new M is needed, so "M0 0L5 5ZL9 9" fails at the second L.
            if (out.empty() || out.back().closed) fail(n, where(n, "d") + ": \"" + cmd + "\" before \"M\"");
            // The reference holds for the rest of this pass, since out grows only in the M branch,
            // which has already continued the loop.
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
                // Z has no coordinates, so it must skip the reading of the end point that the
                // other commands share below.
                p.closed = true;
                continue;
            } else {
                // A surplus number ends here too, because a command is not repeated for further
                // coordinates: in "L 1 2 3 4" the 3 is taken as a command and refused.
                fail(n, where(n, "d") + ": unknown command \"" + cmd + "\"");
            }
            seg.to.x = next(), seg.to.y = next();
            p.segments.push_back(seg);
        }
        if (out.empty()) fail(n, where(n, "d") + ": no path");
        // "M 0 0 Z" gets through the loop with a start point and no segment, and is refused here.
        for (const ShapePath& p : out)
            if (p.segments.empty()) fail(n, where(n, "d") + ": a path needs a line or a curve after \"M\"");
        return out;
    }

    // A linear or radial gradient and its stops.
    Gradient gradient(const Element& n) {
        Gradient g;
        if (named(n, "linear")) {
            attrs(n, {"x1", "y1", "x2", "y2"});
            g.type = Gradient::Type::Linear;
            // The attributes count from 1 and the fields from 0: x1 and y1 go to x0 and y0, and x2
            // and y2 go to x1 and y1.
            g.x0 = number(n, "x1", 0), g.y0 = number(n, "y1", 0);
            g.x1 = number(n, "x2", 0), g.y1 = number(n, "y2", 0);
        } else {
            attrs(n, {"cx", "cy", "r", "fx", "fy"});
            g.type = Gradient::Type::Radial;
            // The centre is kept in x1 and y1, the point from fx and fy in x0 and y0. The centre
            // has to be read first because it is the default of the other: cx="50" without fx
            // gives x0 50.
            g.x1 = number(n, "cx", 0), g.y1 = number(n, "cy", 0);
            g.r = size(n, "r", std::nullopt);
            g.x0 = number(n, "fx", g.x1), g.y0 = number(n, "fy", g.y1);
        }
        double last = 0;
        for (const Node& node : n.nodes()) {
            if (skippable(node)) continue;
            Element c = node.element();
            if (!named(c, "stop")) unexpected(node, named(n, "linear") ? "linear" : "radial");
            attrs(c, {"offset", "color", "alpha"});
            GradientStop st;
            st.offset = unitAlpha(c, "offset");
            // unitAlpha() turns a missing offset into 1, so absence needs a test of its own.
            if (!optAttr(c, "offset")) fail(c, "missing " + where(c, "offset"));
            // Equal offsets pass, which allows a hard change of colour: 0, 0.5, 0.5, 1 is
            // accepted, while 0, 0.5, 0.4 is not.
            if (st.offset < last) fail(c, where(c, "offset") + ": stops go in increasing offset");
            last = st.offset;
            st.color = color(c, "color", 0);
            st.alpha = unitAlpha(c, "alpha");
            g.stops.push_back(st);
        }
        if (g.stops.size() < 2) fail(n, "a gradient needs at least two stops");
        return g;
    }

    static bool isPath(const Element& n) {
        return named(n, "rect") || named(n, "ellipse") || named(n, "polygon") || named(n, "path");
    }

    // A path element adds one path for each M in its data; the other elements add exactly one.
    void addPaths(const Element& n, std::vector<ShapePath>& out) {
        if (named(n, "path")) {
            for (ShapePath& p : pathData(n)) out.push_back(std::move(p));
        } else {
            out.push_back(path(n));
        }
    }

    // Fills and strokes come out in document order. A shape without children gives an empty list
    // and is not a fault.
    std::vector<ShapeFill> shapeOf(const Element& n) {
        std::vector<ShapeFill> fills;
        for (const Node& node : n.nodes()) {
            if (skippable(node)) continue;
            Element c = node.element();
            // A path element directly under the symbol is short for a fill holding just that
            // element. It carries its own color and alpha, which are refused on paths inside a
            // fill or stroke, where the group sets them.
            if (isPath(c)) {
                attrs(c, {"x", "y", "width", "height", "points", "d", "color", "alpha"});
                ShapeFill f;
                f.color = color(c, "color", 0);
                f.alpha = unitAlpha(c, "alpha");
                addPaths(c, f.paths);
                fills.push_back(std::move(f));
            } else if (named(c, "fill") || named(c, "stroke")) {
                const bool stroke = named(c, "stroke");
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
                    // size() lets 0 through, so a stroke of no width is refused here.
                    if (!(f.width > 0)) fail(c, where(c, "width") + ": must be more than 0");
                }
                for (const Node& gn : c.nodes()) {
                    if (skippable(gn)) continue;
                    Element g = gn.element();
                    // In a stroke a gradient does not match this test, nor isPath() below, and so
                    // ends as an unknown element.
                    if (!stroke && (named(g, "linear") || named(g, "radial"))) {
                        // One gradient serves the whole fill, so a second one is refused, and so
                        // is one that follows a path.
                        if (f.gradient || !f.paths.empty())
                            fail(g, "a fill takes one gradient, before its paths");
                        f.gradient = gradient(g);
                        continue;
                    }
                    if (!isPath(g)) unexpected(gn, stroke ? "stroke" : "fill");
                    attrs(g, {"x", "y", "width", "height", "points", "d"});
                    addPaths(g, f.paths);
                }
                if (f.paths.empty())
                    fail(c, std::string("a ") + (stroke ? "stroke" : "fill") +
                                " needs at least one rect, ellipse, polygon or path");
                fills.push_back(std::move(f));
            } else {
                unexpected(node, "symbol");
            }
        }
        return fills;
    }

    // The only element child of a bitmap or text symbol.
    Element single(const Element& n, std::initializer_list<const char*> names) {
        // A default Element tests false, which stands for nothing found yet, both in the loop and
        // after it.
        Element found;
        for (const Node& node : n.nodes()) {
            if (skippable(node)) continue;
            Element c = node.element();
            bool known = std::any_of(names.begin(), names.end(), [&](const char* s) { return named(c, s); });
            if (!known) unexpected(node, "symbol");
            // The limit is one child in total, not one of each name: an image followed by a solid
            // fails at the solid.
            if (found) fail(c, "only one <" + c.localName() + "> is allowed here");
            found = c;
        }
        if (!found) {
            std::string list;
            // For the names image and solid the message lists both, joined by "or".
            for (const char* s : names) list += std::string(list.empty() ? "<" : " or <") + s + ">";
            fail(n, "symbol \"" + optAttr(n, "name").value_or("") + "\" needs " + list);
        }
        return found;
    }

    BitmapDef bitmapOf(const Element& n) {
        Element c = single(n, {"image", "solid"});
        BitmapDef b;
        // Limits each side of a solid, whose size is given in the movie. An image has no size
        // attributes, so the limit is not applied to it here.
        constexpr int kMaxSide = 8192;
        if (named(c, "image")) {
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
        // single() looked at the children of the symbol; what stands inside the chosen element is
        // checked here. Comments and white space pass, anything else fails.
        for (const Node& g : c.nodes())
            if (!skippable(g)) unexpected(g, c.localName().c_str());
        return b;
    }

    TextDef textOf(const Element& n) {
        Element c = single(n, {"text"});
        attrs(c, {"size", "width", "height", "color", "align"});
        TextDef t;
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
        // skippable() is not used, because white space and letters are content here and it would
        // drop the one and fail on the other. Text on both sides of a comment joins up: "ab", a
        // comment and "cd" give "abcd".
        for (const Node& g : c.nodes()) {
            if (g.kind() == Node::Kind::Text || g.kind() == Node::Kind::CData)
                t.content += g.content();
            else if (g.kind() == Node::Kind::Comment || g.kind() == Node::Kind::ProcessingInstruction)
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
    // Gives back nullopt so that a failure is a single return statement. With a null error the
    // message is dropped and the result is the same.
    auto report = [&](long line, const std::string& msg) {
        if (error) *error = file + ":" + std::to_string(line) + ": " + msg;
        return std::nullopt;
    };
    // Tested before the bytes are parsed, so an oversized input costs no parsing. A file of
    // exactly kMaxMovieBytes is still accepted.
    if (bytes.size() > kMaxMovieBytes) return report(1, "file too large");
    xml::ParseError e;
    auto doc = xml::Document::parse(bytes, &e, {.strict = true});
    if (!doc) {
        switch (e.kind) {
            case xml::ParseError::Kind::Syntax:
                return report(e.line > 0 ? e.line : 1,
                              "bad XML: " + (e.message.empty() ? "not well-formed XML" : e.message));
            case xml::ParseError::Kind::DocumentType:
                return report(1, "a document type declaration is not allowed");
            default:
                return report(1, e.message);
        }
    }
    try {
        // The movie is built inside the Parser and handed over only on success, so a fault halfway
        // through leaves nothing partial for the caller.
        return Parser(file).parse(doc->root());
    } catch (const ParseError& f) {
        return report(f.line, f.message);
    }
}

}  // namespace rt
