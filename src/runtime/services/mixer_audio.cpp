// The real backend: SDL_mixer channels.
//
// A Mix channel is ours from Mix_PlayChannel until its Mix_ChannelFinished report has been picked
// up on the main loop; it is never reused before, so a report always belongs to the right channel.
#include <cstdio>
#include <map>

#include "runtime/core/trace.h"
#include "runtime/services/audio_common.h"
#include "runtime/services/audio_library_errors.h"

namespace rt {

namespace {

using namespace detail;

constexpr int FIRST_CHANNELS = 16;
constexpr int MAX_CHANNELS = 256;
// A channel's end is noticed up to about this many milliseconds after the mixer reports it.
constexpr double POLL_MS = 10;

class MixerAudio;

// attached_ tells whether ch_ still refers to a mixer channel this object may touch. Once it is
// false, volume changes and halts do nothing, because the number may already belong to another
// sound.
class MixerChannel : public ChannelBase {
  public:
    MixerChannel(std::weak_ptr<AudioBase> backend, std::string url, int ch, double lengthMs, double startMs,
                 int loops, double volume)
        : ChannelBase(std::move(backend), std::move(url), ch, lengthMs, startMs, loops, volume),
          attached_(ch >= 0) {}
    void applyVolume() override {
        if (attached_) Mix_Volume(ch_, toMix(effectiveVolume()));
    }
    // Halting does not free the slot: it stays busy until drain() picks up the mixer's report for
    // this channel.
    void halt() override {
        if (attached_) Mix_HaltChannel(ch_);
        attached_ = false;
    }
    void detach() { attached_ = false; }
    // Rounds to the nearest mixer step: with MIX_MAX_VOLUME at 128, 0.3 gives 38.4 + 0.5, cut to
    // 38.
    static int toMix(double v) { return static_cast<int>(v * MIX_MAX_VOLUME + 0.5); }

  private:
    bool attached_;
};

// Keeps what a mixer channel needs while it plays. data must outlive part, which has no samples of
// its own.
struct Slot {
    bool busy = false;
    std::shared_ptr<MixerChannel> owner;
    std::shared_ptr<DecodedChunk> data;
    Mix_Chunk* part = nullptr;  // the tail from the start offset, pointing into data's samples
};

class MixerAudio : public AudioBase {
  public:
    explicit MixerAudio(std::string assetRoot) : AudioBase(std::move(assetRoot)) {
        session_ = MixerSession::acquire(false, sessionError_);
        if (session_) {
            Mix_AllocateChannels(FIRST_CHANNELS);
            slots_.resize(FIRST_CHANNELS);
        }
    }
    // Output is halted before the slots are freed, since the mixer reads their samples until then.
    // The reports those halts cause are taken and dropped, so nobody later mistakes them for their
    // own channels.
    ~MixerAudio() override {
        haltAll();
        for (auto& s : slots_) {
            if (s.busy) Mix_HaltChannel(static_cast<int>(&s - slots_.data()));
        }
        if (session_) session_->takeFinished();
        for (auto& s : slots_) freeSlot(s);
    }

  protected:
    DecodeResult decode(const std::string& file) override {
        DecodeResult r;
        if (!session_) {
            r.error = sessionError_;
            return r;
        }
        // The key covers size and modification time, so a file changed on disk is decoded again.
        // An empty key bypasses the cache. Entries are weak: sounds share one decoded copy while
        // something holds it, and an expired entry is erased here.
        std::string key = fileKey(file);
        if (!key.empty()) {
            auto it = cache_.find(key);
            if (it != cache_.end()) {
                if (auto d = it->second.lock()) {
                    r.ok = true;
                    r.lengthMs = d->lengthMs;
                    r.chunk = d;
                    return r;
                }
                cache_.erase(it);
            }
        }
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (!chunk) {
            r.error = Mix_GetError();
            return r;
        }
        auto d = std::make_shared<DecodedChunk>();
        d->session = session_;
        d->chunk = chunk;
        d->lengthMs = session_->lengthMs(*chunk);
        if (!key.empty()) cache_[key] = d;
        r.ok = true;
        r.lengthMs = d->lengthMs;
        r.chunk = std::move(d);
        return r;
    }

