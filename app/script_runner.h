#pragma once
// Runs a parsed script against the app. The app's loop drives time: headless it advances the
// virtual clock by what the runner needs(), in window mode the wall clock simply runs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/core/geom.h"
#include "script.h"

namespace rt {
class Runtime;
class DisplayObject;
class Stage;
}  // namespace rt

namespace app {

enum class PointerOp { Press, Move, Release };
enum class LifeCycle { Activate, Deactivate, Suspend };

// What the runner asks of the app.
class ScriptHost {
  public:
    virtual ~ScriptHost() = default;
    virtual rt::Runtime& runtime() = 0;
    // Stage coordinates.
    virtual void pointer(PointerOp op, rt::Point stagePoint, int id) = 0;
    virtual void key(int code, bool down) = 0;
    virtual void lifeCycle(LifeCycle what) = 0;
    virtual void resize(int width, int height) = 0;
    // False with `error` set when no dialog is open.
    virtual bool dialog(int index, bool cancel, std::string& error) = 0;
    // The number of actions of the open dialog; -1 when none is open.
    virtual int dialogActions() const = 0;
    virtual bool screenshot(const std::string& file, std::string& error) = 0;
    // True once the app is ending (it exited by itself): no further command starts.
    virtual bool stopping() const = 0;
};

// True when a record matches `kind` and every FIELD=VALUE (values compared as written: strings
// as they are, numbers and booleans as JSON prints them).
bool recordMatches(const std::string& kind, const nlohmann::json& fields, const std::string& wantKind,
                   const std::vector<std::pair<std::string, std::string>>& want);

// The centre (stage coordinates) of the topmost visible on-stage object whose names end with
// `path` (each name the parent of the next).
std::optional<rt::Point> findByPath(rt::Stage& stage, const std::vector<std::string>& path);

class ScriptRunner {
  public:
    enum class State { Running, Done, Quit, Failed };

    ScriptRunner(Script script, std::string fileName, ScriptHost& host);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs commands until one has to wait for time, frames or a record, or the app is ending.
    State poll();
    State state() const { return state_; }
    const std::string& error() const { return error_; }
    int exitCode() const { return exitCode_; }

    // What the current command waits for (headless driving).
    struct Need {
        enum class Kind { Nothing, Time, Frames, Record } kind = Kind::Nothing;
        double untilMs = 0;  // Time: the clock value to reach; Record: the deadline
    };
    Need need() const;

  private:
    bool startCommand(const Command& c);  // false when it waits
    bool waitOver();
    void fail(const Command& c, const std::string& msg);
    void skip(const Command& c, const std::string& why);
    void echoInput(const Command& c, nlohmann::json fields);
    void seekUntil(std::size_t from);
    void onRecord(const std::string& kind, const nlohmann::json& fields);

    Script script_;
    std::string file_;
    ScriptHost& host_;
    std::size_t pc_ = 0;
    bool waiting_ = false;
    State state_ = State::Running;
    std::string error_;
    int exitCode_ = 0;
    double waitUntil_ = 0, waitStart_ = 0;
    std::uint64_t frameTarget_ = 0;
    int framesWanted_ = 0;
    // The first `until` not matched yet: every record is held against it alone as it comes, so
    // that no record is kept. Each `until` takes the first match after the previous one's match,
    // and no other record could ever match. At the end of the script when none is left.
    std::size_t matchAt_ = 0;
    std::string wantKind_;
    std::vector<std::pair<std::string, std::string>> want_;
    int sink_ = -1;
};

}  // namespace app
