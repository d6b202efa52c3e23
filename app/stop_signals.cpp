/*
 * Turns SIGINT and SIGTERM into a number the program polls through stopSignal(); the handler
 * itself does a single store.
 */
#include "stop_signals.h"

#include <csignal>

namespace app {

namespace {

// volatile sig_atomic_t is a type that a handler may portably write while normal code reads it.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void onStopSignal(int sig) { g_signal = sig; }

}  // namespace

void installStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;  // no SA_RESTART: a blocking call returns and the loop looks
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

int stopSignal() { return g_signal; }

const char* stopSignalName(int sig) {
    switch (sig) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "a signal";
    }
}

}  // namespace app
