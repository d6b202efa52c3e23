#pragma once
// The rows of the clip catalogue: one row per clip class, read from the text tables in this folder
// (`*.clips`). The reader knows nothing of the game, so the pack generator reads the same files.
//
// A table is a header line naming its columns, then one row per class, cells separated by "|":
//
//   class | base kind | tap sounds | frame scripts
//   s00_zolw_mowi | PlayStopButton | zolw "00" | 1: stop, register zolw/"00"; 145: repeat
//
// Columns: `class`, `base kind` and `frame scripts` are required; `tap sounds`, `screen` and
// `declared children` are optional. Lines whose first non-blank character is "#" are comments; an
// indented line continues the row above it; a new header line starts a new table. docs/catalogue.md
// gives the notation of each column.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovina {

struct ClipAction {
    enum class Kind {
        Stop,              // stop
        Play,              // play
        Repeat,            // repeat
        Sound,             // s "name"
        Register,          // register group/"name"
        SoundList,         // sound list ["a", "b"]
        SoundName,         // sound name "name"
        InputOff,          // input off
        ChildrenInputOff,  // children input off
        Hook,              // a bare word the base kind answers (remove, active, hidden, ...)
    };
    Kind kind = Kind::Stop;
    std::string group;               // Register
    std::string name;                // Sound, Register, SoundName; the word of a Hook
    std::vector<std::string> names;  // SoundList

    // The action in the tables' notation.
    std::string text() const;
};

struct ClipFrameScript {
    int frame = 1;
    std::vector<ClipAction> actions;
};

struct ClipChild {
    std::string name;
    std::string className;  // "" for a plain clip
};

struct ClipTapSounds {
    std::string group;
    std::vector<std::string> names;
};

struct ClipRow {
    std::string file;  // the table's file name, for messages
    int line = 0;
    std::string className;
    std::string baseKind;
    std::string screen;  // "" without a screen column
    // With a tap-sounds column: the group and names the scripts leave, or nullopt for "none".
    bool hasTapSounds = false;
    std::optional<ClipTapSounds> tapSounds;
    std::vector<ClipFrameScript> scripts;  // rising frame numbers
    bool hasChildren = false;
    std::vector<ClipChild> children;

    // The highest frame with a script (0 without scripts).
    int lastScriptedFrame() const;
    // The frames whose script holds an action of that kind, rising.
    std::vector<int> framesWith(ClipAction::Kind kind) const;
    // "FILE:LINE".
    std::string where() const;
};

class ClipRows {
  public:
    ClipRows() = delete;
    // The largest frame number a row may name.
    static constexpr int MAX_FRAME = 100000;

    // Reads one table file into `out` (rows are appended). On the first fault nothing is appended,
    // `error` holds "FILE:LINE: message" and the result is false.
    static bool parse(std::string_view text, const std::string& file, std::vector<ClipRow>& out,
                      std::string* error);
};

}  // namespace tovina
