/*
 * Registers a class in the class space for each table row whose base kind has been added and takes
 * the row's actions. Rows and kinds may arrive in either order: new rows are tried against the
 * kinds present, and a new kind is tried on the rows waiting for it, both through tryRegister.
 * They share one process-wide State, which a fresh AppContext does not clear. The embedded tables
 * are read before the first kind or extra table goes in, so their rows lead the order.
 */
#include "game/scenes/Catalogue.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "game/scenes/EmbeddedClipTables.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"

namespace tovina {

namespace {

// Process-wide, like the class space's program classes.
struct State {
    bool loaded = false;
    std::deque<ClipRow> rows;  // stable addresses: the program classes keep them
    std::vector<const ClipRow*> order;
    std::map<std::string, const ClipRow*> byClass;
    std::map<std::string, Catalogue::BaseKind> bases;
    std::set<std::string> registered;
    std::map<std::string, std::string> refused;  // class -> why it could not be registered
};

State& state() {
    static State s;
    return s;
}

// Why `base` cannot take an action of the row ("" when it takes all).
std::string missingAbility(const ClipRow& row, const Catalogue::BaseKind& base) {
    using K = ClipAction::Kind;
    for (const ClipFrameScript& script : row.scripts)
        for (const ClipAction& a : script.actions) {
            // Kinds without a case below, such as Stop and Play, need no special ability and pass
            // with any base.
            bool ok = true;
            switch (a.kind) {
                case K::Repeat:
                case K::Sound:
                    ok = base.segments;
                    break;
                case K::Register:
                case K::SoundList:
                case K::SoundName:
                    ok = base.tapSounds;
                    break;
                case K::Hook:
                    // With hooks {"sing"}, a Hook action named "sing" passes, while one named
                    // "hop" gets the row refused.
                    ok = std::find(base.hooks.begin(), base.hooks.end(), a.name) != base.hooks.end();
                    break;
                default:
                    break;
            }
            if (!ok)
                return row.baseKind + " cannot take \"" + a.text() + "\" (frame " +
                       std::to_string(script.frame) + ")";
        }
    return "";
}

// A row whose base kind is still missing returns without an entry in `refused`; addBaseKind tries
// it again when the kind arrives.
void tryRegister(const ClipRow& row) {
    State& s = state();
    if (s.registered.count(row.className)) return;
    auto base = s.bases.find(row.baseKind);
    if (base == s.bases.end()) return;
    if (std::string why = missingAbility(row, base->second); !why.empty()) {
        s.refused[row.className] = why;
        rt::trace("CATALOGUE: " + row.where() + ": " + row.className + " is not registered: " + why);
        return;
    }
    if (rt::ClassSpace::isProgramClass(row.className)) {
        s.refused[row.className] = "another program class has the name";
        rt::trace("CATALOGUE: " + row.where() + ": " + row.className + " is a program class already");
        return;
    }
    // The registered lambda owns a copy of `make` but holds only a pointer to the row, so a stored
    // row must never move or be erased.
    auto make = base->second.make;
    const ClipRow* r = &row;
    rt::ClassSpace::registerClass(row.className, [make, r] { return make(*r); });
    s.registered.insert(row.className);
}

bool addRows(std::string_view text, const std::string& file, std::string* error) {
    std::vector<ClipRow> parsed;
    if (!ClipRows::parse(text, file, parsed, error)) return false;
    State& s = state();
    // All names are checked against the stored rows before the first one is added, so a clash on
    // the last row still leaves the state untouched.
    for (const ClipRow& r : parsed)
        if (auto it = s.byClass.find(r.className); it != s.byClass.end()) {
            if (error)
                *error =
                    r.where() + ": class \"" + r.className + "\" is already a row at " + it->second->where();
            return false;
        }
    for (ClipRow& r : parsed) {
        s.rows.push_back(std::move(r));
        const ClipRow* row = &s.rows.back();
        s.order.push_back(row);
        s.byClass[row->className] = row;
        tryRegister(*row);
    }
    return true;
}

void ensureLoaded() {
    State& s = state();
    if (s.loaded) return;
    // Set before reading, so a table that fails is traced once and not tried again on later calls.
    s.loaded = true;
    for (const EmbeddedClipTables::File& f : EmbeddedClipTables::files()) {
        std::string error;
        if (!addRows(f.text, std::string(f.name), &error))
            rt::trace("CATALOGUE: " + error + " (the table is left out)");
    }
}

}  // namespace

bool Catalogue::addBaseKind(const std::string& kind, BaseKind base) {
    ensureLoaded();
    State& s = state();
    if (!s.bases.try_emplace(kind, std::move(base)).second) return false;
    // These rows come after the insertion because tryRegister looks the kind up in `bases`.
    for (const ClipRow* row : s.order)
        if (row->baseKind == kind) tryRegister(*row);
    return true;
}

bool Catalogue::addTable(std::string_view text, const std::string& file, std::string* error) {
    ensureLoaded();
    return addRows(text, file, error);
}

const std::vector<const ClipRow*>& Catalogue::rows() {
    ensureLoaded();
    return state().order;
}

const ClipRow* Catalogue::row(const std::string& className) {
    ensureLoaded();
    auto it = state().byClass.find(className);
    return it == state().byClass.end() ? nullptr : it->second;
}

bool Catalogue::hasBase(const std::string& kind) { return state().bases.count(kind) > 0; }

// Needs no ensureLoaded(): a class is registered only once its base kind is there, and addBaseKind
// loads the tables first.
bool Catalogue::isRegistered(const std::string& className) { return state().registered.count(className) > 0; }

std::vector<Catalogue::Unregistered> Catalogue::unregistered() {
    ensureLoaded();
    State& s = state();
    std::vector<Unregistered> out;
    for (const ClipRow* row : s.order) {
        if (s.registered.count(row->className)) continue;
        // A row neither registered nor refused is still waiting for its base kind, since both
        // refusals in tryRegister leave a reason.
        auto why = s.refused.find(row->className);
        out.push_back(
            {row, why != s.refused.end() ? why->second : "base kind \"" + row->baseKind + "\" is not added"});
    }
    return out;
}

}  // namespace tovina
