#pragma once
// One sound file of the sound controller: loads it through the platform audio, plays it on a
// channel at its own volume, fades the channel's volume and frees it.
//
// Elements are shared: the controller's playing list owns them and callers may keep the handle
// they were given. After destroy() an element is inert: every call is a safe no-op, and its
// sound record stays readable. Every callback into it (load, channel end, fade steps) is bound
// to its lifetime (its own set and timer), so a freed element is never called.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/vobjects/SoundVO.h"
#include "runtime/core/event.h"
#include "runtime/core/runtime.h"
#include "runtime/core/subscription.h"
#include "runtime/services/platform.h"

namespace tovina {

class SoundElement : public std::enable_shared_from_this<SoundElement> {
  public:
    using Ptr = std::shared_ptr<SoundElement>;
    using ElementCallback = std::function<void(const Ptr&)>;

    static constexpr const char* TWEEN_IN = "tweenIn";    // to the configured volume
    static constexpr const char* TWEEN_OUT = "tweenOut";  // to silence
    static constexpr double MIN_VOLUME = 0.25;            // the floor of changeVolumeBy
    static constexpr double FADE_STEP_MS = 1000.0 / 30;   // fades set the channel this often
    // The class-level values, one set per application context.
    struct ClassState {
        // Start offset in seconds used when a play asks for offset 0.
        double defaultStartTime = 0;
    };
    static ClassState& classState();

    explicit SoundElement(bool autoplay = true);
    ~SoundElement();
    SoundElement(const SoundElement&) = delete;
    SoundElement& operator=(const SoundElement&) = delete;

    // The element's own volume: set by load, lowered by changeVolumeBy, used by play.
    std::optional<double> transform;
    std::shared_ptr<rt::Sound> sound;
    std::shared_ptr<rt::SoundChannel> channel;
    bool playing = false;
    bool continues = false;  // a play request found it playing and left it running
    // Once, after a successful load (and the automatic play).
    std::function<void(const std::shared_ptr<SoundVO>&)> onLoadComplete;
    // Once, when playing ends by itself.
    ElementCallback onSoundComplete;
    bool autoplay = true;
    std::shared_ptr<SoundVO> soundVO;
    bool isTweening = false;

    // The owner's hook for a failed load; called after the element has destroyed itself.
    ElementCallback onLoadError;
    // Set by the owner while a stop's fade-out runs: the element is on its way out.
    bool leaving = false;

    // Builds the URL (the next file variant of `sound`) and starts loading it. The same URL as the
    // one already loading changes nothing.
    void load(const std::shared_ptr<SoundVO>& sound);
    // From `startMs` (0: defaultStartTime); a given callback becomes onSoundComplete.
    void play(ElementCallback onComplete = {}, double startMs = 0);
    void stop();
    // Fades the channel to 0 (TWEEN_OUT) or to the configured volume (TWEEN_IN) over the sound's
    // tweenTime; a fade already running is cancelled without its callback. Without a channel the
    // fade ends at once.
    void tween(const std::string& direction = TWEEN_OUT, ElementCallback onFinish = {});
    void changeVolumeBy(double factor);
    void destroy();

    // A loading element told to stay silent: it starts its channel at volume 0.
    void setStartSilent(bool silent) { startSilent_ = silent; }
    bool startSilent() const { return startSilent_; }

    bool loading() const { return sound && !sound->loaded() && !sound->failed(); }
    bool destroyed() const { return destroyed_; }
    const std::string& url() const { return url_; }
    const std::string& groupName() const { return groupName_; }
    const std::string& groupClass() const { return groupClass_; }
    const std::string& name() const { return name_; }

    std::string toString() const;

  private:
    void loaded(bool ok);
    void channelEnded();
    void fadeStep();
    void endFade(bool callFinish);
    void cancelFade();

    std::string url_;
    std::string groupName_, groupClass_, name_;
    bool startSilent_ = false;
    bool destroyed_ = false;
    unsigned playSerial_ = 0;

    rt::Subscriptions subs_;  // the platform's callbacks into the element
    rt::Timeout fadeTimer_;
    double fadeFrom_ = 0, fadeTo_ = 0, fadeStart_ = 0, fadeMs_ = 0;
    ElementCallback fadeFinish_;
};

}  // namespace tovina
