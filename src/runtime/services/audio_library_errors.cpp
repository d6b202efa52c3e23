#include "runtime/services/audio_library_errors.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#ifdef TOVINA_HAVE_ALSA
// error.h declares snd_lib_error_set_local outside its own extern "C".
extern "C" {
#include <alsa/error.h>
}
#endif

namespace rt::detail {

namespace {

std::mutex g_mutex;
std::vector<std::string> g_lines;
bool g_active = false;

#ifdef TOVINA_HAVE_ALSA
// ALSA's default handler prints "ALSA lib FILE:LINE:(FUNCTION) MESSAGE"; the same text is kept.
// Like the default handler, it leaves a message to the thread's local handler when one is set
// (ALSA silences its trial evaluations that way).
void keepLine(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const snd_local_error_handler_t local = snd_lib_error_set_local(nullptr);
    snd_lib_error_set_local(local);
    if (local) {
        local(file, line, function, err, fmt, args);
        va_end(args);
        return;
    }
    char message[512];
    std::vsnprintf(message, sizeof message, fmt, args);
    va_end(args);
    std::string text = std::string("ALSA lib ") + (file ? file : "?") + ":" + std::to_string(line) + ":(" +
                       (function ? function : "?") + ") " + message;
    if (err != 0) text += std::string(": ") + snd_strerror(err);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lines.push_back(std::move(text));
}
#endif

}  // namespace

AudioLibraryErrors::AudioLibraryErrors() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lines.clear();
    g_active = true;
#ifdef TOVINA_HAVE_ALSA
    snd_lib_error_set_handler(&keepLine);
#endif
}

AudioLibraryErrors::~AudioLibraryErrors() { release(); }

std::vector<std::string> AudioLibraryErrors::release() {
    std::lock_guard<std::mutex> lock(g_mutex);
#ifdef TOVINA_HAVE_ALSA
    if (g_active) snd_lib_error_set_handler(nullptr);
#endif
    g_active = false;
    std::vector<std::string> out;
    out.swap(g_lines);
    return out;
}

}  // namespace rt::detail
