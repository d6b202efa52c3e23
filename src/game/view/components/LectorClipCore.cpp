/*
 * Shows the frame of one narration and asks for its sound on a tap. moveToFrame picks up the text
 * and bubble of the frame it reaches, setPlaying runs that bubble, and dispose lets go of both and
 * of the tap listener.
 */
#include "game/view/components/LectorClipCore.h"

#include "game/events/GameDispatcher.h"
#include "game/events/GameSoundEvent.h"
#include "game/params/InteractiveParams.h"

namespace tovina {

LectorClipCore::LectorClipCore() { listen(); }

LectorClipCore::LectorClipCore(std::shared_ptr<const rt::Timeline> timeline)
    : rt::MovieClip(std::move(timeline)) {
    listen();
}

LectorClipCore::~LectorClipCore() = default;

void LectorClipCore::listen() {
    dymek_mc = child<rt::MovieClip>("dymek_mc");
    _onTap = listen(InteractiveParams::classState().TAP, [this](rt::Event& e) { onClick(e); });
}

void LectorClipCore::moveToFrame(const std::string& label) {
    if (frameOfLabel(label) == 0) return;
    gotoAndStop(label);
    if (numChildren() == 0) return;
    matrix = rt::Matrix{};
    // Looked up again after each frame change; text is null if child 0 is not a LectorText, and a
    // new bubble stands still until setPlaying(true).
    text = std::dynamic_pointer_cast<LectorText>(getChildAt(0));
    dymek_mc = child<rt::MovieClip>("dymek_mc");
    if (dymek_mc) dymek_mc->stop();
}

void LectorClipCore::setPlaying(bool value) {
    _playing = value;
    if (!dymek_mc) return;
    if (value)
        dymek_mc->play();
    else
        dymek_mc->gotoAndStop(1);
}

void LectorClipCore::onClick(rt::Event&) {
    // The name is read at the tap, so the narration set last is requested.
    GameSoundEvent request(GameSoundEvent::PLAY_SOUND, currentLectorName, "lector");
    GameDispatcher::getInstance().dispatchEvent(request);
}

void LectorClipCore::dispose() {
    if (dymek_mc) dymek_mc->stop();
    dymek_mc.reset();
    if (text && text->parent() == this) removeChild(text);
    text.reset();
    _onTap.reset();
    matrix.reset();
}

}  // namespace tovina
