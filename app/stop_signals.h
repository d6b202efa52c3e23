#pragma once
// SIGINT and SIGTERM end a run: the handler only notes the signal, the app's loop sees it within
// a frame or a script step, writes a last trace line, closes the trace and exits with 128 + the
// signal's number (130, 143). A second signal of the same kind kills at once.
namespace app {

void installStopSignals();
// The signal that asked the run to stop; 0 when none has come.
int stopSignal();
const char* stopSignalName(int sig);

}  // namespace app
