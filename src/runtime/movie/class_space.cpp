/*
 * Turns names into display objects, using either compiled-in constructors or loaded movie data.
 * Loading fills per-space symbol and sound maps, while program classes sit in one registry for the
 * whole process. Every construction goes through build(), which picks the constructor or the data;
 * instantiate() then finishes the result. The instance name and timeline reach a constructor
 * through pending state kept outside this class, so that state must be set right before
 * construction and emptied after it. Nested builds share the building_ stack, which stops
 * recursion.
 */
#include "runtime/movie/class_space.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/file_read.h"
#include "runtime/core/frame_builder.h"
#include "runtime/core/runtime.h"
#include "runtime/core/trace.h"
#include "runtime/movie/asset_path.h"
#include "runtime/render/image.h"

namespace rt {
namespace {

struct Registered {
    ClassSpace::Constructor ctor;
    bool takesTimeline = true;
};

// The map is created on the first call, so a registration made during static initialisation of
// another source file doesn't depend on initialisation order.
std::map<std::string, Registered>& registry() {
    static std::map<std::string, Registered> r;
    return r;
}

ClassSpace* g_current = nullptr;

// Nested instances deeper than this are refused (a guard against hostile movies).
constexpr std::size_t kMaxNesting = 64;

std::string where(const std::string& file, int line) { return file + ":" + std::to_string(line); }

// Clears whatever a constructor left pending, also when it throws.
struct PendingCleanup {
    // Taking the values discards them. Without this, a constructor that ignores its name or
    // timeline would leave them for the next object constructed.
    ~PendingCleanup() {
        takePendingName();
        takePendingTimeline();
    }
};

struct BuildingGuard {
    std::vector<std::string>& stack;
    BuildingGuard(std::vector<std::string>& s, const std::string& name) : stack(s) { stack.push_back(name); }
    ~BuildingGuard() { stack.pop_back(); }
};

}  // namespace

ClassSpace::ClassSpace() { g_current = this; }

ClassSpace::~ClassSpace() {
    // Destroying an older space leaves a newer one current. Destroying the current one doesn't
    // bring back its predecessor: current() is then nullptr.
    if (g_current == this) g_current = nullptr;
}

ClassSpace* ClassSpace::current() { return g_current; }

bool ClassSpace::registerClass(const std::string& name, Constructor ctor, bool takesTimeline) {
    // try_emplace keeps the existing entry on a duplicate, yet ctor is moved from either way,
    // because the Registered argument is built before the lookup.
    auto [it, inserted] = registry().try_emplace(name, Registered{std::move(ctor), takesTimeline});
    if (!inserted) trace("class space: program class \"" + name + "\" is already registered; ignored");
    return inserted;
}

bool ClassSpace::isProgramClass(const std::string& name) { return registry().count(name) != 0; }

// Taken by value so that symbols and sounds can be moved into the maps. A movie with an empty file
// name never counts as a reload, so its duplicate symbols are traced.
void ClassSpace::add(MovieData movie, const std::string& assetRoot) {
    // The same movie loaded again (a reused asset) keeps its first definitions quietly.
    const bool reload = !movie.file.empty() && !loadedFiles_.insert(movie.file).second;
    for (SymbolData& s : movie.symbols) {
        if (auto it = symbols_.find(s.name); it != symbols_.end()) {
            // A reload skips only names that are already present; a symbol that is new under the
            // same file name is still added.
            if (reload) continue;
            trace("class space: symbol \"" + s.name + "\" of " + where(s.file, s.line) +
                  " ignored; first defined at " + where(it->second.file, it->second.line));
            continue;
        }
        if (s.kind == SymbolKind::Bitmap) {
            const BitmapDef& b = s.bitmap;
            if (b.src.empty()) {
                // Alpha 0.5 gives 127.5, which lround takes to 128 (0x80); with colour 0xFF0000
                // the fill becomes 0x80FF0000. The mask keeps high bits of the colour out of the
                // alpha byte.
                auto a = static_cast<std::uint32_t>(std::lround(b.alpha * 255));
                s.bitmapData =
                    std::make_shared<BitmapData>(b.width, b.height, true, (a << 24) | (b.color & 0xFFFFFF));
            } else {
                std::string err;
                std::string path = resolveAssetPath(assetRoot, b.src, &err);
                // An empty path means the name was refused and err already says why. After either
                // failure the symbol is still added, with null bitmapData, so its name keeps
                // resolving.
                if (!path.empty()) s.bitmapData = loadImageFile(path, &err);
                if (!s.bitmapData)
                    trace("class space: image of symbol \"" + s.name + "\" (" + where(s.file, s.line) +
                          ") not loaded: " + err);
            }
        }
        // The key is copied out first because s, including s.name, is moved from in the same call.
        std::string name = s.name;
        symbols_.emplace(std::move(name), std::move(s));
    }
    for (SoundSymbol& s : movie.sounds) {
        if (sounds_.count(s.name)) {
            trace("class space: sound \"" + s.name + "\" of " + where(movie.file, s.line) +
                  " ignored; defined before");
            continue;
        }
        std::string name = s.name;
        sounds_.emplace(std::move(name), std::move(s));
    }
}

bool ClassSpace::loadFile(const std::string& assetRoot, const std::string& path, std::string* error,
                          std::string* root) {
    std::string err;
    std::string full = resolveAssetPath(assetRoot, path, &err);
    if (full.empty()) {
        if (error) *error = err;
        return false;
    }
    std::string bytes, why;
    if (!readWholeFile(full, kMaxMovieBytes, bytes, &why)) {
        if (error) *error = path + ": cannot read the file (" + why + ")";
        return false;
    }
    auto movie = parseMovie(bytes, path, error);
    if (!movie) return false;
    // Must be copied before the next line moves the movie away.
    if (root) *root = movie->root;
    add(std::move(*movie), assetRoot);
    return true;
}

bool ClassSpace::hasClass(const std::string& name) const {
    return symbols_.count(name) || isProgramClass(name);
}

// The pointer stays valid for the life of the space: map nodes don't move on insertion, and
// symbols are neither erased nor replaced.
const SymbolData* ClassSpace::symbol(const std::string& name) const {
    auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : &it->second;
}

std::string ClassSpace::soundFile(const std::string& name) const {
    auto it = sounds_.find(name);
    return it == sounds_.end() ? "" : it->second.src;
}

std::shared_ptr<DisplayObject> ClassSpace::instantiate(const std::string& name,
                                                       const std::string& instanceName) {
    auto o = build(name, instanceName);
    // build() has already popped the name from building_, so a script run while finishing can make
    // another instance of the same symbol without it counting as self-placement.
    if (o) finishConstruction(o);
    return o;
}

std::shared_ptr<DisplayObject> ClassSpace::build(const std::string& name, const std::string& instanceName) {
    // Catches indirect cycles too: if A places B and B places A, the stack is [A, B] when A is
    // asked for again, and that inner A is refused.
    if (std::find(building_.begin(), building_.end(), name) != building_.end()) {
        trace("class space: \"" + name + "\" places itself; not made");
        return nullptr;
    }
    if (building_.size() >= kMaxNesting) {
        trace("class space: \"" + name + "\" is nested too deep; not made");
        return nullptr;
    }
    const SymbolData* s = symbol(name);
    const Registered* cls = nullptr;
    // A symbol without a class name is built from data even if a program class is registered under
    // the symbol's own name. The registry is searched by the requested name only when no symbol
    // has it.
    if (s && !s->className.empty()) {
        auto it = registry().find(s->className);
        if (it != registry().end()) {
            cls = &it->second;
        } else if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
            // Keyed by symbol, not class, so two symbols that lack the same class get one trace
            // line each.
            warned_.push_back(name);
            trace("class space: program class \"" + s->className + "\" of symbol \"" + name +
                  "\" is not registered; made from its data");
        }
    } else if (!s) {
        auto it = registry().find(name);
        if (it == registry().end()) {
            trace("class space: unknown class \"" + name + "\"");
            return nullptr;
        }
        cls = &it->second;
    }
    BuildingGuard guard(building_, name);
    // s can't be null here: a name with neither symbol nor class has already returned.
    if (!cls) return buildFromData(*s, instanceName);

