/*
 * Parses scenario text into a Script, stopping with a ScriptError at the first bad line.
 * parseScript walks the lines, tokenize cuts each into words, and parseLine checks them and fills
 * one Command. Words are kept as offsets into the text rather than as strings; those that differ
 * from their written form collect in Words::extra and are appended once the last line is done, so
 * such offsets resolve only in the finished Script. pathOf and fieldsOf cut the stored pieces up
 * again on request.
 */
#include "script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "runtime/core/stage.h"

namespace app {

namespace {

struct Token {
    std::string text;
    bool quoted = false;
    std::size_t start = 0, end = 0;  // in the line; unquoted, text is line[start, end)
};

// Splits on blanks; "double quotes" keep blanks (\" and \\ escape inside); an unquoted word
// starting with # ends the line. `end` is where the command's text ends.
std::vector<Token> tokenize(std::string_view line, std::string& error, std::size_t& end) {
    std::vector<Token> out;
    std::size_t i = 0, n = line.size();
    end = n;
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // The # counts only where a word would start, so `a#b` is one word. `end` is set here to
        // leave the comment out of the command's source text.
        if (i < n && line[i] == '#') end = i;
        if (i >= n || line[i] == '#') break;
        Token t;
        t.start = i;
        while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] == '"') {
                // Quotes may cover just part of a word: `name="a b"` is the single token `name=a
                // b`. The flag is set even so, because the text no longer matches the line's
                // bytes. An empty pair of quotes gives an empty token.
                t.quoted = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    // A backslash before any other character is kept as it is, so "\n" stays two
                    // characters.
                    if (line[i] == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                        t.text += line[i + 1];
                        i += 2;
                    } else if (line[i] == '"') {
                        closed = true;
                        ++i;
                        break;
                    } else {
                        t.text += line[i++];
                    }
                }
                // The empty result looks like a blank line, so the caller has to test `error`
                // before the tokens.
                if (!closed) {
                    error = "unterminated quote";
                    return {};
                }
            } else {
                t.text += line[i++];
            }
        }
        t.end = i;
        out.push_back(std::move(t));
    }
    return out;
}

// Where the words of the commands go: a word as written is a piece of the script's text; one
// that differs from it (quoted) goes into `extra`, which is appended to the text at the end.
struct Words {
    std::size_t textSize = 0;  // extra's pieces start after the text
    std::size_t lineAt = 0;    // where the current line starts in the text
    std::string_view line;     // the current line
    std::string extra;
    std::vector<std::pair<TextRef, TextRef>> fields;

    // 32 bits are enough: parseScript caps the text at 4 MiB, and `extra` holds no more than the
    // words of that text.
    TextRef piece(std::size_t at, std::size_t size) const {
        return {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(size)};
    }
    TextRef add(std::string_view s) {
        // The offset is taken before the append and counts as if `extra` already followed the
        // text. With a text of 100 bytes and 6 bytes in `extra`, the next piece starts at 106.
        TextRef r = piece(textSize + extra.size(), s.size());
        extra += s;
        return r;
    }
    // Token `t` from its character `from` on.
    TextRef word(const Token& t, std::size_t from = 0) {
        // `from` counts characters of the unescaped text. Without quotes these are the same as the
        // line's, so the piece can point straight into the line.
        if (!t.quoted) return piece(lineAt + t.start + from, t.end - t.start - from);
        return add(std::string_view(t.text).substr(from));
    }
};

// The whole string must be a number. from_chars also reads "inf" and "nan", hence the isfinite
// test. Negative values pass, and callers that need a lower limit test it themselves.
bool toDouble(const std::string& s, double& v) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(v);
}

// Values that overflow an int fail, as do trailing characters; negative ones pass and are left to
// the caller.
bool toInt(const std::string& s, int& v) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

// The single table of command words, read forwards by parseLine and backwards by commandName. A
// Kind without an entry here could not be written in a script and would be named "?".
const std::map<std::string, Command::Kind>& kinds() {
    static const std::map<std::string, Command::Kind> m = {
        {"wait", Command::Kind::Wait},
        {"frames", Command::Kind::Frames},
        {"until", Command::Kind::Until},
        {"tap", Command::Kind::Tap},
        {"press", Command::Kind::Press},
        {"move", Command::Kind::Move},
        {"release", Command::Kind::Release},
        {"key", Command::Kind::Key},
        {"deactivate", Command::Kind::Deactivate},
        {"activate", Command::Kind::Activate},
        {"suspend", Command::Kind::Suspend},
        {"resize", Command::Kind::Resize},
        {"dialog", Command::Kind::Dialog},
        {"screenshot", Command::Kind::Screenshot},
        {"echo", Command::Kind::Echo},
        {"quit", Command::Kind::Quit},
    };
    return m;
}

