#pragma once
// One crack of the dome. Its growth stages 4 (the first) to 1 are the frames labelled "r4" to
// "r1"; played on from any stage it vanishes and ends at the frame whose hook is "remove". It
// takes no input, nor do its children.
#include <functional>
#include <string>

#include "game/interfaces/IScriptHooks.h"
#include "runtime/core/movie_clip.h"

namespace tovina {

class Crack_17 : public rt::MovieClip, public IScriptHooks {
  public:
    static constexpr int CLOSE_DISTANCE = 110;

    Crack_17();

    // Called by `up` at the last stage, with the crack.
    std::function<void(Crack_17&)> onCompleted;

    // Stage 4 at (x, y), turned by a random angle of -90 to 90 degrees.
    void init(int x, int y);
    // Whether (x, y) lies within `distance` of the crack.
    bool isClose(int x, int y, int distance = CLOSE_DISTANCE) const;
    // The next stage; at the last one `onCompleted` instead.
    void up();
    // Plays on into the vanish.
    void kill();
    // Frame hook: the vanish has ended; the crack leaves its parent.
    void remove();
    void scriptHook(const std::string& word) override;

    int stageNumber() const { return _stage; }
    bool removing() const { return _removing; }

  private:
    int _stage = 4;
    bool _removing = false;
};

}  // namespace tovina
