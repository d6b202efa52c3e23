#pragma once
// The scenario language of --script: one command a line, `#` starts a comment.
//
//   wait MS | frames N | until KIND [FIELD=VALUE ...] [within MS]
//   tap|press|move|release X Y [ID] | tap|press|move|release @NAME[/NAME...] [ID]
//   key back|menu|search|left|right|CODE [down|up]
//   deactivate | activate | suspend | resize W H | dialog INDEX|cancel
//   screenshot FILE.png | echo TEXT | quit
//   try tap|press|move|release|dialog ...: skipped (with a trace line) when it cannot act
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// A piece of a parsed script's text (Script::text).
struct TextRef {
    std::uint32_t at = 0, size = 0;
};

// One command. Its words are pieces of the script's text, so that a parsed script stays in
// proportion to its text.
struct Command {
    enum class Kind : std::uint8_t {
        Wait,
        Frames,
        Until,
        Tap,
        Press,
        Move,
        Release,
        Key,
        Deactivate,
        Activate,
        Suspend,
        Resize,
        Dialog,
        Screenshot,
        Echo,
        Quit
    };
    Kind kind = Kind::Quit;
    bool optional = false;        // "try": skipped when there is no such object or no such dialog action
    bool down = true, up = true;  // key
    bool cancel = false;          // dialog
    int line = 0;
    int id = 0;                 // pointer commands: the touch id
    double ms = 0;              // wait; until: within
    double x = 0, y = 0;        // pointer commands at a point
    int count = 0;              // frames
    int keyCode = 0;            // key
    int width = 0, height = 0;  // resize
    int index = 0;              // dialog
    TextRef source;             // the line as written, comment stripped
    // until: the record kind; pointer commands: the names of an @ path joined by '/' (empty for a
    // point); key: the key as written; screenshot: the file; echo: the text
    TextRef text;
    std::uint32_t firstField = 0, fieldCount = 0;  // until: its FIELD=VALUE pairs in Script::fields
};

// A parsed script: its commands and the text their words are pieces of.
struct Script {
    std::vector<Command> commands;
    std::string text;  // the script's text, then the words that differ from it as written (quoted)
    std::vector<std::pair<TextRef, TextRef>> fields;

    std::string_view view(TextRef r) const { return std::string_view(text).substr(r.at, r.size); }
    std::string_view sourceOf(const Command& c) const { return view(c.source); }
    std::string_view textOf(const Command& c) const { return view(c.text); }
    // A pointer command's path of instance names (empty for a point).
    std::vector<std::string> pathOf(const Command& c) const;
    std::vector<std::pair<std::string, std::string>> fieldsOf(const Command& c) const;
};

class ScriptError : public std::runtime_error {
  public:
    ScriptError(const std::string& file, int lineNo, const std::string& msg)
        : std::runtime_error(file + ":" + std::to_string(lineNo) + ": " + msg), line(lineNo) {}
    int line;
};

constexpr double kDefaultUntilMs = 10000;
// The most virtual time one command may ask for: a day (wait, within), a day at 30 fps (frames).
constexpr double kMaxScriptMs = 24 * 60 * 60 * 1000.0;
constexpr int kMaxScriptFrames = 24 * 60 * 60 * 30;
// Longer script files are refused unread.
constexpr std::size_t kMaxScriptBytes = std::size_t(4) << 20;

// Parses a whole script (a UTF-8 byte-order mark at the start is skipped); throws ScriptError
// naming the first bad line. A text longer than kMaxScriptBytes is refused.
Script parseScript(std::string text, const std::string& fileName);

// The name of a command kind as written in scripts.
const char* commandName(Command::Kind k);

}  // namespace app
