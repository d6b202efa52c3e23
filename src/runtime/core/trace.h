#pragma once
// The trace: typed records of what the runtime and the app did ("trace", "sound", "store", ...).
// Sinks (the app's JSON Lines writer, the script runner's `until`, tests) observe every record.
// Records carry the kind and fields; the app adds "t" (virtual ms) and "f" (frame number).
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rt {

using TraceSink = std::function<void(const std::string& kind, const nlohmann::json& fields)>;

class Trace {
  public:
    // Sinks live until removed; ids are stable.
    static int addSink(TraceSink sink);
    static void removeSink(int id);
    static void clearSinks();
    static void record(const std::string& kind, nlohmann::json fields);
};

// Diagnostic line: a "trace" record {msg}. Also printed to stderr when TOVINA_TRACE_STDERR is set.
void trace(const std::string& msg);

}  // namespace rt
