/*
 * Carries the parts that audio backends share, from the path check and the SDL_mixer session to
 * the life of sounds and channels. A load is posted to the main loop, decoded there by the backend
 * and handed to its sound; playing goes from the sound to the backend, whose start() supplies the
 * channel kept in active_. Sounds and channels refer to the backend weakly and check that it still
 * exists before using it. A channel ends once, through stop(), finish() or shutdown(), because
 * each of them returns early when playing_ is already false.
 */
#include "runtime/services/audio_common.h"

#include <cctype>
#include <cmath>
#include <filesystem>

#include "runtime/core/file_read.h"
#include "runtime/core/trace.h"

namespace rt {

bool isSafeAssetPath(const std::string& url) {
    if (url.empty() || url.find('\0') != std::string::npos || url.find('\\') != std::string::npos)
        return false;
    if (url.front() == '/' || url.find("://") != std::string::npos) return false;
    // "scheme:..." and "C:..." both start with letters and a colon.
    std::size_t i = 0;
    // The scan stops at the first character that a scheme name cannot hold: "data:x" stops at the
    // colon and is refused, while "sfx/a:b.wav" stops at the slash and passes.
    while (i < url.size() && (std::isalnum(static_cast<unsigned char>(url[i])) || url[i] == '+' ||
                              url[i] == '-' || url[i] == '.'))
        ++i;
    if (i > 0 && i < url.size() && url[i] == ':' && std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    std::size_t begin = 0;
    while (begin <= url.size()) {
        std::size_t end = url.find('/', begin);
        if (end == std::string::npos) end = url.size();
        // Only a whole part equal to ".." is refused: "a/../b" fails, "a..b/c.wav" passes.
        if (url.compare(begin, end - begin, "..") == 0) return false;
        begin = end + 1;
    }
    return true;
}

namespace detail {

// ---- Mixer session ---------------------------------------------------------------------------

namespace {
// Guards g_finished, which is filled from SDL_mixer's callback, possibly on the audio thread, and
// emptied by takeFinished().
std::mutex g_finishedMutex;
std::vector<int> g_finished;
// Weak, so the device closes when the last user lets go of the session.
std::weak_ptr<MixerSession> g_session;
}  // namespace

// SDL_mixer forbids calling its functions from this callback, so it only notes the number for
// later.
void MixerSession::channelFinished(int ch) {
    std::lock_guard<std::mutex> lock(g_finishedMutex);
    g_finished.push_back(ch);
}

std::vector<int> MixerSession::takeFinished() {
    std::lock_guard<std::mutex> lock(g_finishedMutex);
    std::vector<int> out;
    out.swap(g_finished);
    return out;
}

std::shared_ptr<MixerSession> MixerSession::acquire(bool dummyDriver, std::string& error) {
    // A session that is already open is shared as it is, whatever `dummyDriver` asks for.
    if (auto s = g_session.lock()) return s;
    std::shared_ptr<MixerSession> s(new MixerSession);
    // On failure the half-open session is destroyed here, and its destructor undoes just the steps
    // that succeeded.
    if (!s->open(dummyDriver, error)) return nullptr;
    g_session = s;
    return s;
}

bool MixerSession::open(bool dummyDriver, std::string& error) {
    if (dummyDriver && !SDL_WasInit(SDL_INIT_AUDIO)) {
        // The driver hint is global to SDL, so its earlier value is put back once the subsystem
        // has started.
        const char* old = SDL_GetHint(SDL_HINT_AUDIODRIVER);
        std::string saved = old ? old : "";
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        sdlAudio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (old) {
            SDL_SetHint(SDL_HINT_AUDIODRIVER, saved.c_str());
        } else {
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        }
    } else {
        sdlAudio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (!sdlAudio_) {
        error = std::string("audio init: ") + SDL_GetError();
        return false;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("Mix_OpenAudio: ") + Mix_GetError();
        return false;
    }
    // Set before the format check, so that the destructor closes the device even when that check
    // fails.
    mixOpen_ = true;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency_, &format, &channels);
    // Uses the format the device reports. For 16-bit stereo this is 16 / 8 * 2 = 4 bytes per
    // frame.
    bytesPerFrame_ = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    if (bytesPerFrame_ <= 0 || frequency_ <= 0) {
        error = "audio device reports no format";
        return false;
    }
    // Numbers left from an earlier session could be mistaken for channels of this one.
    takeFinished();
    Mix_ChannelFinished(&MixerSession::channelFinished);
    return true;
}

MixerSession::~MixerSession() {
    if (mixOpen_) {
        // The callback is removed first, so that halting the channels does not report them as
        // finished.
        Mix_ChannelFinished(nullptr);
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        takeFinished();
    }
    Mix_Quit();
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double MixerSession::lengthMs(const Mix_Chunk& c) const {
    // The integer division drops a partial frame. At 44100 Hz and 4 bytes per frame, 176400 bytes
    // are 44100 frames, or 1000 ms.
    double frames = static_cast<double>(c.alen / static_cast<Uint32>(bytesPerFrame_));
    return frames * 1000.0 / frequency_;
}

DecodedChunk::~DecodedChunk() {
    if (chunk) Mix_FreeChunk(chunk);
}

// The key changes when the file's size or modification time does, so data stored under it does not
// outlive an edit that alters either. An empty key means the file could not be examined.
std::string fileKey(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return {};
    auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return {};
    return path + '\n' + std::to_string(size) + '\n' + std::to_string(time.time_since_epoch().count());
}

// ---- Records ---------------------------------------------------------------------------------

double clampVolume(double v) {
    if (!(v > 0)) return 0;  // also NaN
    return v > 1 ? 1 : v;
}

void soundRecord(const std::string& op, const std::string& url, nlohmann::json extra) {
    extra["op"] = op;
    extra["url"] = url;
    Trace::record("sound", std::move(extra));
}

// ---- Channels --------------------------------------------------------------------------------

ChannelBase::ChannelBase(std::weak_ptr<AudioBase> backend, std::string url, int ch, double lengthMs,
                         double startMs, int loops, double volume)
    : backend_(std::move(backend)),
      url_(std::move(url)),
      ch_(ch),
      lengthMs_(lengthMs),
      startMs_(startMs),
      loops_(loops),
      volume_(volume),
      startedAt_(Runtime::current().now()),
      frozenPos_(startMs) {}

double ChannelBase::effectiveVolume() const {
    auto b = backend_.lock();
    // Once the backend is gone, the global volume counts as 1.
    return volume_ * (b ? b->globalVolume() : 1.0);
}

void ChannelBase::setVolume(double v) {
    volume_ = clampVolume(v);
    soundRecord("volume", url_, {{"volume", volume_}, {"ch", ch_}});
    if (playing_) applyVolume();
}

double ChannelBase::position() const {
    if (!playing_) return frozenPos_;
    // Each pass covers only the stretch from startMs_ to the end. With length 1000, start 200 and
    // loops 1, a pass is 800 ms: 900 ms after the start the position is 200 + 100 = 300, and from
    // 1600 ms on it stays at 1000.
    double segment = lengthMs_ - startMs_;
    if (segment <= 0) return startMs_;
    double elapsed = Runtime::current().now() - startedAt_;
    if (elapsed < 0) elapsed = 0;
    if (loops_ != LOOP_FOREVER && elapsed >= segment * (static_cast<double>(loops_) + 1)) return lengthMs_;
    return startMs_ + std::fmod(elapsed, segment);
}

void ChannelBase::release() {
    // Keeps this object alive until the function ends, even if retire() drops the last other
    // reference.
    auto self = shared_from_this();
    halt();
    if (auto b = backend_.lock()) b->retire(self);
}

void ChannelBase::stop() {
    if (!playing_) return;
    // Must come before playing_ is cleared, since position() returns frozenPos_ afterwards.
    frozenPos_ = position();
    playing_ = false;
    // A stopped channel must not report completion.
    onComplete = nullptr;
    soundRecord("stop", url_, {{"ch", ch_}});
    release();
}

// Unlike stop(), writes no record and does not retire the channel, because haltAll() has already
// emptied the active set.
void ChannelBase::shutdown() {
    if (!playing_) return;
    frozenPos_ = position();
    playing_ = false;
    onComplete = nullptr;
    halt();
}

void ChannelBase::finish() {
    if (!playing_) return;
    auto self = shared_from_this();
    frozenPos_ = lengthMs_;
    playing_ = false;
    soundRecord("complete", url_, {{"ch", ch_}});
    release();
    // The callback runs last, after the channel is released, so it can start another sound. Moving
    // it out first means it runs once and may assign a new onComplete; `self` keeps the channel
    // alive meanwhile.
    auto cb = std::move(onComplete);
    onComplete = nullptr;
    if (cb) cb();
}

// ---- Sounds ----------------------------------------------------------------------------------

void SoundImpl::finishLoad(bool ok, double lengthMs, std::shared_ptr<DecodedChunk> chunk) {
    if (ok) {
        loaded_ = true;
        lengthMs_ = lengthMs;
        chunk_ = std::move(chunk);
    } else {
        failed_ = true;
    }
    // The state is set before the callback runs, so play() already works inside it after a
    // successful load.
    auto cb = std::move(onLoaded);
    onLoaded = nullptr;
    if (cb) cb(ok);
}

std::shared_ptr<SoundChannel> SoundImpl::play(double startMs, int loops, double volume) {
    if (!loaded_) return nullptr;
    auto b = backend_.lock();
    if (!b) return nullptr;
    return b->play(*this, startMs, loops, volume);
}

// ---- Backend base ----------------------------------------------------------------------------

std::shared_ptr<Sound> AudioBase::load(const std::string& url) {
    auto sound = std::make_shared<SoundImpl>(weak_from_this(), url);
    soundRecord("load", url);
    std::weak_ptr<SoundImpl> ws = sound;
    std::weak_ptr<AudioBase> wb = weak_from_this();
    Runtime::current().post([ws, wb, url] {
        auto s = ws.lock();
        auto b = wb.lock();
        // A sound dropped before its turn is neither decoded nor recorded as failed.
        if (!s) return;
        DecodeResult r;
        if (!isSafeAssetPath(url)) {
            r.error = "refused path";
        } else if (!b) {
            r.error = "audio closed";
        } else {
            std::filesystem::path file = b->assetRoot_.empty() ? std::filesystem::path(url)
                                                               : std::filesystem::path(b->assetRoot_) / url;
            // The decoder would block on a FIFO and read any size whole: checked first.
            if (checkRegularFile(file.string(), kMaxSoundFileBytes, &r.error)) r = b->decode(file.string());
        }
        if (!r.ok) soundRecord("fail", url, {{"error", r.error}});
        s->finishLoad(r.ok, r.lengthMs, std::move(r.chunk));
    });
    return sound;
}

void AudioBase::setGlobalVolume(double v) {
    globalVolume_ = clampVolume(v);
    soundRecord("volume", "", {{"volume", globalVolume_}, {"ch", -1}});
    for (const auto& c : active_) c->applyVolume();
}

std::shared_ptr<ChannelBase> AudioBase::play(SoundImpl& s, double startMs, int loops, double volume) {
    // Also turns NaN into 0.
    if (!(startMs > 0)) startMs = 0;
    if (loops < 0) loops = 0;
    volume = clampVolume(volume);
    auto c = start(s, startMs, loops, volume);
    // A channel that could not start leaves no "play" record and no entry in active_.
    if (!c) return nullptr;
    active_.insert(c);
    soundRecord("play", s.url(), {{"loops", loops}, {"volume", volume}, {"ch", c->ch()}});
    return c;
}

// Hands out the lowest free number: with 0 and 2 taken it returns 1, and the list grows only when
// all are in use.
int AudioBase::takeNumber() {
    for (std::size_t i = 0; i < numbers_.size(); ++i) {
        if (!numbers_[i]) {
            numbers_[i] = true;
            return static_cast<int>(i);
        }
    }
    numbers_.push_back(true);
    return static_cast<int>(numbers_.size() - 1);
}

void AudioBase::freeNumber(int ch) {
    if (ch >= 0 && static_cast<std::size_t>(ch) < numbers_.size())
        numbers_[static_cast<std::size_t>(ch)] = false;
}

void AudioBase::haltAll() {
    // The set is moved out before the walk, so a change to active_ during shutdown() cannot
    // disturb the loop. A moved-from set has no guaranteed content, hence the clear().
    auto all = std::move(active_);
    active_.clear();
    for (const auto& c : all) c->shutdown();
}

}  // namespace detail
}  // namespace rt
