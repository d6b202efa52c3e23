// The recording backend: real decoding, virtual playback on the runtime clock.
#include <map>

#include "runtime/services/audio_common.h"
#include "runtime/services/sound_length.h"

namespace rt {

namespace {

using namespace detail;

class RecordingChannel : public ChannelBase {
  public:
    using ChannelBase::ChannelBase;

    void schedule() {
        if (loops_ == LOOP_FOREVER) return;
        double segment = lengthMs_ - startMs_;
        if (segment < 0) segment = 0;
        // finish() keeps the channel alive through its completion.
        timer_.start(segment * (static_cast<double>(loops_) + 1), [this] { finish(); });
    }
    void applyVolume() override {}
    void halt() override {
        timer_.cancel();
        if (auto b = backend_.lock()) b->freeNumber(ch_);
    }

  private:
    Timeout timer_;  // the end of playback; goes with the channel
};

class RecordingAudio : public AudioBase {
  public:
    using AudioBase::AudioBase;
    ~RecordingAudio() override { haltAll(); }

  protected:
    // Tries the cached length, then the file headers, then a full decode. Lengths are cached by
    // file key and failures are not, so a failed file is examined again on the next load.
    DecodeResult decode(const std::string& file) override {
        DecodeResult r;
        std::string key = fileKey(file);
        if (!key.empty()) {
            auto it = lengths_.find(key);
            if (it != lengths_.end()) {
                r.ok = true;
                r.lengthMs = it->second;
                return r;
            }
        }
        // The headers tell the length of MP3 and WAV files: no device, no decoding.
        double ms = 0;
        switch (soundFileLength(file, ms, r.error)) {
            case SoundLength::Known:
                r.ok = true;
                r.lengthMs = ms;
                if (!key.empty()) lengths_[key] = ms;
                return r;
            case SoundLength::Broken:
                return r;
            case SoundLength::Unknown:
                break;
        }
        // Other formats are decoded, on SDL's "dummy" driver opened once.
        if (!session_ && sessionError_.empty()) {
            session_ = MixerSession::acquire(true, sessionError_);
            // A non-empty error marks the attempt as made, so a failure without a message needs
            // this text to prevent another try.
            if (!session_ && sessionError_.empty()) sessionError_ = "no audio decoder";
        }
        if (!session_) {
            r.error = sessionError_;
            return r;
        }
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (!chunk) {
            r.error = Mix_GetError();
            return r;
        }
        r.ok = true;
        r.lengthMs = session_->lengthMs(*chunk);
        // Playback is virtual, so the samples can go as soon as the length is measured.
        Mix_FreeChunk(chunk);
        if (!key.empty()) lengths_[key] = r.lengthMs;
        return r;
    }

    std::shared_ptr<ChannelBase> start(SoundImpl& s, double startMs, int loops, double volume) override {
        auto c = std::make_shared<RecordingChannel>(weak_from_this(), s.url(), takeNumber(), s.length(),
                                                    startMs, loops, volume);
        c->schedule();
        return c;
    }

  private:
    std::shared_ptr<MixerSession> session_;
    std::string sessionError_;  // opening failed once: not tried again
    std::map<std::string, double> lengths_;
};

}  // namespace

std::shared_ptr<Audio> makeRecordingAudio(std::string assetRoot) {
    return std::make_shared<RecordingAudio>(std::move(assetRoot));
}

}  // namespace rt
