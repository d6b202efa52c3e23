#pragma once
// SIGINT, SIGTERM and SIGHUP end a run: the handler only notes the signal, the app's loop sees it
// within a frame or a script step, writes a last trace line, closes the trace and exits with 128 +
// the signal's number (130, 143, 129). A second signal of the same kind kills at once. SIGPIPE
// does not end the run: the write fails instead.
namespace app {

void installStopSignals();
// The signal that asked the run to stop; 0 when none has come.
int stopSignal();
const char* stopSignalName(int sig);

}  // namespace app
