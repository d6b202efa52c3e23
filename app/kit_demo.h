#pragma once
// The clip-kit part of the demo scene. It boots a minimal game context (the model with the
// embedded configuration, the sound and narration controllers, star progress in the platform's
// storage) and shows the pack's "kit_demo" movie: a play-stop button ("talk"), a toggle
// ("toggle"), a step button ("steps"), a hold button ("hold"), a hidden star ("s0") with the star
// bar ("bar"), and the narrator clip ("lector") on the "demo" narration.
//
// The buttons are the demo's own artwork classes over the kit's buttons: they register their tap
// sounds and end their segments as the story's artwork does, and write a trace line
// "kit NAME enters LABEL" when the playhead enters a labelled frame while on the display and
// "kit NAME ends LABEL" at the end of a segment. A star found is stored, plays "star" and fills
// the bar; the narrator clip traces "kit lector enters LABEL" for its frame.
#include <memory>
#include <string>

#include "runtime/core/event.h"

namespace rt {
class ClassSpace;
class DisplayObject;
class DisplayObjectContainer;
class Stage;
}  // namespace rt

namespace tovina {
class AppContext;
class LectorClipCore;
class NavigationStarsBar;
}  // namespace tovina

namespace app {

class KitDemo {
  public:
    static constexpr const char* kMovie = "assets/kit_demo";  // + the movie extension
    static constexpr const char* kLector = "demo";
    // The star table the hidden star belongs to: the demo screen of the edition.
    static constexpr int kStarScreen = 7;

    KitDemo();
    ~KitDemo();

    // Before the movie loads (its clips read the configuration when they are made).
    void boot(rt::Stage& stage);
    // Puts the movie's content on `parent` with the narrator clip; `space` holds the movie.
    void show(rt::DisplayObjectContainer& parent, std::shared_ptr<rt::DisplayObject> content,
              rt::ClassSpace& space);
    // Takes the kit off the display and ends the game context.
    void shutdown();

    // Registers the program's classes and the demo's artwork classes (safe to call again).
    static void registerClasses();

  private:
    void onStarSelected(int id);

    std::unique_ptr<tovina::AppContext> context_;
    std::shared_ptr<rt::DisplayObject> root_;
    std::shared_ptr<tovina::NavigationStarsBar> bar_;
    std::shared_ptr<tovina::LectorClipCore> lector_;
    rt::Subscription onStar_;
};

}  // namespace app
