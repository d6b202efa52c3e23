/*
 * Passes records to the registered sinks, kept in one process-wide table behind a mutex. record()
 * copies the table under the lock and calls the sinks without it, so a sink may itself add, remove
 * or record without a deadlock.
 */
#include "runtime/core/trace.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace rt {

namespace {
struct Sinks {
    std::mutex mutex;
    std::map<int, std::shared_ptr<TraceSink>> sinks;
    int nextId = 0;
};

Sinks& sinks() {
    static Sinks s;
    return s;
}
}  // namespace

int Trace::addSink(TraceSink sink) {
    auto& s = sinks();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Ids start at 1 and are not reused after a removal.
    int id = ++s.nextId;
    s.sinks[id] = std::make_shared<TraceSink>(std::move(sink));
    return id;
}

void Trace::removeSink(int id) {
    auto& s = sinks();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sinks.erase(id);
}

void Trace::clearSinks() {
    auto& s = sinks();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sinks.clear();
}

void Trace::record(const std::string& kind, nlohmann::json fields) {
    auto& s = sinks();
    std::vector<std::pair<int, std::shared_ptr<TraceSink>>> snapshot;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // The shared pointers keep a sink's function alive even if it removes itself while
        // running. Sinks added meanwhile wait for the next record.
        snapshot.assign(s.sinks.begin(), s.sinks.end());
    }
    for (auto& [id, sink] : snapshot) {
        {
            // A sink removed by an earlier sink of this record is not called.
            std::lock_guard<std::mutex> lock(s.mutex);
            if (!s.sinks.count(id)) continue;
        }
        (*sink)(kind, fields);
    }
}

void trace(const std::string& msg) {
    if (std::getenv("TOVINA_TRACE_STDERR")) std::fprintf(stderr, "%s\n", msg.c_str());
    Trace::record("trace", {{"msg", msg}});
}

}  // namespace rt
