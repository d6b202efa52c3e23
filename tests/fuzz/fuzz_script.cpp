// Scenario scripts from arbitrary bytes: the parser either refuses them with "FILE:LINE: message"
// or gives commands whose values stay within the documented limits, and the text kept for each
// command parses again to the same command. A relative screenshot path never leaves its folder.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "script.h"

namespace {

// The label goes to stderr before the abort, so the log tells which rule broke.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool sameCommand(const app::Script& sa, const app::Command& a, const app::Script& sb, const app::Command& b) {
    return a.kind == b.kind && a.optional == b.optional && a.ms == b.ms && a.count == b.count &&
           sa.fieldsOf(a) == sb.fieldsOf(b) && a.x == b.x && a.y == b.y && sa.pathOf(a) == sb.pathOf(b) &&
           a.id == b.id && a.keyCode == b.keyCode && a.down == b.down && a.up == b.up && a.width == b.width &&
           a.height == b.height && a.index == b.index && a.cancel == b.cancel && sa.textOf(a) == sb.textOf(b);
}

// No ".." of a relative path climbs above where it started.
bool staysInside(const std::string& file) {
    if (file.empty() || file[0] == '/') return true;
    int depth = 0;
    std::size_t start = 0;
    while (start <= file.size()) {
        std::size_t slash = file.find('/', start);
        std::string part = file.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    app::Script script;
    try {
        script = app::parseScript(text, "fuzz.txt");
    } catch (const app::ScriptError& e) {
        check(std::string(e.what()).rfind("fuzz.txt:", 0) == 0 && e.line >= 1, "error without file and line");
        return 0;
    }
    int last = 0;
    for (const auto& c : script.commands) {
        check(c.line > last, "lines out of order");
        last = c.line;
        check(std::isfinite(c.ms) && c.ms >= 0 && c.ms <= app::kMaxScriptMs, "duration out of range");
        check(c.count >= 0 && c.count <= app::kMaxScriptFrames, "frame count out of range");
        check(std::isfinite(c.x) && std::isfinite(c.y) && c.id >= 0, "bad point");
        if (c.kind == app::Command::Kind::Resize)
            check(c.width > 0 && c.height > 0 && c.width <= 16384 && c.height <= 16384, "bad size");
        for (const auto& part : script.pathOf(c)) check(!part.empty(), "empty name in a path");
        if (c.kind == app::Command::Kind::Screenshot)
            check(staysInside(std::string(script.textOf(c))), "a screenshot leaves its folder");
        // The kept source is the command again.
        app::Script again;
        try {
            again = app::parseScript(std::string(script.sourceOf(c)), "again.txt");
        } catch (const app::ScriptError&) {
            check(false, "the source of a command does not parse");
        }
        check(again.commands.size() == 1 && sameCommand(again, again.commands[0], script, c),
              "the source parses to another command");
    }
    return 0;
}
