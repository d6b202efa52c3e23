/*
 * Chooses and plays labelled segments of a timeline according to language, frame rate and sound
 * variant. The constructor caches the labels and waits for the stage; joining it subscribes to the
 * bus and starts or rests the clip, and leaving it reverses the subscriptions so that the clip can
 * join again. The default segment and the current one are kept apart: playFrame moves the current
 * one, while repeat and stopPlaying return to whichever is current. Once destroy has run, the
 * handlers and playback methods return at once.
 */
#include "game/view/MultiFPSMovieClip.h"

#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/events/GameSoundEvent.h"
#include "game/model/LanguageModel.h"
#include "game/params/FPSParams.h"
#include "runtime/core/stage.h"

namespace tovina {

MultiFPSMovieClip::MultiFPSMovieClip() {
    // Holds the playhead still until the clip joins the stage, where autoplay decides whether it
    // runs.
    rt::MovieClip::stop();
    startFrame = rt::FrameLabel{"", 1};
    labels = currentLabels();
    labelsCount = static_cast<int>(labels.size());
    labelsNames.reserve(labels.size());
    for (const rt::FrameLabel& l : labels) labelsNames.push_back(l.name);
    // A virtual call made during construction reaches this class's version, so an override in a
    // derived class does not run here.
    setDefaultFrame();
    waitToJoin(true);
}

MultiFPSMovieClip::~MultiFPSMovieClip() = default;

void MultiFPSMovieClip::waitToJoin(bool on) {
    if (!on)
        onJoin_.reset();
    else if (!onJoin_)
        onJoin_ = listen(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) { onAddedToStage(e); });
}

void MultiFPSMovieClip::waitToLeave(bool on) {
    if (!on)
        onLeave_.reset();
    else if (!onLeave_)
        onLeave_ = listen(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) { onRemovedFromStage(e); });
}

void MultiFPSMovieClip::subscribe(bool on) {
    if (!on) {
        bus_.clear();
        return;
    }
    // A second call while subscribed must not add the handlers twice, or each bus event would
    // recompute the segment twice.
    if (!bus_.empty()) return;
    GameDispatcher& d = GameDispatcher::getInstance();
    bus_.add(d.listen(GameEvent::FPS_CHANGED, [this](rt::Event& e) { setDefaultFrame(&e); }));
    bus_.add(d.listen(GameEvent::LANGUAGE_CHANGED, [this](rt::Event& e) { setDefaultFrame(&e); }));
}

std::string MultiFPSMovieClip::getFramePrefix() const {
    const auto& lang = LanguageModel::getInstance().language;
    if (!lang || lang->locale == LanguageModel::PL) return "";
    return lang->locale + "_";
}

// The two vectors share their indexes. The returned pointer leads into labels, so callers copy the
// label instead of keeping the pointer.
const rt::FrameLabel* MultiFPSMovieClip::findLabel(const std::string& name) const {
    for (std::size_t i = 0; i < labelsNames.size(); ++i)
        if (labelsNames[i] == name) return &labels[i];
    return nullptr;
}

void MultiFPSMovieClip::setDefaultFrame(rt::Event*) {
    if (destroyed_) return;
    // A maximum of -1 means the rate is not known yet, so no label can be built; the flag makes
    // onAddedToStage try again.
    if (FPSParams::classState().max == -1) {
        takeFpsFromStage = true;
        return;
    }
    // Frame 1 is the fallback. With locale "en" and a rate of 60 the label sought is "en_fps60";
    // if the timeline lacks it, the default stays at frame 1.
    defaultFrame = startFrame;
    if (const rt::FrameLabel* l =
            findLabel(getFramePrefix() + "fps" + std::to_string(FPSParams::classState().max)))
        defaultFrame = *l;
    // Only the record changes, not the playhead: a segment already running goes on until repeat,
    // stopPlaying or another jump reads the new value.
    frame = defaultFrame;
}

void MultiFPSMovieClip::onAddedToStage(rt::Event&) {
    if (destroyed_) return;
    waitToJoin(false);
    waitToLeave(true);
    subscribe(true);
    if (takeFpsFromStage) {
        // Only while the configured rate is unknown: a clip joining a display that runs at the
        // deactivation rate must not override a configured rate.
        if (FPSParams::classState().max == -1) {
            double rate = stage() ? stage()->frameRate() : 30;
            // Any stage rate other than 60 counts as 30, so 24 gives 30. The result is stored in
            // shared state, so clips that join later find the rate known.
            FPSParams::classState().max = rate == 60 ? 60 : 30;
        }
        // Must follow the assignment above, since it builds the label from that rate.
        setDefaultFrame();
    }
    if (autoplay) {
        gotoAndPlay(defaultFrameNumber());
        playing = true;
    } else {
        gotoAndStop(defaultFrameNumber());
        playing = false;
    }
}

void MultiFPSMovieClip::onRemovedFromStage(rt::Event&) {
    if (destroyed_) return;
    waitToLeave(false);
    subscribe(false);
    waitToJoin(true);
}

bool MultiFPSMovieClip::playFrame() {
    // A frameID of -1 leaves the clip as it is, and a segment in progress is not restarted.
    if (destroyed_ || playing || frameID == -1) return false;
    playing = true;
    frame = defaultFrame;
    if (labelsCount > 0) {
        const std::string prefix = getFramePrefix();
        // With rate 30 and frameID 2 the tail is "fps30_2". English tries "en_fps30_2" and then
        // "fps30_2"; Polish tries them the other way round. If neither exists, the default segment
        // set above plays.
        std::string tail = "fps" + std::to_string(FPSParams::classState().max);
        if (frameID != 0) tail += "_" + std::to_string(frameID);
        // Polish variant 0 is the default segment itself.
        if (!(prefix.empty() && frameID == 0)) {
            if (const rt::FrameLabel* l = findLabel(prefix + tail)) {
                frame = *l;
            } else if (const rt::FrameLabel* o = findLabel(prefix.empty() ? "en_" + tail : tail)) {
                frame = *o;
            }
        }
    }
    gotoAndPlay(currentFrameNumber());
    return true;
}

void MultiFPSMovieClip::repeat() {
    if (destroyed_) return;
    if (autoplay) {
        gotoAndPlay(currentFrameNumber());
        return;
    }
    if (rewindOnRepeat) {
        // By default the clip rests at the start of the segment just played, not at the default
        // segment; backAlwaysToDefault selects the latter.
        gotoAndStop(backAlwaysToDefault ? defaultFrameNumber() : currentFrameNumber());
    } else {
        stop();
    }
    playing = false;
}

void MultiFPSMovieClip::stopPlaying() {
    if (destroyed_) return;
    gotoAndStop(currentFrameNumber());
    playing = false;
}

void MultiFPSMovieClip::s(const std::string& name, const std::string& group) {
    if (destroyed_ || name.empty()) return;
    GameSoundEvent e(GameSoundEvent::PLAY_SOUND, name, group, false);
    GameDispatcher::getInstance().dispatchEvent(e);
}

void MultiFPSMovieClip::destroy() {
    if (destroyed_) return;
    waitToLeave(false);
    waitToJoin(false);
    subscribe(false);
    // With the labels and segments gone, both frame number helpers fall back to frame 1.
    labels.clear();
    labelsNames.clear();
    labelsCount = 0;
    startFrame.reset();
    defaultFrame.reset();
    frame.reset();
    destroyed_ = true;
    // Frame scripts of a destroyed clip do nothing (a running script holds its own copy).
    for (int f = 1; f <= totalFrames(); ++f) addFrameScript(f, nullptr);
}

}  // namespace tovina
