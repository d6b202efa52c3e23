#include "stop_signals.h"

#include <csignal>

namespace app {

namespace {

// volatile sig_atomic_t is a type that a handler may portably write while normal code reads it.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void onStopSignal(int sig) { g_signal = sig; }

// A write to a closed pipe fails with EPIPE instead of killing the process, so that the trace's
// write error takes its own path. A handler rather than SIG_IGN: programs the app starts (the URL
// opener) get the default back.
extern "C" void onBrokenPipe(int) {}

}  // namespace

void installStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;  // no SA_RESTART: a blocking call returns and the loop looks
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // A SIGHUP ignored on the way in (nohup) stays ignored.
    struct sigaction hup {};
    if (sigaction(SIGHUP, nullptr, &hup) != 0 || hup.sa_handler != SIG_IGN) sigaction(SIGHUP, &sa, nullptr);
    struct sigaction pipe {};
    pipe.sa_handler = onBrokenPipe;
    sigemptyset(&pipe.sa_mask);
    pipe.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &pipe, nullptr);
}

int stopSignal() { return g_signal; }

const char* stopSignalName(int sig) {
    switch (sig) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

}  // namespace app
