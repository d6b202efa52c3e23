// Movie tables (JSON) -> movie files (XML, docs/movie-format.md).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>

#include "packgen/generators.h"
#include "runtime/xml/xml.h"

namespace packgen {
namespace {

using nlohmann::json;
using rt::xml::Element;

std::string num(double v) {
    if (!std::isfinite(v)) throw std::runtime_error("not a finite number");
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

struct Writer {
    std::string context;  // the symbol being written, for messages

    [[noreturn]] void fail(const std::string& msg) const {
        throw std::runtime_error(context.empty() ? msg : "symbol \"" + context + "\": " + msg);
    }

    Element child(Element parent, const char* name) { return parent.appendChild(name); }

    void set(Element n, const char* name, const std::string& v) { n.setAttribute(name, v); }

    void setNum(Element n, const char* name, const json& v) {
        if (!v.is_number()) fail(std::string("\"") + name + "\" must be a number");
        set(n, name, num(v.get<double>()));
    }

    // Copies the listed keys of `from` as attributes (numbers, booleans or strings).
    void copy(Element n, const json& from, std::initializer_list<const char*> keys) {
        // A key that is absent writes no attribute, and keys of the table that are not in the list
        // are ignored without a message. Null, lists and objects fail.
        for (const char* k : keys) {
            if (!from.contains(k)) continue;
            const json& v = from[k];
            if (v.is_boolean())
                set(n, k, v.get<bool>() ? "true" : "false");
            else if (v.is_number())
                setNum(n, k, v);
            else if (v.is_string())
                set(n, k, v.get<std::string>());
            else
                fail(std::string("bad value of \"") + k + "\"");
        }
    }

    // The default stands in for an absent key only; an empty string in the table stays empty.
    // Static, so writeMovie can use it for sounds, outside a symbol.
    static std::string str(const json& o, const char* key, const std::string& def = "") {
        if (!o.contains(key)) return def;
        if (!o[key].is_string()) throw std::runtime_error(std::string("\"") + key + "\" must be a string");
        return o[key].get<std::string>();
    }

    void rectLike(Element n, const json& box) {
        if (!box.is_array() || box.size() != 4) fail("a rect or ellipse is [x, y, width, height]");
        setNum(n, "x", box[0]);
        setNum(n, "y", box[1]);
        setNum(n, "width", box[2]);
        setNum(n, "height", box[3]);
    }

    void polygon(Element n, const json& pts) {
        if (!pts.is_array() || pts.size() < 3) fail("a polygon is a list of at least 3 [x, y] points");
        std::string list;
        for (const json& p : pts) {
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                fail("a polygon point is [x, y]");
            if (!list.empty()) list += ' ';
            // The points [-6, 12], [4, 14] and [-12, 26] become "-6,12 4,14 -12,26".
            list += num(p[0].get<double>()) + "," + num(p[1].get<double>());
        }
        set(n, "points", list);
    }

    // A gradient table: {"x1", "y1", "x2", "y2"} (linear) or {"cx", "cy", "r", "fx", "fy"} (radial),
    // with "stops": [[offset, "#RRGGBB"(, alpha)], ...].
    void gradient(Element holder, const char* kind, const json& g) {
        if (!g.is_object() || !g.contains("stops") || !g["stops"].is_array() || g["stops"].size() < 2)
            fail(std::string("a ") + kind + " gradient needs at least two stops");
        // The offsets of the stops are written as given, neither sorted nor checked for range, and
        // the coordinates may be left out.
        Element n = child(holder, kind);
        // Compared as a string because kind is a char pointer, and == would compare addresses.
        if (std::string(kind) == "linear")
            copy(n, g, {"x1", "y1", "x2", "y2"});
        else
            copy(n, g, {"cx", "cy", "r", "fx", "fy"});
        for (const json& st : g["stops"]) {
            if (!st.is_array() || st.size() < 2 || st.size() > 3 || !st[1].is_string())
                fail("a gradient stop is [offset, \"#RRGGBB\"] or [offset, \"#RRGGBB\", alpha]");
            Element sn = child(n, "stop");
            setNum(sn, "offset", st[0]);
            set(sn, "color", st[1].get<std::string>());
            if (st.size() == 3) setNum(sn, "alpha", st[2]);
        }
    }

    // A fill table: "color", "alpha", the paths ("rects", "ellipses", "polygons", "paths" as path
    // data), and either a "linear" or "radial" gradient, or "stroke": a line width (then the paths
    // are stroked, not filled).
    void fill(Element symbol, const json& f) {
        // Holds pointers into f, which is not changed here, so they stay valid. Paths are gathered
        // by kind and not in the order of the table's keys.
        std::vector<std::pair<const char*, const json*>> paths;
        for (const char* kind : {"rects", "ellipses", "polygons", "paths"})
            if (f.contains(kind))
                for (const json& p : f[kind]) paths.emplace_back(kind, &p);
        if (paths.empty()) fail("a fill needs rects, ellipses, polygons or paths");
        const bool stroke = f.contains("stroke");
        const char* gradientKind = f.contains("linear")   ? "linear"
                                   : f.contains("radial") ? "radial"
                                                          : nullptr;
        if (stroke && gradientKind) fail("a stroke takes no gradient");
        Element holder = symbol;
        // A single plain path goes straight under the symbol with its own colour. Several paths
        // share one fill element, which is what makes two nested rects a frame rather than two
        // boxes; strokes and gradients need the element to hold their data.
        if (paths.size() > 1 || stroke || gradientKind) {
            holder = child(symbol, stroke ? "stroke" : "fill");
            copy(holder, f, {"color", "alpha"});
            if (stroke) setNum(holder, "width", f["stroke"]);
            if (gradientKind) gradient(holder, gradientKind, f[gradientKind]);
        }
        for (auto& [kind, p] : paths) {
            std::string k = kind;
            Element n = child(holder, k == "rects"      ? "rect"
                                      : k == "ellipses" ? "ellipse"
                                      : k == "polygons" ? "polygon"
                                                        : "path");
            if (k == "polygons") {
                polygon(n, *p);
            } else if (k == "paths") {
                if (!p->is_string()) fail("a path is a string of path data");
                set(n, "d", p->get<std::string>());
            } else {
                rectLike(n, *p);
            }
            // No holder was made, so the colour belongs on the path itself; with one it is already
            // there.
            if (holder == symbol) copy(n, f, {"color", "alpha"});
        }
    }

    // Serves both the table's children and the box, area and title that symbol makes, so they go
    // through the same key list. Each entry of "keys" becomes a key element inside the place
    // element.
    void place(Element symbol, const json& c) {
        Element p = child(symbol, "place");
        if (str(c, "symbol").empty()) fail("a child needs \"symbol\"");
        copy(p, c,
             {"symbol", "name", "depth", "from", "to", "hitArea", "mask", "x", "y", "scaleX", "scaleY",
              "rotation", "alpha", "visible"});
        if (c.contains("keys"))
            for (const json& k : c["keys"]) {
                Element kn = child(p, "key");
                copy(kn, k, {"frame", "x", "y", "scaleX", "scaleY", "rotation", "alpha", "visible"});
            }
    }

    // Writes one symbol element. The shapes and texts it makes up for a placeholder are left in
    // extra for the caller to write as symbols of their own; the place elements made here refer to
    // them by name.
    void symbol(Element movie, const json& s, std::vector<json>& extra) {
        // Set first, so that a failure below names the symbol.
        context = str(s, "name");
        if (context.empty()) fail("a symbol needs \"name\"");
        std::string kind = str(s, "kind", "clip");
        Element n = child(movie, "symbol");
        set(n, "name", context);
        copy(n, s, {"class"});
        set(n, "kind", kind);
        if (kind == "clip" || kind == "sprite") {
            copy(n, s, {"frames"});
            if (s.contains("labels"))
                for (const json& l : s["labels"]) {
                    if (!l.is_array() || l.size() != 2) fail("a label is [name, frame]");
                    Element ln = child(n, "label");
                    set(ln, "name", l[0].get<std::string>());
                    setNum(ln, "frame", l[1]);
                }
            if (s.contains("actions"))
                for (const json& a : s["actions"]) {
                    if (!a.is_array() || a.size() != 2) fail("an action is [frame, \"stop ...\"]");
                    Element an = child(n, "action");
                    setNum(an, "frame", a[0]);
                    set(an, "do", a[1].get<std::string>());
                }
            const json* ph = s.contains("placeholder") ? &s["placeholder"] : nullptr;
            // The next free depth. It starts with the box, goes through the children and ends at
            // the title, which gives their stacking order.
            int depth = 1;
            if (ph) {
                // A visible box under the children, its title above them. When asked, a tinted
                // "area" over the box is the hit area; a button may hide its hit area, the box stays.
                std::string box = context + "__box";
                double w = ph->value("width", 100.0), h = ph->value("height", 100.0);
                // parseColor also checks the colour: a bad string throws here instead of being
                // copied into the movie.
                std::uint32_t rgb = parseColor(ph->value("color", std::string("#808080")));
                std::uint32_t dark = ((rgb >> 1) & 0x7F7F7F);
                // "#", six digits and the ending zero fill the 8 bytes exactly; dark is at most
                // 0x7F7F7F, so it has no seventh digit.
                char darkHex[8];
                std::snprintf(darkHex, sizeof darkHex, "#%06X", dark);
                // The second fill is the border: its inner rectangle lies 3 pixels inside the
                // outer one. For "#808080" it is drawn in "#404040".
                extra.push_back(
                    {{"name", box},
                     {"kind", "shape"},
                     {"fills",
                      {{{"color", ph->value("color", std::string("#808080"))}, {"rects", {{0, 0, w, h}}}},
                       {{"color", darkHex}, {"rects", {{0, 0, w, h}, {3, 3, w - 6, h - 6}}}}}}});
                place(n, {{"symbol", box}, {"name", "box"}, {"depth", depth++}});
                // The area comes right after the box and so lies over it but under the children.
                if (ph->value("area", false)) {
                    std::string area = context + "__area";
                    extra.push_back(
                        {{"name", area},
                         {"kind", "shape"},
                         {"fills",
                          {{{"color", "#FFFF80"}, {"alpha", 0.25}, {"rects", {{0, 0, w, h}}}},
                           {{"color", "#FFFF00"}, {"rects", {{0, 0, w, h}, {2, 2, w - 4, h - 4}}}}}}});
                    place(n, {{"symbol", area}, {"name", "area"}, {"depth", depth++}});
                }
            }
            if (s.contains("children"))
                for (json c : s["children"]) {
                    // c is a copy, so the table stays untouched. A child with a depth of its own
                    // resets the counter: after depth 5 the next child without one gets 6.
                    if (!c.contains("depth")) c["depth"] = depth;
                    depth = c["depth"].get<int>() + 1;
                    place(n, c);
                }
            // No "title" or true shows one, false hides it, and a string is itself the title;
            // is_string is tested before get, which would throw on a string.
            const bool titled =
                ph && (!ph->contains("title") || (*ph)["title"].is_string() || (*ph)["title"].get<bool>());
            if (titled) {
                std::string title = context + "__title";
                double w = ph->value("width", 100.0);
                // Falls back from the title to the class, then to the symbol's name.
                std::string text = ph->contains("title") && (*ph)["title"].is_string()
                                       ? (*ph)["title"].get<std::string>()
                                       : str(s, "class", context);
                // As large as fits the box (14 to 10 pixels), on two lines when one is too long.
                const auto fit = fitText(text, w - 6, 14, 10, 12);
                if (!fit)
                    fail("the title \"" + text + "\" fits no box " + num(w) + " pixels wide at 10 pixels");
                extra.push_back({{"name", title},
                                 {"kind", "text"},
                                 {"text", fit->text},
                                 {"size", fit->size},
                                 {"width", w},
                                 {"height", titleHeight(*fit)},
                                 {"color", "#000000"},
                                 {"align", "center"}});
                place(n, {{"symbol", title}, {"name", "title"}, {"depth", depth++}, {"y", 4}});
            }
        } else if (kind == "shape") {
            if (s.contains("fills"))
                for (const json& f : s["fills"]) fill(n, f);
        } else if (kind == "bitmap") {
            if (s.contains("image")) {
                Element i = child(n, "image");
                set(i, "src", str(s, "image"));
                copy(i, s, {"smoothing"});
            } else if (s.contains("solid")) {
                Element i = child(n, "solid");
                copy(i, s["solid"], {"width", "height", "color", "alpha"});
            } else {
                fail("a bitmap needs \"image\" or \"solid\"");
            }
        } else if (kind == "text") {
            // The words are the element's content, not an attribute; a missing "text" gives an
            // empty one.
            Element t = n.appendChild("text", str(s, "text"));
            copy(t, s, {"size", "width", "height", "color", "align"});
        } else {
            fail("unknown kind \"" + kind + "\"");
        }
        // Cleared so that a later message is not pinned on this symbol.
        context.clear();
    }
};

}  // namespace

// Builds the whole document in memory and saves it as the last step, so a table that fails on the
// way throws before anything is written to path.
void writeMovie(const json& table, const std::string& path) {
    auto doc = rt::xml::Document::create("movie");
    if (!doc) throw std::runtime_error("out of memory");
    Writer w{""};
    Element movie = doc->root();
    w.set(movie, "version", "1");
    if (table.contains("root")) w.set(movie, "root", table["root"].get<std::string>());
    std::vector<json> extra;
    std::set<std::string> names;
    if (table.contains("symbols"))
        for (const json& s : table["symbols"]) {
            // A symbol without a name passes as "" the first time and is then refused by symbol,
            // whose message says that the name is needed.
            if (!names.insert(s.value("name", std::string())).second)
                throw std::runtime_error("symbol \"" + s.value("name", std::string()) +
                                         "\" is defined twice");
            w.symbol(movie, s, extra);
        }
    // These are shapes and texts, for which symbol makes no further extras, so none stays empty.
    // extra itself must not be passed: growing it would leave the reference to extra[i] dangling.
    for (std::size_t i = 0; i < extra.size(); ++i) {
        std::vector<json> none;
        w.symbol(movie, extra[i], none);
    }
    if (table.contains("sounds"))
        for (const json& s : table["sounds"]) {
            // A sound without "name" or "src" gets an empty attribute.
            Element n = w.child(movie, "sound");
            w.set(n, "name", Writer::str(s, "name"));
            w.set(n, "src", Writer::str(s, "src"));
        }
    if (!doc->save(path)) throw std::runtime_error("cannot write " + path);
}

}  // namespace packgen