    ConstructionContext ctx;
    ctx.name = instanceName;
    ctx.hasName = true;
    if (s && cls->takesTimeline) {
        ctx.timeline = s->timeline;
        ctx.factory = &timelineFactory_;
    }
    std::shared_ptr<DisplayObject> o;
    {
        // The inner block empties the pending state as soon as the constructor returns, before any
        // still-frame children are constructed below.
        PendingCleanup cleanup;
        setPendingConstruction(std::move(ctx));
        o = cls->ctor();
    }
    if (!o) {
        trace("class space: the constructor of \"" + name + "\" made nothing");
        return nullptr;
    }
    // A class that is no MovieClip cannot take a timeline: give it its first frame here.
    if (s && s->timeline && !dynamic_cast<MovieClip*>(o.get()))
        buildStillFrame(*o, *s->timeline, timelineFactory_);
    return o;
}

std::shared_ptr<DisplayObject> ClassSpace::buildFromData(const SymbolData& s,
                                                         const std::string& instanceName) {
    PendingCleanup cleanup;
    ConstructionContext ctx;
    ctx.name = instanceName;
    ctx.hasName = true;
    switch (s.kind) {
        case SymbolKind::Clip: {
            ctx.timeline = s.timeline;
            ctx.factory = &timelineFactory_;
            setPendingConstruction(std::move(ctx));
            return std::make_shared<MovieClip>();
        }
        case SymbolKind::Sprite: {
            setPendingConstruction(std::move(ctx));
            auto sprite = std::make_shared<Sprite>();
            // Needs a non-null timeline. The children are placed once, from the timeline's first
            // frame, since a Sprite takes no timeline of its own.
            buildStillFrame(*sprite, *s.timeline, timelineFactory_);
            return sprite;
        }
        case SymbolKind::Shape: {
            setPendingConstruction(std::move(ctx));
            auto shape = std::make_shared<Shape>();
            Graphics& g = shape->graphics();
            for (const ShapeFill& f : s.fills) {
                // Stroke is tested first, so an entry with both a stroke and a gradient is drawn
                // as a plain-colour stroke. All paths of an entry share one begin/end pair.
                if (f.stroke)
                    g.beginStroke(f.width, f.color, f.alpha);
                else if (f.gradient)
                    g.beginGradientFill(*f.gradient, f.alpha);
                else
                    g.beginFill(f.color, f.alpha);
                for (const ShapePath& p : f.paths) {
                    switch (p.type) {
                        case ShapePath::Type::Rect:
                            g.drawRect(p.x, p.y, p.width, p.height);
                            break;
                        case ShapePath::Type::Ellipse:
                            g.drawEllipse(p.x, p.y, p.width, p.height);
                            break;
                        case ShapePath::Type::Polygon:
                            g.drawPolygon(p.points);
                            break;
                        case ShapePath::Type::Path:
                            // points must hold at least the start point. A closed stroke from
                            // (0,0) through (10,0) to (10,10) gets a final line back to (0,0); a
                            // fill gets no such line.
                            g.moveTo(p.points.front().x, p.points.front().y);
                            for (const PathSegment& seg : p.segments) {
                                if (seg.kind == PathSegment::Kind::Line)
                                    g.lineTo(seg.to.x, seg.to.y);
                                else if (seg.kind == PathSegment::Kind::Quad)
                                    g.curveTo(seg.c1.x, seg.c1.y, seg.to.x, seg.to.y);
                                else
                                    g.cubicCurveTo(seg.c1.x, seg.c1.y, seg.c2.x, seg.c2.y, seg.to.x,
                                                   seg.to.y);
                            }
                            // A stroke leaves a path open unless it ends with Z.
                            if (f.stroke && p.closed) g.lineTo(p.points.front().x, p.points.front().y);
                            break;
                    }
                }
                g.endFill();
            }
            return shape;
        }
        case SymbolKind::Bitmap: {
            setPendingConstruction(std::move(ctx));
            // Passes the bitmapData made when the symbol was added, so nothing is decoded per
            // instance; it is null if the image failed to load.
            return std::make_shared<Bitmap>(s.bitmapData, s.bitmap.smoothing);
        }
        case SymbolKind::Text: {
            setPendingConstruction(std::move(ctx));
            auto t = std::make_shared<TextField>();
            t->setText(s.text.content);
            t->setFontSize(s.text.size);
            t->setTextColor(s.text.color);
            t->setBox(s.text.width, s.text.height);
            t->setAlign(s.text.align);
            return t;
        }
    }
    // Reached only for a kind outside the cases above, as each of them returns.
    return nullptr;
}

}  // namespace rt
