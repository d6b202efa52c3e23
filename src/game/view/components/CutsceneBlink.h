#pragma once
// The tap sparkle of a cutscene: a clip with numbered frames, stopped from construction, that
// takes no input. start() plays it; the frame-script hook remove() hands it to the removal
// callback once.
#include <functional>
#include <memory>

#include "runtime/core/movie_clip.h"

namespace tovina {

class CutsceneBlink : public rt::MovieClip {
  public:
    using RemoveCallback = std::function<void(const std::shared_ptr<CutsceneBlink>&)>;

    CutsceneBlink();
    explicit CutsceneBlink(std::shared_ptr<const rt::Timeline> timeline);

    // Stores the callback and plays the clip.
    void start(RemoveCallback onRemove);

  protected:
    // Calls the removal callback with the sparkle, once, and forgets it.
    void remove();

  private:
    void setUp();
    RemoveCallback _removeCallback;
};

}  // namespace tovina
