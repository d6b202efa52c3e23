/*
 * Turns a sound record into a file URL, loads that file through the platform audio and runs one
 * channel for it. Control goes from load() to loaded(), which may call play(); a natural end
 * arrives in channelEnded(), while tween() steps the channel volume by a timer that re-arms
 * itself. The code that can report back to the owner moves the callback out of its member first
 * and holds a strong reference, so the owner may drop or reuse the element inside the callback.
 */
#include "game/control/sound/SoundElement.h"
#include "game/model/AppContext.h"

#include <algorithm>

#include "game/model/GameModel.h"
#include "game/vobjects/SoundGroup.h"

namespace tovina {

namespace {

// Groups whose files sit under the configuration's assetsURL.
bool usesAssetsURL(const std::string& group, const std::string& groupClass) {
    return group == "music" || group == "feedbacks" || group == "lector" || groupClass == "characters";
}

}  // namespace

SoundElement::ClassState& SoundElement::classState() { return AppContext::current().get<ClassState>(); }

SoundElement::SoundElement(bool autoplay_) : autoplay(autoplay_) {}

SoundElement::~SoundElement() = default;

void SoundElement::load(const std::shared_ptr<SoundVO>& vo) {
    if (destroyed_ || !vo) return;
    const SoundGroup* group = vo->group;
    const std::string groupName = group ? group->name : "";
    const std::string groupClass = group ? group->group : "";

    std::string url;
    if (usesAssetsURL(groupName, groupClass)) url += ConfigVO::classState().assetsURL;
    if (const auto& config = GameModel::getInstance().config) url += config->soundFolderURL;
    url += vo->nextFullURL();
    // Compared before any member changes, so a repeated request leaves the current sound, volume
    // and callbacks untouched.
    if (url == url_) return;

    soundVO = vo;
    groupName_ = groupName;
    groupClass_ = groupClass;
    name_ = vo->name;
    url_ = url;
    // A startVolume of -1 means unset: with volume 0.8, startVolume -1 gives 0.8 and startVolume
    // 0.3 gives 0.3.
    transform = vo->params.startVolume != -1 ? vo->params.startVolume : vo->params.volume;

    if (sound) sound->onLoaded = nullptr;
    sound.reset();
    rt::Platform* platform = rt::Platform::currentOrNull();
    if (!platform || !platform->audio) {
        // No audio service: the load fails on a later turn, as a missing file would.
        rt::Runtime::current().post(subs_.bind([this, url] {
            // Ignored if a later load() has changed the URL or obtained a sound in the meantime.
            if (url_ == url && !sound) loaded(false);
        }));
        return;
    }
    sound = platform->audio->load(url);
    sound->onLoaded = subs_.bind([this](bool ok) { loaded(ok); });
}

void SoundElement::loaded(bool ok) {
    auto keep = weak_from_this().lock();
    if (destroyed_) return;
    if (!ok) {
        auto onError = std::move(onLoadError);
        onLoadError = nullptr;
        // Destroyed before the owner hears of it, so the callback receives an element that is
        // already inert.
        destroy();
        if (onError) onError(keep);
        return;
    }
    if (autoplay) play();
    if (destroyed_) return;
    auto cb = std::move(onLoadComplete);
    onLoadComplete = nullptr;
    if (cb) cb(soundVO);
}

void SoundElement::play(ElementCallback onComplete, double startMs) {
    // Before loading has finished this does nothing, and the given callback is dropped too.
    if (destroyed_ || !sound || !sound->loaded() || !soundVO) return;
    cancelFade();
    if (channel) {
        // Detached before the stop, so that cutting the old channel is not taken for a natural
        // end.
        channel->onComplete = nullptr;
        channel->stop();
        channel.reset();
    }
    // defaultStartTime is in seconds and the offset in milliseconds: 1.5 becomes 1500.
    double offset = startMs == 0 ? classState().defaultStartTime * 1000 : startMs;
    double volume = startSilent_ ? 0 : transform.value_or(soundVO->params.volume);
    startSilent_ = false;
    // An empty callback leaves the one set earlier in place.
    if (onComplete) onSoundComplete = std::move(onComplete);
    playing = true;
    continues = false;
    ++playSerial_;
    channel = sound->play(offset, soundVO->params.loops, volume);
    if (channel) {
        channel->onComplete = subs_.bind([this] { channelEnded(); });
    } else {
        // No channel to play on: it ends on a later turn instead of hanging in its list.
        unsigned serial = playSerial_;
        rt::Runtime::current().post(subs_.bind([this, serial] {
            // The serial changes with each play(), so an end queued for an earlier play cannot
            // finish a newer one.
            if (serial == playSerial_ && playing && !channel) channelEnded();
        }));
    }
}

void SoundElement::channelEnded() {
    auto keep = weak_from_this().lock();
    if (destroyed_ || !playing) return;
    playing = false;
    auto cb = std::move(onSoundComplete);
    onSoundComplete = nullptr;
    if (cb) cb(keep);
}

// Keeps onSoundComplete without calling it, and the loaded sound stays, so play() can start again.
void SoundElement::stop() {
    if (destroyed_) return;
    cancelFade();
    if (channel) {
        channel->onComplete = nullptr;
        channel->stop();
        channel.reset();
    }
    playing = false;
}

void SoundElement::tween(const std::string& direction, ElementCallback onFinish) {
    if (destroyed_) return;
    cancelFade();
    double target = 0;
    if (direction == TWEEN_IN && soundVO) target = soundVO->params.volume;
    fadeFinish_ = std::move(onFinish);
    if (!channel) {
        endFade(true);
        return;
    }
    fadeFrom_ = channel->volume();
    fadeTo_ = target;
    fadeStart_ = rt::Runtime::current().now();
    fadeMs_ = soundVO ? soundVO->params.tweenTime * 1000 : 0;
    isTweening = true;
    // Also true for NaN; a zero duration must not reach the division in fadeStep().
    if (!(fadeMs_ > 0)) {
        channel->setVolume(fadeTo_);
        endFade(true);
        return;
    }
    fadeTimer_.start(std::min(FADE_STEP_MS, fadeMs_), [this] { fadeStep(); });
}

void SoundElement::fadeStep() {
    if (!channel) {
        endFade(true);
        return;
    }
    double elapsed = rt::Runtime::current().now() - fadeStart_;
    // A rest below the clock's resolution would never pass: the fade ends here.
    if (elapsed >= fadeMs_ - 1e-6) {
        channel->setVolume(fadeTo_);
        endFade(true);
        return;
    }
    // Linear by elapsed time, so late steps do not lengthen the fade: from 0.8 to 0 over 500 ms,
    // at 125 ms the volume is 0.6.
    channel->setVolume(fadeFrom_ + (fadeTo_ - fadeFrom_) * (elapsed / fadeMs_));
    fadeTimer_.start(std::min(FADE_STEP_MS, fadeMs_ - elapsed), [this] { fadeStep(); });
}

void SoundElement::endFade(bool callFinish) {
    auto keep = weak_from_this().lock();
    fadeTimer_.cancel();
    isTweening = false;
    // Emptied before the call, because the callback may start another fade that sets fadeFinish_
    // anew.
    auto cb = std::move(fadeFinish_);
    fadeFinish_ = nullptr;
    if (callFinish && cb) cb(keep);
}

void SoundElement::cancelFade() { endFade(false); }

void SoundElement::changeVolumeBy(double factor) {
    if (destroyed_ || !channel || !transform) return;
    double v = *transform * factor;
    // 0.5 times 0.33 is 0.165 and becomes 0.25; NaN ends at the floor as well. The result is
    // stored, so repeated calls compound and a later play() uses it.
    if (!(v >= MIN_VOLUME)) v = MIN_VOLUME;
    transform = v;
    channel->setVolume(v);
}

void SoundElement::destroy() {
    if (destroyed_) return;
    cancelFade();
    onSoundComplete = nullptr;
    if (sound) sound->onLoaded = nullptr;
    if (channel) {
        channel->onComplete = nullptr;
        // With no runtime left, as at shutdown, the channel is only released.
        if (rt::Runtime::currentOrNull()) channel->stop();
    }
    channel.reset();
    continues = false;
    playing = false;
    leaving = false;
    startSilent_ = false;
    sound.reset();
    transform.reset();
    onLoadComplete = nullptr;
    destroyed_ = true;
}

std::string SoundElement::toString() const {
    return "{ SE: group: " + groupName_ + ", name: " + name_ + " }";
}

}  // namespace tovina
