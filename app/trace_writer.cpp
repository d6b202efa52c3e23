/*
 * Writes trace records as JSON lines to a file or stdout. open() registers a sink that passes
 * records to write(), which stamps them with the runtime's clock and frame number, formats and
 * flushes them. The first write error stays in error_ and silences later writes until the next
 * open(). close(), also run by open() and the destructor, removes the sink before it gives up the
 * file.
 */
#include "trace_writer.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "runtime/core/runtime.h"
#include "runtime/core/trace.h"

namespace app {

namespace {

std::string dumpValue(const nlohmann::json& v) {
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string formatTime(double t) {
    // Whole milliseconds print as integers, others with at most three decimals.
    double r = std::round(t * 1000) / 1000;
    // JSON has no NaN or infinity and the library would print null, so t stays a number.
    if (!std::isfinite(r)) r = 0;
    return dumpValue(tidyNumbers(nlohmann::json(r)));
}

}  // namespace

nlohmann::json tidyNumbers(const nlohmann::json& v) {
    if (v.is_number_float()) {
        double d = v.get<double>();
        // Below 9e15 a double holds every whole number exactly and the cast fits in 64 bits;
        // larger values stay floating point.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            return static_cast<std::int64_t>(d);
        return v;
    }
    if (v.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = tidyNumbers(it.value());
        return out;
    }
    if (v.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (auto& e : v) out.push_back(tidyNumbers(e));
        return out;
    }
    return v;
}

TraceWriter::~TraceWriter() { close(); }

bool TraceWriter::open(const std::string& target, std::string& error) {
    close();
    target_ = target;
    error_.clear();
    if (target == "-") {
        file_ = stdout;
        ownsFile_ = false;
    } else {
        file_ = std::fopen(target.c_str(), "w");
        if (!file_) {
            error = "cannot write the trace to " + target + ": " + std::strerror(errno);
            // error_ stays empty here, so failed() is false; the caller learns the reason from
            // error.
            return false;
        }
        ownsFile_ = true;
    }
    sink_ = rt::Trace::addSink(
        [this](const std::string& kind, const nlohmann::json& fields) { write(kind, fields); });
    return true;
}

void TraceWriter::close() {
    if (sink_ >= 0) rt::Trace::removeSink(sink_);
    sink_ = -1;
    if (file_) {
        // stdout is flushed but left open, since only a file opened here is owned. An earlier
        // error is kept over one found now.
        bool ok = std::fflush(file_) == 0;
        if (ownsFile_ && std::fclose(file_) != 0) ok = false;
        if (!ok && error_.empty()) fail();
    }
    file_ = nullptr;
}

void TraceWriter::fail() {
    error_ = "cannot write the trace to " + (target_ == "-" ? std::string("standard output") : target_) +
             ": " + std::strerror(errno ? errno : EIO);
}

std::string TraceWriter::format(double t, std::uint64_t frame, const std::string& kind,
                                const nlohmann::json& fields) {
    std::string s =
        "{\"t\":" + formatTime(t) + ",\"f\":" + std::to_string(frame) + ",\"k\":" + dumpValue(kind);
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // These names are taken by the writer's own stamps; a field using one is dropped to
            // avoid a duplicate key.
            if (it.key() == "t" || it.key() == "f" || it.key() == "k") continue;
            s += "," + dumpValue(it.key()) + ":" + dumpValue(tidyNumbers(it.value()));
        }
    }
    s += "}";
    return s;
}

void TraceWriter::write(const std::string& kind, const nlohmann::json& fields) {
    if (!file_ || failed()) return;
    // Records made while no runtime exists get time 0 and frame 0.
    auto* rtm = rt::Runtime::currentOrNull();
    std::string line = format(rtm ? rtm->now() : 0, rtm ? rtm->frameCount() : 0, kind, fields) + "\n";
    // Clears a stale code from some earlier call; if the failing write sets none, fail() reports
    // EIO.
    errno = 0;
    // Flushing per record hands every line to the system at once, so a crash loses no finished
    // lines.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) fail();
}

}  // namespace app
