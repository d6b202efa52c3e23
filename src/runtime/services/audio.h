#pragma once
// Audio backends.
//
// The mixer backend decodes every file whole through SDL_mixer (Mix_LoadWAV: WAV, MP3, ...); the
// recording backend reads the length of MP3 and WAV files from their headers (other formats are
// decoded). Either way a missing or bad file fails its load and the real length is known, and both
// write the same "sound" trace records:
//   {op: "load", url}                      load() called
//   {op: "fail", url, error}               the load failed (missing, not a regular file, too large,
//                                          undecodable, refused path)
//   {op: "play", url, loops, volume, ch}   a channel started
//   {op: "volume", url, volume, ch}        channel volume set (url "" and ch -1: the global volume)
//   {op: "stop", url, ch}                  a channel stopped by stop()
//   {op: "complete", url, ch}              a channel ended by itself (never for LOOP_FOREVER)
// Loads finish on a later turn of the main loop (Runtime::post), never inside load(). URLs are
// relative to the asset root; absolute paths, ".." parts and "scheme:" are refused.
// A channel plays from `startMs`; each loop starts again from there. A channel that nobody holds
// plays on to its end. position() follows the runtime clock.
#include <cstddef>
#include <memory>
#include <string>

#include "runtime/services/platform.h"

namespace rt {

// Sound files that are not regular files or are larger than this fail their load undecoded.
inline constexpr std::size_t kMaxSoundFileBytes = std::size_t(16) << 20;

// SDL_mixer on the default audio device (window mode), opened once. Channel ends reported by
// Mix_ChannelFinished are picked up on the main loop by a short timer while channels play. Without
// a device: one line on stderr and one trace line, then the recording backend (silent, sounds
// completing after their length).
std::shared_ptr<Audio> makeMixerAudio(std::string assetRoot);

// Headless runs and tests: plays nothing and opens no device for MP3 and WAV files (others are
// decoded on SDL's "dummy" driver, opened once); a channel completes after
// (length - start) * (loops + 1) ms on the runtime clock.
std::shared_ptr<Audio> makeRecordingAudio(std::string assetRoot);

// Whether `url` is a plain relative path inside the asset root: not empty, not absolute, no ".."
// part, no "scheme:" or drive prefix, no backslash, no NUL byte.
bool isSafeAssetPath(const std::string& url);

}  // namespace rt
