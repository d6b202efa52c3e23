#pragma once
// Base of the narrator clip: one frame per narration ("s" + name, with "_" + locale for languages
// other than Polish), the text as child 0 of each frame and an optional looping speech bubble
// "dymek_mc" that plays while the narration sounds. A tap asks for the narration again.
#include <memory>
#include <optional>
#include <string>

#include "game/interfaces/IDisposable.h"
#include "game/view/components/LectorText.h"
#include "runtime/core/geom.h"
#include "runtime/core/movie_clip.h"

namespace tovina {

class LectorClipCore : public rt::MovieClip, public IDisposable {
  public:
    LectorClipCore();
    explicit LectorClipCore(std::shared_ptr<const rt::Timeline> timeline);
    ~LectorClipCore() override;

    // Goes to the frame of that label and stops there. A label the clip lacks changes nothing; a
    // frame without children keeps the text, transform and bubble of before.
    void moveToFrame(const std::string& label);

    // Write-only in use: true plays the bubble, false sends it to its frame 1 and stops it.
    void setPlaying(bool value);

    void dispose() override;
    // Disposed: it no longer listens for taps.
    bool disposed() const { return !_onTap; }

    // An identity transform made anew at every frame change; the caching transform of the text.
    std::optional<rt::Matrix> matrix;
    std::string currentLectorName;
    std::shared_ptr<rt::MovieClip> dymek_mc;
    std::shared_ptr<LectorText> text;

  protected:
    virtual void onClick(rt::Event& event);

  private:
    using rt::MovieClip::listen;
    void listen();
    bool _playing = false;
    rt::Subscription _onTap;
};

}  // namespace tovina