bool isIdentifier(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-')) return false;
    return true;
}

// Reads "86400000 ms"; the cast to an integer keeps to_string from adding decimals.
const std::string kMaxMsText = std::to_string(static_cast<long long>(kMaxScriptMs)) + " ms";

// Whether a relative path stays inside its folder (an absolute one may go anywhere).
bool staysInside(std::string_view file) {
    // Judged from the path's names alone, by counting depth. "a/../b.png" goes 1, 0, 1 and passes;
    // "a/../../b.png" goes 1, 0, -1 and is refused, even though later parts could bring the count
    // up again.
    std::filesystem::path p{std::string(file)};
    if (p.is_absolute()) return true;
    int depth = 0;
    for (const auto& part : p) {
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
    }
    return true;
}

// Needs at least one token, and `words.line` and `words.lineAt` already set to this line, since
// the pieces are computed from them. The tokens come by value because a leading "try" is removed
// from them.
Command parseLine(std::vector<Token> tok, const std::string& file, int line, Words& words) {
    auto fail = [&](const std::string& msg) -> ScriptError { return ScriptError(file, line, msg); };
    // "try CMD ...": a command that cannot act when its turn comes is skipped instead of failing.
    bool optional = false;
    if (tok[0].text == "try" && !tok[0].quoted) {
        static const char* usage = "try: expected tap, press, move, release or dialog after it";
        if (tok.size() < 2 || tok[1].quoted) throw fail(usage);
        const std::string& w = tok[1].text;
        if (w != "tap" && w != "press" && w != "move" && w != "release" && w != "dialog") throw fail(usage);
        // With "try" gone the argument indexes below are the same for both forms. The tokens keep
        // their offsets in the line, so pieces still point at the right place. `w` refers into the
        // vector and must not be used after this.
        tok.erase(tok.begin());
        optional = true;
    }
    const std::string& word = tok[0].text;
    auto it = kinds().find(word);
    // A quoted command word is refused even if its text is a known name.
    if (it == kinds().end() || tok[0].quoted) throw fail("unknown command '" + word + "'");
    Command c;
    c.kind = it->second;
    c.line = line;
    c.optional = optional;
    std::size_t argc = tok.size() - 1;
    // Arguments count from 0 after the command word, so arg(i) is tok[i + 1]; the calls to
    // words.word below use the token index.
    auto arg = [&](std::size_t i) -> const std::string& { return tok[i + 1].text; };
    auto expectArgs = [&](std::size_t lo, std::size_t hi, const char* usage) {
        if (argc < lo || argc > hi) throw fail(std::string("usage: ") + usage);
    };
    switch (c.kind) {
        case Command::Kind::Wait:
            expectArgs(1, 1, "wait MS");
            if (!toDouble(arg(0), c.ms) || c.ms < 0) throw fail("wait: bad duration '" + arg(0) + "'");
            if (c.ms > kMaxScriptMs)
                throw fail("wait: " + arg(0) + " ms is more than a day (" + kMaxMsText + ")");
            break;
        case Command::Kind::Frames:
            expectArgs(1, 1, "frames N");
            if (!toInt(arg(0), c.count) || c.count < 0) throw fail("frames: bad count '" + arg(0) + "'");
            if (c.count > kMaxScriptFrames)
                throw fail("frames: " + arg(0) + " is more than a day at 30 fps (" +
                           std::to_string(kMaxScriptFrames) + ")");
            break;
        case Command::Kind::Until: {
            if (argc < 1) throw fail("usage: until KIND [FIELD=VALUE ...] [within MS]");
            if (!isIdentifier(arg(0))) throw fail("until: bad record kind '" + arg(0) + "'");
            c.text = words.word(tok[1]);
            // The fields of all commands share one vector. A command's own are contiguous, because
            // its line is finished before the next one begins, so a start and a count describe
            // them.
            c.firstField = static_cast<std::uint32_t>(words.fields.size());
            c.ms = kDefaultUntilMs;
            for (std::size_t i = 1; i < argc; ++i) {
                const std::string& a = arg(i);
                if (a == "within" && !tok[i + 1].quoted) {
                    // The index test comes first so that arg(i + 1) is not read past the last
                    // token. A limit of 0 is refused here, while `wait 0` is accepted.
                    if (i + 1 >= argc || !toDouble(arg(i + 1), c.ms) || c.ms <= 0)
                        throw fail("until: 'within' needs a duration in ms");
                    if (c.ms > kMaxScriptMs)
                        throw fail("until: within " + arg(i + 1) + " ms is more than a day (" + kMaxMsText +
                                   ")");
                    // In `until x within 500 a=1`, argc is 4 and i is 1, so 3 != 4 and the line
                    // fails.
                    if (i + 2 != argc) throw fail("until: 'within MS' must come last");
                    break;
                }
                // Only the first = separates: `n=a=b` has the value `a=b`. The value may be empty,
                // the name may not.
                auto eq = a.find('=');
                if (eq == std::string::npos || eq == 0)
                    throw fail("until: expected FIELD=VALUE, got '" + a + "'");
                const TextRef w = words.word(tok[i + 1]);
                const auto k = static_cast<std::uint32_t>(eq);
                // The word is stored once and cut around the = sign. For `id=home` at offset 40, w
                // is {40, 7} and k is 2, which gives {40, 2} for the name and {43, 4} for the
                // value.
                words.fields.push_back({{w.at, k}, {w.at + k + 1, w.size - k - 1}});
                ++c.fieldCount;
            }
            break;
        }
        case Command::Kind::Tap:
        case Command::Kind::Press:
        case Command::Kind::Move:
        case Command::Kind::Release: {
            std::string usage = word + " X Y [ID] | " + word + " @NAME[/NAME...] [ID]";
            // The test looks at the unescaped text, so a name with blanks can be written as "@my
            // name" in quotes.
            if (argc >= 1 && !arg(0).empty() && arg(0)[0] == '@') {
                expectArgs(1, 2, usage.c_str());
                std::string p = arg(0).substr(1);
                std::size_t start = 0;
                // This loop only checks; nothing it cuts is kept, and pathOf splits the stored
                // text again. It refuses "@", "@a/" and "@a//b", so a stored path is never empty,
                // which is what lets pathOf take empty text for a point.
                while (true) {
                    auto slash = p.find('/', start);
                    std::string part =
                        p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                    if (part.empty()) throw fail(word + ": empty name in '" + arg(0) + "'");
                    if (slash == std::string::npos) break;
                    start = slash + 1;
                }
                // Starts at character 1 to drop the @.
                c.text = words.word(tok[1], 1);
                if (argc == 2 && (!toInt(arg(1), c.id) || c.id < 0))
                    throw fail(word + ": bad touch id '" + arg(1) + "'");
            } else {
                expectArgs(2, 3, usage.c_str());
                // Negative and fractional coordinates are accepted.
                if (!toDouble(arg(0), c.x) || !toDouble(arg(1), c.y))
                    throw fail(word + ": bad coordinates '" + arg(0) + " " + arg(1) + "'");
                if (argc == 3 && (!toInt(arg(2), c.id) || c.id < 0))
                    throw fail(word + ": bad touch id '" + arg(2) + "'");
            }
            break;
        }
        case Command::Kind::Key: {
            expectArgs(1, 2, "key back|menu|search|left|right|CODE [down|up]");
            static const std::map<std::string, int> names = {
                {"back", rt::Keys::BACK}, {"menu", rt::Keys::MENU},   {"search", rt::Keys::SEARCH},
                {"left", rt::Keys::LEFT}, {"right", rt::Keys::RIGHT},
            };
            c.text = words.word(tok[1]);
            // Names are tried first; anything else must be a whole decimal key code of 0 or more.
            if (auto k = names.find(arg(0)); k != names.end()) {
                c.keyCode = k->second;
            } else if (!toInt(arg(0), c.keyCode) || c.keyCode < 0) {
                throw fail("key: unknown key '" + arg(0) + "'");
            }
            // Both `down` and `up` start as true, so a key without a third word is a full stroke;
            // naming one half clears the other.
            if (argc == 2) {
                if (arg(1) == "down") {
                    c.up = false;
                } else if (arg(1) == "up") {
                    c.down = false;
                } else {
                    throw fail("key: expected down or up, got '" + arg(1) + "'");
                }
            }
            break;
        }
        case Command::Kind::Deactivate:
        case Command::Kind::Activate:
        case Command::Kind::Suspend:
        case Command::Kind::Quit:
            if (argc != 0) throw fail(word + ": takes no arguments");
            break;
        case Command::Kind::Resize:
            expectArgs(2, 2, "resize W H");
            if (!toInt(arg(0), c.width) || !toInt(arg(1), c.height) || c.width <= 0 || c.height <= 0 ||
                c.width > 16384 || c.height > 16384)
                throw fail("resize: bad size '" + arg(0) + " " + arg(1) + "'");
            break;
        case Command::Kind::Dialog:
            expectArgs(1, 1, "dialog INDEX|cancel");
            if (arg(0) == "cancel") {
                c.cancel = true;
            } else if (!toInt(arg(0), c.index) || c.index < 0) {
                throw fail("dialog: expected an index or cancel, got '" + arg(0) + "'");
            }
            break;
        case Command::Kind::Screenshot: {
            expectArgs(1, 1, "screenshot FILE.png");
            const std::string& f = arg(0);
            auto n = f.size();
            // More than four characters are needed, so ".png" alone is refused. A mixed-case
            // ending such as ".Png" is refused too.
            bool png = n > 4 && (f.compare(n - 4, 4, ".png") == 0 || f.compare(n - 4, 4, ".PNG") == 0);
            if (!png) throw fail("screenshot: the file name must end in .png");
            if (!staysInside(f)) throw fail("screenshot: '" + f + "' leaves the screenshot folder");
            c.text = words.word(tok[1]);
            break;
        }
        case Command::Kind::Echo: {
            // The words up to a comment, one blank between them: a piece of the line when written so.
            std::string joined;
            for (std::size_t i = 1; i < tok.size(); ++i) joined += (i > 1 ? " " : "") + tok[i].text;
            // Has to come before tok[1] is read below. A bare `echo` keeps an empty text.
            if (argc == 0) break;
            const std::size_t start = tok[1].start, size = tok.back().end - start;
            // `echo a b` matches its slice of the line and costs no extra storage. With two blanks
            // between the words, or with quotes, the slice differs from `joined` and the joined
            // form goes into `extra`.
            c.text = words.line.substr(start, size) == joined ? words.piece(words.lineAt + start, size)
                                                              : words.add(joined);
            break;
        }
    }
    return c;
}

}  // namespace

