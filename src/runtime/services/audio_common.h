#pragma once
// Parts shared by the two audio backends: the mixer session (SDL audio + SDL_mixer, opened once
// per process while anything needs it), decoded files, sounds and the channel bookkeeping.
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>
#include <nlohmann/json.hpp>

#include "runtime/core/runtime.h"
#include "runtime/services/audio.h"

namespace rt::detail {

class MixerSession {
  public:
    // The open session, or a new one. With `dummyDriver` a new session opens the "dummy" audio
    // driver (unless SDL audio is already up). nullptr with `error` set on failure.
    static std::shared_ptr<MixerSession> acquire(bool dummyDriver, std::string& error);
    ~MixerSession();
    MixerSession(const MixerSession&) = delete;
    MixerSession& operator=(const MixerSession&) = delete;

    int frequency() const { return frequency_; }
    int bytesPerFrame() const { return bytesPerFrame_; }
    double lengthMs(const Mix_Chunk& c) const;

    // Channels that Mix_ChannelFinished reported since the last call (any thread writes them).
    std::vector<int> takeFinished();

  private:
    MixerSession() = default;
    bool open(bool dummyDriver, std::string& error);
    static void channelFinished(int ch);
    bool sdlAudio_ = false, mixOpen_ = false;
    int frequency_ = 44100, bytesPerFrame_ = 4;
};

// A whole decoded file; keeps the session open while it lives.
struct DecodedChunk {
    std::shared_ptr<MixerSession> session;
    Mix_Chunk* chunk = nullptr;
    double lengthMs = 0;
    ~DecodedChunk();
};

// Identity of a file's content for the decode caches: path, size, modification time.
std::string fileKey(const std::string& path);

class AudioBase;

class ChannelBase : public SoundChannel, public std::enable_shared_from_this<ChannelBase> {
  public:
    ChannelBase(std::weak_ptr<AudioBase> backend, std::string url, int ch, double lengthMs, double startMs,
                int loops, double volume);
    double volume() const override { return volume_; }
    void setVolume(double v) override;
    void stop() override;
    double position() const override;
    bool playing() const override { return playing_; }

    // Ended by itself; runs on the main loop. Drops it when stopped meanwhile.
    void finish();
    // The backend is going away: silently stopped, no completion.
    void shutdown();
    int ch() const { return ch_; }
    const std::string& url() const { return url_; }
    double effectiveVolume() const;
    // Backend hooks: apply the effective volume; stop output and free the channel number.
    virtual void applyVolume() = 0;
    virtual void halt() = 0;

  protected:
    std::weak_ptr<AudioBase> backend_;
    std::string url_;
    int ch_;
    double lengthMs_, startMs_;
    int loops_;
    double volume_;
    double startedAt_;
    bool playing_ = true;
    double frozenPos_ = 0;

  private:
    void release();
};

class SoundImpl : public Sound {
  public:
    SoundImpl(std::weak_ptr<AudioBase> backend, std::string url)
        : backend_(std::move(backend)), url_(std::move(url)) {}
    const std::string& url() const override { return url_; }
    double length() const override { return lengthMs_; }
    bool loaded() const override { return loaded_; }
    bool failed() const override { return failed_; }
    std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 0, double volume = 1) override;

    void finishLoad(bool ok, double lengthMs, std::shared_ptr<DecodedChunk> chunk);
    const std::shared_ptr<DecodedChunk>& chunk() const { return chunk_; }

  private:
    std::weak_ptr<AudioBase> backend_;
    std::string url_;
    double lengthMs_ = 0;
    bool loaded_ = false, failed_ = false;
    std::shared_ptr<DecodedChunk> chunk_;
};

struct DecodeResult {
    bool ok = false;
    std::string error;
    double lengthMs = 0;
    std::shared_ptr<DecodedChunk> chunk;  // only when the backend plays it
};

class AudioBase : public Audio, public std::enable_shared_from_this<AudioBase> {
  public:
    explicit AudioBase(std::string assetRoot) : assetRoot_(std::move(assetRoot)) {}
    std::shared_ptr<Sound> load(const std::string& url) override;
    double globalVolume() const override { return globalVolume_; }
    void setGlobalVolume(double v) override;

    // Starts a channel of a loaded sound; nullptr when none is free.
    std::shared_ptr<ChannelBase> play(SoundImpl& s, double startMs, int loops, double volume);
    void retire(const std::shared_ptr<ChannelBase>& c) { active_.erase(c); }
    // Channel numbers for backends that do not have their own: the lowest free one.
    int takeNumber();
    void freeNumber(int ch);

  protected:
    virtual DecodeResult decode(const std::string& file) = 0;
    virtual std::shared_ptr<ChannelBase> start(SoundImpl& s, double startMs, int loops, double volume) = 0;
    // Stops every playing channel without records (backend shutdown).
    void haltAll();

    std::string assetRoot_;
    double globalVolume_ = 1;
    std::set<std::shared_ptr<ChannelBase>> active_;  // playing channels, kept alive until they end
    std::vector<bool> numbers_;
};

double clampVolume(double v);
void soundRecord(const std::string& op, const std::string& url,
                 nlohmann::json extra = nlohmann::json::object());

}  // namespace rt::detail
