// Scenario scripts from arbitrary bytes: the parser either refuses them with "FILE:LINE: message"
// or gives commands whose values stay within the documented limits, and the text kept for each
// command parses again to the same command.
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

// Leaves out line and source, because a command parsed again on its own no longer has its old line
// number. Doubles are compared exactly, so the kept text must reproduce them to the last bit.
bool sameCommand(const app::Command& a, const app::Command& b) {
    return a.kind == b.kind && a.optional == b.optional && a.ms == b.ms && a.count == b.count &&
           a.recordKind == b.recordKind && a.fields == b.fields && a.x == b.x && a.y == b.y &&
           a.path == b.path && a.id == b.id && a.keyCode == b.keyCode && a.keyName == b.keyName &&
           a.down == b.down && a.up == b.up && a.width == b.width && a.height == b.height &&
           a.index == b.index && a.cancel == b.cancel && a.text == b.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<app::Command> commands;
    try {
        commands = app::parseScript(text, "fuzz.txt");
    } catch (const app::ScriptError& e) {
        // A refusal must carry the file name as a prefix and a line counted from 1.
        check(std::string(e.what()).rfind("fuzz.txt:", 0) == 0 && e.line >= 1, "error without file and line");
        return 0;
    }
    int last = 0;
    for (const auto& c : commands) {
        check(c.line > last, "lines out of order");
        last = c.line;
        // The ranges are checked for commands of every kind, so a command that has no use for a
        // duration or count must still hold a value within them.
        check(std::isfinite(c.ms) && c.ms >= 0 && c.ms <= app::kMaxScriptMs, "duration out of range");
        check(c.count >= 0 && c.count <= app::kMaxScriptFrames, "frame count out of range");
        check(std::isfinite(c.x) && std::isfinite(c.y) && c.id >= 0, "bad point");
        // Width and height are limited for Resize alone; other kinds may hold anything there.
        if (c.kind == app::Command::Kind::Resize)
            check(c.width > 0 && c.height > 0 && c.width <= 16384 && c.height <= 16384, "bad size");
        for (const auto& part : c.path) check(!part.empty(), "empty name in a path");
        // The kept source is the command again.
        std::vector<app::Command> again;
        // Catching the error here turns it into a labelled failure instead of an uncaught
        // exception.
        try {
            again = app::parseScript(c.source, "again.txt");
        } catch (const app::ScriptError&) {
            check(false, "the source of a command does not parse");
        }
        // The size test comes first, since again[0] does not exist in an empty list.
        check(again.size() == 1 && sameCommand(again[0], c), "the source parses to another command");
    }
    return 0;
}
