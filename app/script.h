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
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct Command {
    enum class Kind {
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
    int line = 0;
    std::string source;     // the line as written, comment stripped
    bool optional = false;  // "try": skipped when there is no such object or no such dialog action

    double ms = 0;  // wait; until: within
    int count = 0;  // frames
    // until
    std::string recordKind;
    std::vector<std::pair<std::string, std::string>> fields;
    // pointer commands: a point, or a path of instance names
    double x = 0, y = 0;
    std::vector<std::string> path;
    int id = 0;
    // key
    int keyCode = 0;
    std::string keyName;  // as written
    bool down = true, up = true;
    // resize
    int width = 0, height = 0;
    // dialog
    int index = 0;
    bool cancel = false;
    // screenshot (file), echo (text)
    std::string text;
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
// naming the first bad line.
std::vector<Command> parseScript(const std::string& text, const std::string& fileName);

// The name of a command kind as written in scripts.
const char* commandName(Command::Kind k);

}  // namespace app
