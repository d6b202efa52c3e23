#pragma once
// Hands out the narrator clips of the slots "screen" and "cutscene", turns a clip to the frame of
// a narration in the current language and, 20 ms later, has its text kept as a bitmap. The sound
// controller switches the speech bubbles of both slots with playClip / stopClip.
//
// The controller does not own the clips: their owners place and dispose of them. Only one clip
// waits for its text to be cached; a clip that is cleared from its slot or disposed is never
// cached afterwards.
#include <memory>
#include <string>
#include <vector>

#include "game/view/components/LectorClipCore.h"
#include "runtime/core/runtime.h"

namespace tovina {

class GameDispatcher;
class GameModel;

class LectorController {
  public:
    static constexpr const char* SCREEN = "screen";
    static constexpr const char* CUTSCENE = "cutscene";
    static constexpr double CACHE_DELAY = 20;  // ms

    // Keeps neither the bus nor the model.
    LectorController(GameDispatcher& dispatcher, GameModel& model);
    ~LectorController() = default;
    LectorController(const LectorController&) = delete;
    LectorController& operator=(const LectorController&) = delete;

    // A new narrator clip kept in the slot (the slot's previous clip is forgotten, not disposed);
    // nullptr for any other target.
    std::shared_ptr<LectorClipCore> getLectorClip(const std::string& target = SCREEN);
    void clearLectorClip(const std::string& target = SCREEN);
    void initLectorClip(const std::shared_ptr<LectorClipCore>& clip, const std::string& lectorName);
    void playClip();
    void stopClip();
    void destroyLector(const std::string& lectorName);

    const std::shared_ptr<LectorClipCore>& screenClip() const { return _screenClip; }
    const std::shared_ptr<LectorClipCore>& cutsceneClip() const { return _cutsceneClip; }
    std::shared_ptr<LectorClipCore> pendingClip() const { return _tmpClip.lock(); }

  private:
    std::shared_ptr<LectorClipCore>* slot(const std::string& target);
    void onCacheTimeout();
    void dropPending();

    std::shared_ptr<LectorClipCore> _screenClip;
    std::shared_ptr<LectorClipCore> _cutsceneClip;
    std::weak_ptr<LectorClipCore> _tmpClip;
    rt::Subscriptions _cacheTimers;  // every caching timer still pending
};

}  // namespace tovina
