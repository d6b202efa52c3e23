#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "heap_count.h"
#include "runtime/core/runtime.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "script_runner.h"

namespace {

class Host : public app::ScriptHost {
  public:
    rt::Runtime& runtime() override { return runtime_; }
    void pointer(app::PointerOp, rt::Point, int) override {}
    void key(int, bool) override {}
    void lifeCycle(app::LifeCycle) override {}
    void resize(int, int) override {}
    bool dialog(int, bool, std::string& error) override {
        error = "no dialog is open";
        return false;
    }
    int dialogActions() const override { return -1; }
    bool screenshot(const std::string&, std::string&) override { return true; }
    bool stopping() const override { return false; }

  private:
    rt::Runtime runtime_{1024, 768, true};
};

// Every frame writes a record, as a running book does.
class Chatter : public rt::FrameClient {
  public:
    explicit Chatter(rt::Runtime& r) : runtime_(r) { runtime_.addFrameClient(this); }
    ~Chatter() override { runtime_.removeFrameClient(this); }
    void onFrame(double) override { rt::Trace::record("bus", {{"type", "fps"}, {"n", ++n_}}); }

  private:
    rt::Runtime& runtime_;
    int n_ = 0;
};

// Drives the runner as the headless app does, until it ends or the clock reaches `stopAt`.
app::ScriptRunner::State drive(app::ScriptRunner& runner, rt::Runtime& rt, double stopAt = 1e300) {
    using Need = app::ScriptRunner::Need;
    while (rt.now() < stopAt) {
        auto s = runner.poll();
        if (s != app::ScriptRunner::State::Running) return s;
        auto need = runner.need();
        if (need.kind == Need::Kind::Time)
            rt.advance(std::min(need.untilMs, stopAt) - rt.now());
        else
            rt.advance(1);
    }
    return runner.state();
}

// Each `until` takes the first match after the previous one's match, records written before its
// line started included; a record before that match is not taken again.
TEST(ScriptRunner, UntilTakesTheFirstMatchAfterThePreviousOne) {
    struct Case {
        const char* what;
        const char* script;
        app::ScriptRunner::State end;
    };
    const Case cases[] = {
        {"records written before the until line count",
         "echo a\necho b\nuntil input text=b\nuntil input text=a within 5", app::ScriptRunner::State::Failed},
        {"in order", "echo a\necho b\nuntil input text=a\nuntil input text=b within 5",
         app::ScriptRunner::State::Done},
        {"the same record is not taken twice", "echo a\nuntil input text=a\nuntil input text=a within 5",
         app::ScriptRunner::State::Failed},
        {"two records for two untils", "echo a\necho a\nuntil input text=a\nuntil input text=a within 5",
         app::ScriptRunner::State::Done},
        {"a record of the kind without the field", "echo a\nuntil input nothing=1 within 5",
         app::ScriptRunner::State::Failed},
        {"the time moves on while it waits", "until bus type=fps n=40 within 2000\nuntil bus n=41 within 100",
         app::ScriptRunner::State::Done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        Chatter chatter(host.runtime());
        app::ScriptRunner runner(app::parseScript(c.script, "s.txt"), "s.txt", host);
        EXPECT_EQ(drive(runner, host.runtime()), c.end) << runner.error();
    }
}

// Six virtual hours of a busy book with no `until` (one record a frame, an input every second)
// end with the memory they had after the first minute, give or take a fifth: the runner keeps no
// record no `until` can take. The same holds with an `until` at the very end.
TEST(ScriptRunner, KeepsNoRecordThatNoUntilCanTake) {
    constexpr double kMinute = 60'000, kSixHours = 6 * 60 * kMinute;
    std::string body;
    for (int s = 0; s < 6 * 60 * 60; ++s) body += "echo " + std::to_string(s) + "\nwait 1000\n";
    for (const std::string last : {"", "until trace msg=end within 5"}) {
        SCOPED_TRACE(last.empty() ? "no until" : "an until at the end");
        const std::size_t before = heap_count::live();
        {
            Host host;
            Chatter chatter(host.runtime());
            app::ScriptRunner runner(app::parseScript(body + last, "s.txt"), "s.txt", host);
            drive(runner, host.runtime(), kMinute);
            const std::size_t minute = heap_count::live() - before;
            drive(runner, host.runtime(), kSixHours);
            EXPECT_LE(heap_count::live() - before, minute + minute / 5);
            if (!last.empty()) rt::trace("end");
            EXPECT_EQ(drive(runner, host.runtime()), app::ScriptRunner::State::Done) << runner.error();
            EXPECT_GE(host.runtime().now(), kSixHours);
        }
    }
}

}  // namespace
