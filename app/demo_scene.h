#pragma once
// The demo shown until the game exists: the generated "demo" movie of the pack when it loads,
// else a scene built in code. Either way a button named "button" plays a sound when tapped and
// counts the taps in the shared object "demo" (key "taps"); a text named "caption" shows the count.
// A "button" clip with "up" / "down" labels shows its state, a "ball" clip with a "bounce" label
// bounces on each tap. Above it the clip kit's demo runs (kit_demo.h) when its movie loads.
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/core/display.h"
#include "runtime/core/timeline.h"
#include "scene.h"

namespace rt {
class SharedObject;
class Sound;
class SoundChannel;
}  // namespace rt

namespace app {

class KitDemo;

class DemoScene : public Scene {
  public:
    DemoScene();
    ~DemoScene() override;
    void boot(AppContext& ctx) override;
    void shutdown() override;

    static constexpr const char* kStoreName = "demo";
    static constexpr const char* kTapsKey = "taps";
    static constexpr const char* kTapSound = "assets/sound/tap.mp3";
    static constexpr const char* kDemoMovie = "assets/demo";  // + the movie extension

  private:
    struct Movie;
    void show(std::shared_ptr<rt::DisplayObject> root);
    std::shared_ptr<rt::DisplayObject> buildInCode();
    void onTap();
    void showCount();

    AppContext* ctx_ = nullptr;
    std::unique_ptr<rt::SymbolFactory> factory_;
    std::unique_ptr<Movie> movie_;
    std::unique_ptr<KitDemo> kit_;
    std::shared_ptr<rt::DisplayObject> root_;
    std::shared_ptr<rt::TextField> caption_;
    std::weak_ptr<rt::DisplayObject> button_, ball_;
    std::shared_ptr<rt::SharedObject> store_;
    std::shared_ptr<rt::Sound> tapSound_;
    std::shared_ptr<rt::SoundChannel> channel_;
    std::int64_t taps_ = 0;
    rt::Subscriptions buttonSubs_;  // the shown button's input
};

}  // namespace app