    std::shared_ptr<ChannelBase> start(SoundImpl& s, double startMs, int loops, double volume) override {
        const auto& data = s.chunk();
        if (!session_ || !data) return nullptr;
        // Frees the slots of channels that have already ended, so freeChannel() can hand them out
        // again.
        drain();
        const Uint32 frame = static_cast<Uint32>(session_->bytesPerFrame());
        // Cuts the length to whole frames: 10 bytes at 4 per frame become 8.
        const Uint32 total = data->chunk->alen / frame * frame;
        double offsetFrames = startMs * session_->frequency() / 1000.0;
        // The comparison is made in double, so a huge start time becomes total instead of
        // overflowing Uint32. Truncating to a frame count before multiplying keeps the offset on a
        // frame boundary: 500 ms at 44100 Hz and 4 bytes per frame is 22050 frames, or byte 88200.
        Uint32 offset = offsetFrames * frame >= total ? total : static_cast<Uint32>(offsetFrames) * frame;
        if (offset >= total) {
            // Nothing left to play: ends on a later turn (unless it loops forever over nothing).
            auto c = std::make_shared<MixerChannel>(weak_from_this(), s.url(), -1, s.length(), startMs, loops,
                                                    volume);
            if (loops != LOOP_FOREVER) {
                std::weak_ptr<ChannelBase> w = c;
                Runtime::current().post([w] {
                    if (auto ch = w.lock()) ch->finish();
                });
            }
            return c;
        }
        int ch = freeChannel();
        if (ch < 0) return nullptr;
        Mix_Chunk* part = nullptr;
        Mix_Chunk* toPlay = data->chunk;
        if (offset > 0) {
            // Wraps the tail of the samples without copying them. Since the mixer loops this
            // chunk, each repeat starts at the offset rather than at the beginning of the file.
            part = Mix_QuickLoad_RAW(data->chunk->abuf + offset, total - offset);
            if (!part) return nullptr;
            toPlay = part;
        }
        auto c =
            std::make_shared<MixerChannel>(weak_from_this(), s.url(), ch, s.length(), startMs, loops, volume);
        Slot& slot = slots_[static_cast<std::size_t>(ch)];
        slot.busy = true;
        slot.owner = c;
        slot.data = data;
        slot.part = part;
        // Set before playing, because a mixer channel keeps the volume of its previous sound.
        Mix_Volume(ch, MixerChannel::toMix(c->effectiveVolume()));
        // The mixer counts repeats after the first pass, so loops = 2 plays the sound three times,
        // and -1 repeats without end.
        if (Mix_PlayChannel(ch, toPlay, loops == LOOP_FOREVER ? -1 : loops) < 0) {
            freeSlot(slot);
            c->detach();
            return nullptr;
        }
        schedulePoll();
        return c;
    }

  private:
    // Returns the lowest free slot. When all are busy the table doubles, 16 to 32 and so on up to
    // 256, and the first new index is returned; with 256 busy the result is -1. Growing may move
    // the slots, so take references to them only after this call.
    int freeChannel() {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (!slots_[i].busy) return static_cast<int>(i);
        }
        if (slots_.size() >= MAX_CHANNELS) return -1;
        std::size_t first = slots_.size();
        slots_.resize(std::min<std::size_t>(slots_.size() * 2, MAX_CHANNELS));
        Mix_AllocateChannels(static_cast<int>(slots_.size()));
        return static_cast<int>(first);
    }

    static void freeSlot(Slot& s) {
        // The part goes first, while data still holds the samples it points into.
        if (s.part) Mix_FreeChunk(s.part);
        s = Slot{};
    }

    // Picks up the channels SDL_mixer has finished; their completions follow on a later turn.
    void drain() {
        if (!session_) return;
        for (int ch : session_->takeFinished()) {
            if (ch < 0 || static_cast<std::size_t>(ch) >= slots_.size()) continue;
            Slot& slot = slots_[static_cast<std::size_t>(ch)];
            if (!slot.busy) continue;
            // Copied out because freeSlot() clears the slot's owner.
            auto owner = slot.owner;
            freeSlot(slot);
            if (!owner) continue;
            // The number can be reused before the posted finish() runs, so the old owner has to
            // let go of it now.
            owner->detach();
            // A channel ended by stop() is no longer playing; its slot is freed here but no
            // completion is posted.
            if (owner->playing()) {
                std::weak_ptr<ChannelBase> w = owner;
                Runtime::current().post([w] {
                    if (auto c = w.lock()) c->finish();
                });
            }
        }
    }

    bool anyBusy() const {
        for (const auto& s : slots_) {
            if (s.busy) return true;
        }
        return false;
    }

    // One timer serves all channels. It re-arms itself while a slot is busy and then lapses, so
    // start() has to call this after each successful play.
    void schedulePoll() {
        if (poll_.pending()) return;
        poll_.start(POLL_MS, [this] {
            drain();
            if (anyBusy()) schedulePoll();
        });
    }

    std::shared_ptr<MixerSession> session_;
    std::string sessionError_;
    std::vector<Slot> slots_;
    std::map<std::string, std::weak_ptr<DecodedChunk>> cache_;
    Timeout poll_;  // picks up finished channels while any plays
};

}  // namespace

std::shared_ptr<Audio> makeMixerAudio(std::string assetRoot) {
    // The device is opened once; without one the app goes on silent, sounds completing on time.
    // The sound library's own complaints on the way go to the trace, not to standard error.
    std::string error;
    AudioLibraryErrors libraryErrors;
    auto session = MixerSession::acquire(false, error);  // held while the backend takes it
    // Runs on success as well as failure, because release() also gives the library back its normal
    // error output.
    for (const std::string& line : libraryErrors.release()) trace("audio: " + line);
    if (!session) {
        std::fprintf(stderr, "tovina: no sound device (%s): sounds are silent\n", error.c_str());
        trace("audio: no sound device (" + error + "): sounds are silent");
        return makeRecordingAudio(std::move(assetRoot));
    }
    return std::make_shared<MixerAudio>(std::move(assetRoot));
}

}  // namespace rt
