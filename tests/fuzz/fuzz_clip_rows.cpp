// Fuzzes the catalogue's table reader: any bytes either fail with a "FILE:LINE: message" and add
// nothing, or give rows whose frames rise and whose actions, written back in the notation, read
// back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/scenes/ClipRows.h"

namespace {

// Uses abort rather than assert, so a broken rule stops the run even in builds that define NDEBUG.
void check(bool ok) {
    if (!ok) std::abort();
}

// Adds no escaping, so the round trip below holds only while a parsed sound name contains no quote
// of its own.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovina;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ClipRow> rows;
    std::string error;
    if (!ClipRows::parse(text, "f.clips", rows, &error)) {
        // A failed parse must leave the list empty, not half filled; rfind with position 0 is a
        // prefix test on the message.
        check(rows.empty() && error.rfind("f.clips:", 0) == 0);
        return 0;
    }
    check(error.empty());
    for (const ClipRow& r : rows) {
        check(!r.className.empty() && !r.baseKind.empty() && r.line >= 1);
        // Starting from 0 with a strict comparison makes the first frame at least 1 and refuses
        // equal or falling frames.
        int last = 0;
        std::string scripts;
        for (const ClipFrameScript& s : r.scripts) {
            check(s.frame > last && s.frame <= ClipRows::MAX_FRAME && !s.actions.empty());
            last = s.frame;
            // Frame 3 with one action and frame 10 with two come out as "3: a; 10: b, c".
            scripts += (scripts.empty() ? "" : "; ") + std::to_string(s.frame) + ":";
            for (std::size_t i = 0; i < s.actions.size(); ++i)
                scripts += (i ? ", " : " ") + s.actions[i].text();
        }
        // A row without tap sounds is written as "none"; otherwise the group comes first, then its
        // quoted names separated by commas.
        std::string sounds = "none";
        if (r.tapSounds) {
            sounds = r.tapSounds->group;
            for (std::size_t i = 0; i < r.tapSounds->names.size(); ++i)
                sounds += (i ? ", " : " ") + quoted(r.tapSounds->names[i]);
        }
        const std::string again = "class | base kind | tap sounds | frame scripts\n" + r.className + " | " +
                                  r.baseKind + " | " + sounds + " | " + (scripts.empty() ? "none" : scripts) +
                                  "\n";
        std::vector<ClipRow> back;
        // The size is tested in the same condition because back[0] is read right after it.
        check(ClipRows::parse(again, "again.clips", back, &error) && back.size() == 1);
        const ClipRow& b = back[0];
        // Equal script counts are settled here, since the loop below indexes both lists with the
        // bounds of r.
        check(b.className == r.className && b.baseKind == r.baseKind && b.scripts.size() == r.scripts.size());
        check(b.tapSounds.has_value() == r.tapSounds.has_value());
        for (std::size_t i = 0; i < r.scripts.size(); ++i) {
            check(b.scripts[i].frame == r.scripts[i].frame);
            check(b.scripts[i].actions.size() == r.scripts[i].actions.size());
            for (std::size_t k = 0; k < r.scripts[i].actions.size(); ++k) {
                const ClipAction &x = r.scripts[i].actions[k], &y = b.scripts[i].actions[k];
                check(x.kind == y.kind && x.name == y.name && x.group == y.group && x.names == y.names);
            }
        }
    }
    return 0;
}
