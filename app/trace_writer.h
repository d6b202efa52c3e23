#pragma once
// Writes every trace record as one JSON object a line: "t" (ms on the runtime clock), "f" (frame
// number), "k" (kind), then the record's fields.
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace app {

// The value with every whole floating-point number turned into an integer (30.0 -> 30), so that
// the trace prints numbers the way a script writes them.
nlohmann::json tidyNumbers(const nlohmann::json& v);

class TraceWriter {
  public:
    TraceWriter() = default;
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // "-" is stdout. False (with `error` set) when the file cannot be opened.
    bool open(const std::string& target, std::string& error);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    // True once a record (or the final flush) could not be written; nothing more is written then.
    bool failed() const { return !error_.empty(); }
    // "cannot write the trace to TARGET: REASON" once failed.
    const std::string& error() const { return error_; }

    void write(const std::string& kind, const nlohmann::json& fields);

    // The line written for a record (without the newline).
    static std::string format(double t, std::uint64_t frame, const std::string& kind,
                              const nlohmann::json& fields);

  private:
    void fail();
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    std::string target_, error_;
    int sink_ = -1;
};

}  // namespace app
