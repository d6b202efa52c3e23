#include "game/view/components/CutsceneBlink.h"

namespace tovina {

CutsceneBlink::CutsceneBlink() { setUp(); }

CutsceneBlink::CutsceneBlink(std::shared_ptr<const rt::Timeline> timeline)
    : rt::MovieClip(std::move(timeline)) {
    setUp();
}

void CutsceneBlink::setUp() {
    rt::MovieClip::stop();
    setMouseEnabled(false);
    setMouseChildren(false);
}

void CutsceneBlink::start(RemoveCallback onRemove) {
    _removeCallback = std::move(onRemove);
    play();
}

void CutsceneBlink::remove() {
    auto callback = std::move(_removeCallback);
    _removeCallback = nullptr;
    if (!callback) return;
    // The callback usually drops the last reference: keep the sparkle alive until it returns.
    auto self = std::static_pointer_cast<CutsceneBlink>(weak_from_this().lock());
    if (self) callback(self);
}

}  // namespace tovina
