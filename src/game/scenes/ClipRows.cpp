/*
 * Reads the text of one clip table into rows, or reports the first fault with its line. Physical
 * lines are joined into logical ones, each of those is cut at "|", a header line fixes which
 * column each cell belongs to, and a row then hands each cell to the parser of its column. The
 * helpers work on string views and copy into strings what a row keeps. They get the line number
 * only to throw it in a Fault, which ClipRows::parse catches, so rows reach the caller only when
 * the whole text has been read without one.
 */
#include "game/scenes/ClipRows.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <stdexcept>

#include "runtime/core/numbers.h"

namespace tovina {

namespace {

// A fault at a line; caught at the top and turned into "FILE:LINE: message".
struct Fault : std::runtime_error {
    Fault(int l, const std::string& m) : std::runtime_error(m), line(l) {}
    int line;
};

// The tables count only blanks and tabs as white space.
constexpr std::string_view kBlanks = " \t";

bool isBlank(char c) { return kBlanks.find(c) != std::string_view::npos; }

std::string_view trim(std::string_view s) { return rt::trim(s, kBlanks); }

// Runs of blanks outside double quotes become one space.
std::string squeeze(std::string_view s) {
    // Quotes stay in the result and the text inside them is untouched, so `s   "a  b"` becomes `s
    // "a  b"`. Parsers can then compare with phrases that have single spaces.
    std::string out;
    bool inQuote = false;
    for (char c : trim(s)) {
        if (c == '"') inQuote = !inQuote;
        if (isBlank(c) && !inQuote) {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// A plain char may be negative for bytes above 127, and isalnum is undefined for such values,
// hence the cast.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The first test is needed because all_of is true for an empty range.
bool isWord(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isWordChar); }

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Splits at `sep` outside double quotes and brackets. An unterminated quote is a fault.
std::vector<std::string_view> split(std::string_view s, char sep, int line, const char* what) {
    // The pieces are untrimmed views into `s`, so they must not outlive its text. There is at
    // least one: an empty `s` gives one empty piece, which is why ClipRows::parse can take the
    // first cell unchecked.
    std::vector<std::string_view> out;
    bool inQuote = false;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            inQuote = !inQuote;
        } else if (!inQuote && c == '[') {
            ++depth;
        } else if (!inQuote && c == ']') {
            if (--depth < 0) throw Fault(line, std::string(what) + ": \"]\" without \"[\"");
        } else if (!inQuote && depth == 0 && c == sep) {
            // With ',' the text `stop, sound list ["a", "b"]` gives two pieces, because the second
            // comma stands at depth 1.
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    if (inQuote) throw Fault(line, std::string(what) + ": a quote is not closed");
    if (depth > 0) throw Fault(line, std::string(what) + ": \"[\" is not closed");
    // What follows the last separator counts as a piece too, so a trailing separator yields an
    // empty one.
    out.push_back(s.substr(start));
    return out;
}

// A double-quoted name with nothing around it: "x" -> x.
std::string unquote(std::string_view s, int line, const std::string& what) {
    s = trim(s);
    // The size test keeps a lone quote from serving as both ends. The search refuses text like
    // `"a" "b"`, which also begins and ends with a quote. An empty name, `""`, passes.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"' ||
        s.substr(1, s.size() - 2).find('"') != std::string_view::npos)
        throw Fault(line, what + ": expected a quoted name, found " + quoted(s));
    return std::string(s.substr(1, s.size() - 2));
}

// Words that start an action and so are no hook word.
const std::set<std::string, std::less<>> kKeywords = {"stop",  "play",  "repeat",   "s",   "register",
                                                      "sound", "input", "children", "none"};

ClipAction parseAction(std::string_view text, int line) {
    // The views made below point into this local string, so the action must take copies of them.
    const std::string a = squeeze(text);
    const std::string what = "action " + quoted(a);
    ClipAction act;
    using K = ClipAction::Kind;
    auto rest = [&](std::string_view head) { return std::string_view(a).substr(head.size()); };
    // The head alone does not match; text must follow it. A bare `s` therefore falls through to
    // the hook test, where the keyword set turns it away.
    auto startsWith = [&](std::string_view head) { return a.size() > head.size() && a.starts_with(head); };
    if (a.empty()) throw Fault(line, "frame scripts: an empty action");
    if (a == "stop") {
        act.kind = K::Stop;
    } else if (a == "play") {
        act.kind = K::Play;
    } else if (a == "repeat") {
        act.kind = K::Repeat;
    } else if (a == "input off") {
        act.kind = K::InputOff;
    } else if (a == "children input off") {
        act.kind = K::ChildrenInputOff;
    } else if (startsWith("s ")) {
        act.kind = K::Sound;
        act.name = unquote(rest("s "), line, what);
    } else if (startsWith("sound name ")) {
        act.kind = K::SoundName;
        act.name = unquote(rest("sound name "), line, what);
    } else if (startsWith("sound list ")) {
        act.kind = K::SoundList;
        std::string_view list = trim(rest("sound list "));
        if (list.size() < 2 || list.front() != '[' || list.back() != ']')
            throw Fault(line, what + ": expected a list in brackets");
        list = trim(list.substr(1, list.size() - 2));
        // `sound list []` is valid and leaves the names empty. Without this test split would
        // return one empty piece, which unquote refuses.
        if (!list.empty())
            for (std::string_view n : split(list, ',', line, "sound list"))
                act.names.push_back(unquote(n, line, what));
    } else if (startsWith("register ")) {
        act.kind = K::Register;
        std::string_view r = trim(rest("register "));
        // The first slash divides, so a name may hold slashes: `zolw/"a/b"` gives the group zolw
        // and the name a/b. The group may be empty, but the slash and the quotes are required.
        const std::size_t slash = r.find('/');
        if (slash == std::string_view::npos) throw Fault(line, what + ": expected group/\"name\"");
        std::string_view group = trim(r.substr(0, slash));
        if (!group.empty() && !isWord(group)) throw Fault(line, what + ": the group is not a word");
        act.group = std::string(group);
        act.name = unquote(r.substr(slash + 1), line, what);
    } else if (isWord(a) && !kKeywords.count(a) && std::islower(static_cast<unsigned char>(a[0]))) {
        // The keyword test makes an unfinished action such as `register` a fault; otherwise it
        // would pass as a hook. A word with a capital first letter is refused too.
        act.kind = K::Hook;
        act.name = a;
    } else {
        throw Fault(line, "frame scripts: unknown " + what);
    }
    return act;
}

int parseFrame(std::string_view s, int line) {
    s = trim(s);
    const std::optional<int> f = rt::parseWhole<int>(s, rt::kStrictNumber);
    if (!f) throw Fault(line, "frame scripts: " + quoted(s) + " is not a frame number");
    // Both ends are valid: 1 and 100000 pass, 0 and 100001 do not.
    if (*f < 1 || *f > ClipRows::MAX_FRAME)
        throw Fault(line, "frame scripts: frame " + std::string(s) + " is outside 1 to " +
                              std::to_string(ClipRows::MAX_FRAME));
    return *f;
}

std::vector<ClipFrameScript> parseScripts(std::string_view cell, int line) {
    std::vector<ClipFrameScript> out;
    cell = trim(cell);
    if (cell == "none") return out;
    if (cell.empty()) throw Fault(line, "frame scripts: empty (write none)");
    // For `1: stop; 145: repeat` this gives two entries; each is cut at its colon into a frame and
    // a list of actions. A ";" inside a quoted name does not end an entry.
    for (std::string_view entry : split(cell, ';', line, "frame scripts")) {
        entry = trim(entry);
        if (entry.empty()) throw Fault(line, "frame scripts: an empty entry");
        // The frame number comes first, so the first colon is the divider and a later one, say in
        // a sound name, is left to the actions.
        const std::size_t colon = entry.find(':');
        if (colon == std::string_view::npos)
            throw Fault(line, "frame scripts: " + quoted(entry) + " has no \"FRAME:\"");
        ClipFrameScript script;
        script.frame = parseFrame(entry.substr(0, colon), line);
        // Frames must rise strictly, so a repeated frame is a fault as well.
        if (!out.empty() && script.frame <= out.back().frame)
            throw Fault(line, "frame scripts: frame " + std::to_string(script.frame) + " comes after frame " +
                                  std::to_string(out.back().frame));
        // Nothing after the colon still gives one empty piece, so `5:` fails in parseAction and no
        // script is made without actions.
        for (std::string_view a : split(entry.substr(colon + 1), ',', line, "frame scripts"))
            script.actions.push_back(parseAction(a, line));
        out.push_back(std::move(script));
    }
    return out;
}

std::optional<ClipTapSounds> parseTapSounds(std::string_view cell, int line) {
    cell = trim(cell);
    if (cell == "none") return std::nullopt;
    std::size_t i = 0;
    while (i < cell.size() && isWordChar(cell[i])) ++i;
    if (i == 0) throw Fault(line, "tap sounds: expected none or a group and quoted names");
    ClipTapSounds t;
    // The group is the leading run of word characters and the rest is a comma list: `zolw "00",
    // "01"` gives the group zolw with the names 00 and 01.
    t.group = std::string(cell.substr(0, i));
    std::string_view names = trim(cell.substr(i));
    if (names.empty()) throw Fault(line, "tap sounds: the group " + quoted(t.group) + " has no names");
    for (std::string_view n : split(names, ',', line, "tap sounds"))
        t.names.push_back(unquote(n, line, "tap sounds"));
    return t;
}

std::vector<ClipChild> parseChildren(std::string_view cell, int line) {
    std::vector<ClipChild> out;
    cell = trim(cell);
    if (cell == "none") return out;
    for (std::string_view c : split(cell, ',', line, "declared children")) {
        c = trim(c);
        const std::size_t open = c.find('(');
        // An empty piece has no "(", so the first test stops before back() would be called on an
        // empty view.
        if (open == std::string_view::npos || c.back() != ')')
            throw Fault(line, "declared children: expected name (class), found " + quoted(c));
        ClipChild child;
        const std::string_view name = trim(c.substr(0, open));
        // The last character is ")" and so lies after `open`, which keeps the length from wrapping
        // below zero. In `bird (plain clip)` the size is 17 and `open` is 5, which leaves 10
        // characters.
        const std::string cls = squeeze(c.substr(open + 1, c.size() - open - 2));
        if (!isWord(name)) throw Fault(line, "declared children: " + quoted(name) + " is not a name");
        if (cls != "plain clip" && !isWord(cls))
            throw Fault(line, "declared children: " + quoted(cls) + " is not a class");
        child.name = std::string(name);
        child.className = cls == "plain clip" ? "" : cls;
        // Names need to be unique only within one cell.
        if (std::any_of(out.begin(), out.end(), [&](const ClipChild& o) { return o.name == child.name; }))
            throw Fault(line, "declared children: " + quoted(child.name) + " is declared twice");
        out.push_back(std::move(child));
    }
    return out;
}

// What a header cell can stand for. A new column needs a value here, a name in kColumns and a case
// in parseRow.
enum class Column { Class, Base, TapSounds, Scripts, Screen, Children };

const std::map<std::string, Column, std::less<>> kColumns = {
    {"class", Column::Class},           {"base kind", Column::Base}, {"tap sounds", Column::TapSounds},
    {"frame scripts", Column::Scripts}, {"screen", Column::Screen},  {"declared children", Column::Children}};

// The result keeps the order of the header, and that order is how parseRow knows the column of a
// cell. Extra blanks in a column name do not matter, but letter case does.
std::vector<Column> parseHeader(const std::vector<std::string_view>& cells, int line) {
    std::vector<Column> cols;
    for (std::string_view c : cells) {
        auto it = kColumns.find(squeeze(c));
        if (it == kColumns.end()) throw Fault(line, "header: unknown column " + quoted(squeeze(c)));
        if (std::find(cols.begin(), cols.end(), it->second) != cols.end())
            throw Fault(line, "header: column " + quoted(it->first) + " twice");
        cols.push_back(it->second);
    }
    // These are the required columns. kColumns leads from name to column, so it is searched
    // backwards to get the name for the message.
    for (Column need : {Column::Class, Column::Base, Column::Scripts})
        if (std::find(cols.begin(), cols.end(), need) == cols.end())
            for (auto& [name, c] : kColumns)
                if (c == need) throw Fault(line, "header: no column " + quoted(name));
    return cols;
}

ClipRow parseRow(const std::vector<Column>& cols, const std::vector<std::string_view>& cells,
                 const std::string& file, int line) {
    // Cells are matched to columns by position alone, so an optional column named in the header
    // must be filled in on each row.
    if (cells.size() != cols.size())
        throw Fault(line, "expected " + std::to_string(cols.size()) + " cells, found " +
                              std::to_string(cells.size()));
    ClipRow row;
    row.file = file;
    row.line = line;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const std::string_view cell = trim(cells[i]);
        switch (cols[i]) {
            case Column::Class:
                // Looser than isWord: other characters are allowed in a class name, but no blanks
                // or quotes.
                if (cell.empty() ||
                    std::any_of(cell.begin(), cell.end(), [](char c) { return isBlank(c) || c == '"'; }))
                    throw Fault(line, "class: " + quoted(cell) + " is not a class name");
                row.className = std::string(cell);
                break;
            case Column::Base:
                row.baseKind = squeeze(cell);
                if (row.baseKind.empty()) throw Fault(line, "base kind: empty");
                break;
            case Column::TapSounds:
                // Set even when the cell says `none`, so a caller can tell that from a table
                // without the column. hasChildren works the same way.
                row.hasTapSounds = true;
                row.tapSounds = parseTapSounds(cell, line);
                break;
            case Column::Scripts:
                row.scripts = parseScripts(cell, line);
                break;
            case Column::Screen:
                // An empty cell is refused here, which leaves an empty `screen` to mean that the
                // table has no such column.
                if (!isWord(cell)) throw Fault(line, "screen: " + quoted(cell) + " is not a screen");
                row.screen = std::string(cell);
                break;
            case Column::Children:
                row.hasChildren = true;
                row.children = parseChildren(cell, line);
                break;
        }
    }
    return row;
}

// A logical line: a row or header with its continuation lines joined.
struct Logical {
    // The first physical line, so a bad cell on a continuation line is reported at the start of
    // its row.
    int line = 0;
    std::string text;
};

std::vector<Logical> logicalLines(std::string_view text) {
    std::vector<Logical> out;
    int n = 0;
    bool open = false;  // the last logical line may take continuations
    // The test on `n` sends an empty text through once, as a blank line. After a final newline no
    // text is left, so no extra line is counted.
    while (!text.empty() || n == 0) {
        const std::size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++n;
        // Lets files with CRLF line ends read like those with LF.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        if (raw.find('\0') != std::string_view::npos) throw Fault(n, "a NUL character");
        const std::string_view t = trim(raw);
        if (t.empty()) {
            // A blank line closes the row, so an indented line right after it is a fault.
            open = false;
        } else if (t.front() == '#') {
            // A comment neither ends a row nor continues it.
        } else if (isBlank(raw.front())) {
            if (!open) throw Fault(n, "an indented line continues no row");
            // Lines are joined before they are cut into cells, so a row may break in the middle of
            // a cell; the space keeps the words apart there.
            out.back().text += " ";
            out.back().text += t;
        } else {
            out.push_back({n, std::string(t)});
            open = squeeze(t.substr(0, t.find('|'))) != "class";  // a header takes no continuation
        }
        if (nl == std::string_view::npos) break;
    }
    return out;
}

}  // namespace

// The reverse of parseAction: an action that came from there is written so that it parses to the
// same action again. Names need no escaping, because unquote lets none through with a quote
// inside.
std::string ClipAction::text() const {
    auto q = [](const std::string& s) { return "\"" + s + "\""; };
    switch (kind) {
        case Kind::Stop:
            return "stop";
        case Kind::Play:
            return "play";
        case Kind::Repeat:
            return "repeat";
        case Kind::Sound:
            return "s " + q(name);
        case Kind::Register:
            return "register " + group + "/" + q(name);
        case Kind::SoundList: {
            std::string s = "sound list [";
            for (std::size_t i = 0; i < names.size(); ++i) s += (i ? ", " : "") + q(names[i]);
            return s + "]";
        }
        case Kind::SoundName:
            return "sound name " + q(name);
        case Kind::InputOff:
            return "input off";
        case Kind::ChildrenInputOff:
            return "children input off";
        case Kind::Hook:
            return name;
    }
    // Reached only with a value outside the enum, since each kind returns above.
    return "";
}

// The last script has the highest frame because parseScripts accepts only rising ones.
int ClipRow::lastScriptedFrame() const { return scripts.empty() ? 0 : scripts.back().frame; }

// A frame is listed once even if its script holds several actions of the kind.
std::vector<int> ClipRow::framesWith(ClipAction::Kind kind) const {
    std::vector<int> out;
    for (const ClipFrameScript& s : scripts)
        if (std::any_of(s.actions.begin(), s.actions.end(),
                        [&](const ClipAction& a) { return a.kind == kind; }))
            out.push_back(s.frame);
    return out;
}

std::string ClipRow::where() const { return file + ":" + std::to_string(line); }

bool ClipRows::parse(std::string_view text, const std::string& file, std::vector<ClipRow>& out,
                     std::string* error) {
    // Rows gather here first, so a fault halfway leaves `out` as it was.
    std::vector<ClipRow> rows;
    try {
        std::vector<Column> cols;
        // Covers the whole text, so a class may not come back under a later header either. Rows
        // already in `out` are not compared.
        std::map<std::string, int> seen;
        for (const Logical& l : logicalLines(text)) {
            std::vector<std::string_view> cells = split(l.text, '|', l.line, "row");
            if (squeeze(cells.front()) == "class") {
                // Replaces the columns for the rows that follow, so tables in one text may differ
                // in layout.
                cols = parseHeader(cells, l.line);
                continue;
            }
            if (cols.empty()) throw Fault(l.line, "a row before the header line");
            ClipRow row = parseRow(cols, cells, file, l.line);
            auto [it, fresh] = seen.try_emplace(row.className, l.line);
            if (!fresh)
                throw Fault(l.line, "class " + quoted(row.className) + " is already a row at line " +
                                        std::to_string(it->second));
            rows.push_back(std::move(row));
        }
    } catch (const Fault& f) {
        // `error` may be null. Exceptions other than Fault are not caught and pass on to the
        // caller.
        if (error) *error = file + ":" + std::to_string(f.line) + ": " + f.what();
        return false;
    }
    for (ClipRow& r : rows) out.push_back(std::move(r));
    return true;
}

}  // namespace tovina
