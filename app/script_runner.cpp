/*
 * Works through a parsed script one command at a time. poll() starts the command at pc_; it either
 * finishes at once or stays current until waitOver() reports that its time, frames or record has
 * come. Trace records come in separately through a sink and move matchAt_ ahead of pc_, so an
 * `until` may already be met when its turn comes. Input commands are written to the trace, then
 * handed to the host. Quit, failure or the end of the script leaves the Running state, which stops
 * the loop and drops the sink.
 */
#include "script_runner.h"

#include <cmath>
#include <functional>

#include "runtime/core/runtime.h"
#include "runtime/core/trace.h"
#include "trace_writer.h"

namespace app {

namespace {

std::string asWritten(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    // Strings nested in the value may hold invalid UTF-8; with `replace` dump() substitutes those
    // bytes instead of throwing.
    return tidyNumbers(v).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Visible all the way up to the stage.
bool visibleOnStage(const rt::DisplayObject& o) {
    if (!o.stage()) return false;
    for (const rt::DisplayObject* p = &o; p; p = p->parent())
        if (!p->visible()) return false;
    return true;
}

// Compares from the last name upwards: {"menu", "ok"} fits an "ok" whose parent is "menu",
// whatever lies above. An empty path fits every object.
bool pathMatches(const rt::DisplayObject& o, const std::vector<std::string>& path) {
    const rt::DisplayObject* p = &o;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        // p is null here when the path has more names than the object has ancestors.
        if (!p || p->name() != *it) return false;
        p = p->parent();
    }
    return true;
}

}  // namespace

bool recordMatches(const std::string& kind, const nlohmann::json& fields, const std::string& wantKind,
                   const std::vector<std::pair<std::string, std::string>>& want) {
    if (kind != wantKind) return false;
    for (auto& [key, value] : want) {
        if (!fields.is_object()) return false;
        auto it = fields.find(key);
        // The comparison is on text, so a recorded 30.0, 30 or "30" all equal a wanted 30. Fields
        // that were not asked for are ignored.
        if (it == fields.end() || asWritten(*it) != value) return false;
    }
    return true;
}

std::optional<rt::Point> findByPath(rt::Stage& stage, const std::vector<std::string>& path) {
    // Render order: the last match in a depth-first walk is drawn on top.
    const rt::DisplayObject* found = nullptr;
    std::function<void(const rt::DisplayObject&)> walk = [&](const rt::DisplayObject& o) {
        // A hidden object hides its whole subtree, so the walk does not descend into it.
        if (!o.visible()) return;
        // Later matches overwrite earlier ones, and a parent is tested before its children, so a
        // matching child wins over a matching parent.
        if (&o != &stage && pathMatches(o, path)) found = &o;
        if (o.isContainer()) {
            auto& c = static_cast<const rt::DisplayObjectContainer&>(o);
            for (auto& ch : c.children()) walk(*ch);
        }
    };
    walk(stage);
    if (!found || !visibleOnStage(*found)) return std::nullopt;
    rt::Rect b = found->getBounds(&stage);
    return rt::Point{b.x + b.width / 2, b.y + b.height / 2};
}

ScriptRunner::ScriptRunner(Script script, std::string fileName, ScriptHost& host)
    : script_(std::move(script)), file_(std::move(fileName)), host_(host) {
    // Must come before the sink is added: onRecord() compares against the wanted kind and fields
    // that this call sets.
    seekUntil(0);
    sink_ = rt::Trace::addSink(
        [this](const std::string& kind, const nlohmann::json& fields) { onRecord(kind, fields); });
}

ScriptRunner::~ScriptRunner() {
    // poll() sets sink_ to -1 when it removes the sink itself, so it is not removed twice.
    if (sink_ >= 0) rt::Trace::removeSink(sink_);
}

void ScriptRunner::fail(const Command& c, const std::string& msg) {
    state_ = State::Failed;
    exitCode_ = 2;
    error_ = file_ + ":" + std::to_string(c.line) + ": " + std::string(script_.sourceOf(c)) + ": " + msg;
}

// Leaves state_ alone, so the script goes on with the next command.
void ScriptRunner::skip(const Command& c, const std::string& why) {
    rt::trace("script: line " + std::to_string(c.line) + " skipped: " + why);
}

void ScriptRunner::echoInput(const Command& c, nlohmann::json fields) {
    nlohmann::json f = {{"cmd", commandName(c.kind)}, {"line", c.line}};
    if (c.optional) f["try"] = true;
    // Copied last: a field named like one of the entries above would replace it.
    for (auto& [k, v] : fields.items()) f[k] = v;
    rt::Trace::record("input", std::move(f));
}

// Leaves matchAt_ at the number of commands when no `until` remains; wantKind_ and want_ are then
// stale, which is why onRecord() checks the index first.
void ScriptRunner::seekUntil(std::size_t from) {
    const auto& cmds = script_.commands;
    matchAt_ = from;
    while (matchAt_ < cmds.size() && cmds[matchAt_].kind != Command::Kind::Until) ++matchAt_;
    if (matchAt_ >= cmds.size()) return;
    wantKind_ = script_.textOf(cmds[matchAt_]);
    want_ = script_.fieldsOf(cmds[matchAt_]);
}

// One record satisfies at most one `until`: with two equal ones at 1 and 2, the first match moves
// matchAt_ from 1 to 2 and the second needs another record.
void ScriptRunner::onRecord(const std::string& kind, const nlohmann::json& fields) {
    if (matchAt_ < script_.commands.size() && recordMatches(kind, fields, wantKind_, want_))
        seekUntil(matchAt_ + 1);
}

// True means there is nothing to wait for, not that the command succeeded: skipped and failed
// commands return true too, and poll() tells a failure by state_.
bool ScriptRunner::startCommand(const Command& c) {
    auto& rtm = host_.runtime();
    using K = Command::Kind;
    switch (c.kind) {
        case K::Wait:
            waitStart_ = rtm.now();
            waitUntil_ = waitStart_ + c.ms;
            return false;
        case K::Frames:
            waitStart_ = rtm.now();
            // An absolute target: 5 frames asked for at frame 100 wait for frame 105.
            frameTarget_ = rtm.frameCount() + static_cast<std::uint64_t>(c.count);
            framesWanted_ = c.count;
            return false;
        case K::Until:
            waitStart_ = rtm.now();
            // The time limit counts from here, although the matching record may have come earlier.
            waitUntil_ = waitStart_ + c.ms;
            return false;
        case K::Tap:
        case K::Press:
        case K::Move:
        case K::Release: {
            rt::Point p{c.x, c.y};
            nlohmann::json f;
            if (c.text.size > 0) {
                // The path is looked up when the command runs, so it finds the object where it is
                // now. Without a path the script's own x and y are used.
                auto at = findByPath(rtm.stage(), script_.pathOf(c));
                const std::string joined(script_.textOf(c));
                if (!at) {
                    if (c.optional)
                        skip(c, "no visible object at @" + joined);
                    else
                        fail(c, "no visible object at @" + joined);
                    return true;
                }
                p = *at;
                f["at"] = joined;
            }
            f["x"] = p.x;
            f["y"] = p.y;
            f["id"] = c.id;
            // Recorded before the host acts, so that anything traced during the host call comes
            // after the input.
            echoInput(c, f);
            if (c.kind == K::Tap) {
                host_.pointer(PointerOp::Press, p, c.id);
                host_.pointer(PointerOp::Release, p, c.id);
            } else {
                host_.pointer(c.kind == K::Press  ? PointerOp::Press
                              : c.kind == K::Move ? PointerOp::Move
                                                  : PointerOp::Release,
                              p, c.id);
            }
            return true;
        }
        case K::Key:
            echoInput(c, {{"key", script_.textOf(c)}, {"code", c.keyCode}, {"down", c.down}, {"up", c.up}});
            // The two flags are independent: both set make a full keystroke within one step, down
            // alone leaves the key held.
            if (c.down) host_.key(c.keyCode, true);
            if (c.up) host_.key(c.keyCode, false);
            return true;
        case K::Deactivate:
        case K::Activate:
        case K::Suspend:
            echoInput(c, nlohmann::json::object());
            host_.lifeCycle(c.kind == K::Activate     ? LifeCycle::Activate
                            : c.kind == K::Deactivate ? LifeCycle::Deactivate
                                                      : LifeCycle::Suspend);
            return true;
        case K::Resize:
            echoInput(c, {{"width", c.width}, {"height", c.height}});
            host_.resize(c.width, c.height);
            return true;
        case K::Dialog: {
            // An optional command is checked first, so that a missing dialog or action is a skip.
            // Indexes count from 0: with 2 actions, index 2 is skipped. An error from the dialog()
            // call below still fails the script.
            if (c.optional) {
                int actions = host_.dialogActions();
                if (actions < 0 || (!c.cancel && c.index >= actions)) {
                    skip(c, actions < 0 ? "no dialog is open"
                                        : "the open dialog has no action " + std::to_string(c.index));
                    return true;
                }
            }
            nlohmann::json f;
            if (c.cancel)
                f["cancel"] = true;
            else
                f["index"] = c.index;
            echoInput(c, f);
            std::string err;
            if (!host_.dialog(c.index, c.cancel, err)) fail(c, err);
            return true;
        }
        case K::Screenshot: {
            const std::string file(script_.textOf(c));
            echoInput(c, {{"file", file}});
            std::string err;
            if (!host_.screenshot(file, err)) fail(c, err);
            return true;
        }
        case K::Echo:
            echoInput(c, {{"text", script_.textOf(c)}});
            return true;
        case K::Quit:
            echoInput(c, nlohmann::json::object());
            // Ends the loop in poll(); later commands do not run and exitCode_ stays 0.
            state_ = State::Quit;
            return true;
    }
    return true;
}

// Also asked right after a command starts, so a wait of 0 ms or an `until` already met passes
// within the same poll().
bool ScriptRunner::waitOver() {
    const Command& c = script_.commands[pc_];
    auto& rtm = host_.runtime();
    switch (c.kind) {
        case Command::Kind::Wait:
            // The small tolerance keeps a rounding error in the clock from holding the wait for
            // another step.
            return rtm.now() >= waitUntil_ - 1e-9;
        case Command::Kind::Frames: {
            if (rtm.frameCount() >= frameTarget_) return true;
            // At frame rate 0 no frames run; the time of the frames asked for passes instead.
            double rate = rtm.stage().frameRate();
            // Counted at 30 frames a second from the start of the command: 3 frames take 100 ms.
            return rate <= 0 && rtm.now() >= waitStart_ + framesWanted_ * 1000.0 / 30.0 - 1e-6;
        }
        case Command::Kind::Until:
            // While this `until` is unmatched matchAt_ equals pc_. Tested before the deadline, so
            // a match still counts if the time has run out as well.
            if (matchAt_ > pc_) return true;  // its match has come
            if (rtm.now() >= waitUntil_ - 1e-9) {
                fail(c, "no matching record within " + asWritten(nlohmann::json(c.ms)) + " ms");
                // Ends the wait; poll() then sees the Failed state and stops.
                return true;
            }
            return false;
        default:
            return true;
    }
}

ScriptRunner::State ScriptRunner::poll() {
    while (state_ == State::Running) {
        if (pc_ >= script_.commands.size()) {
            state_ = State::Done;
            break;
        }
        if (!waiting_) {
            // Only holds back new commands: a wait already begun is still checked. The state stays
            // Running.
            if (host_.stopping()) break;
            waiting_ = !startCommand(script_.commands[pc_]);
            // Leaves before pc_ moves, so it still points at the command that quit or failed.
            if (state_ != State::Running) break;
        }
        if (waiting_) {
            // waiting_ stays true, so the next poll() resumes this wait without starting the
            // command again.
            if (!waitOver()) break;
            waiting_ = false;
            if (state_ != State::Running) break;
        }
        ++pc_;
    }
    if (state_ != State::Running && sink_ >= 0) {
        // Nothing waits for records any more.
        rt::Trace::removeSink(sink_);
        sink_ = -1;
    }
    return state_;
}

// Describes the wait that the last poll() stopped at. For Frames untilMs stays 0, and outside a
// wait the kind is Nothing.
ScriptRunner::Need ScriptRunner::need() const {
    Need n;
    if (state_ != State::Running || !waiting_ || pc_ >= script_.commands.size()) return n;
    switch (script_.commands[pc_].kind) {
        case Command::Kind::Wait:
            n.kind = Need::Kind::Time;
            n.untilMs = waitUntil_;
            break;
        case Command::Kind::Frames:
            n.kind = Need::Kind::Frames;
            break;
        case Command::Kind::Until:
            n.kind = Need::Kind::Record;
            n.untilMs = waitUntil_;
            break;
        default:
            break;
    }
    return n;
}

}  // namespace app