const char* commandName(Command::Kind k) {
    // Bound by reference so that c_str() points into the static map, which outlives the call; a
    // copy would leave the pointer dangling.
    for (auto& [name, kind] : kinds())
        if (kind == k) return name.c_str();
    return "?";
}

std::vector<std::string> Script::pathOf(const Command& c) const {
    std::vector<std::string> out;
    // The range test relies on Tap, Press, Move and Release standing together in this order in
    // Command::Kind. It keeps the text of other kinds, such as an echo with a slash, from being
    // taken for a path.
    if (c.text.size == 0 || c.kind < Command::Kind::Tap || c.kind > Command::Kind::Release) return out;
    std::string_view p = view(c.text);
    for (std::size_t start = 0;;) {
        auto slash = p.find('/', start);
        out.emplace_back(
            p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> Script::fieldsOf(const Command& c) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::uint32_t i = 0; i < c.fieldCount; ++i) {
        // Copies are handed out, so the result does not depend on the Script's lifetime.
        const auto& [k, v] = fields[c.firstField + i];
        out.emplace_back(view(k), view(v));
    }
    return out;
}

Script parseScript(std::string text, const std::string& fileName) {
    if (text.size() > kMaxScriptBytes)
        throw ScriptError(fileName, 1,
                          "the script is longer than " + std::to_string(kMaxScriptBytes) + " bytes");
    Script out;
    Words words;
    // Must be the size of the untouched text, since it is the base for every offset into `extra`.
    words.textSize = text.size();
    // The byte-order mark is stepped over, not removed, so offsets still count from the true start
    // of the text.
    std::size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int line = 0;
    // `<=` lets an empty text, or the empty line after a final newline, go through once; it yields
    // no tokens and the loop then ends.
    while (pos <= text.size()) {
        auto nl = text.find('\n', pos);
        // `raw` and words.line are views into `text`, so `text` must not change inside the loop.
        // That is why quoted words wait in `extra`.
        std::string_view raw =
            std::string_view(text).substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        ++line;
        std::string err;
        std::size_t end = 0;
        auto tok = tokenize(raw, err, end);
        if (!err.empty()) throw ScriptError(fileName, line, err);
        if (!tok.empty()) {
            words.lineAt = pos;
            words.line = raw;
            Command c = parseLine(std::move(tok), fileName, line, words);
            // Trimmed of the blanks that separate words, nothing else (a form feed is part of a word).
            std::size_t last = end;
            while (last > 0 && (raw[last - 1] == ' ' || raw[last - 1] == '\t' || raw[last - 1] == '\r'))
                --last;
            std::size_t lead = raw.substr(0, last).find_first_not_of(" \t\r");
            if (lead == std::string_view::npos) lead = last;
            // For `  tap 1 2  # x`, end is 11, last falls back to 9 and lead is 2, giving the 7
            // characters `tap 1 2`.
            c.source = words.piece(pos + lead, last - lead);
            out.commands.push_back(c);
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    out.commands.shrink_to_fit();
    out.fields = std::move(words.fields);
    out.text = std::move(text);
    // Appending directly behind the original text is what makes the offsets handed out by
    // Words::add valid; nothing may be put in between.
    out.text += words.extra;
    return out;
}

}  // namespace app
