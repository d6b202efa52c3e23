// The scene the app runs: the game, or the runtime's demo with --scene demo.
#include "demo_scene.h"
#include "game/TovinaAndroidCore.h"
#include "game_scene.h"
#include "runtime/movie/movie_format.h"
#include "scene.h"

namespace app {

namespace {

// Picks the scene by the options once they are known.
class ChosenScene : public Scene {
  public:
    void boot(AppContext& ctx) override {
        if (ctx.options.scene == "demo")
            scene_ = std::make_unique<DemoScene>();
        else
            scene_ = std::make_unique<GameScene>();
        scene_->boot(ctx);
    }
    void shutdown() override {
        if (scene_) scene_->shutdown();
        scene_.reset();
    }

  private:
    std::unique_ptr<Scene> scene_;
};

}  // namespace

std::unique_ptr<Scene> makeScene() { return std::make_unique<ChosenScene>(); }

PackMarker packMarker(const Options& options) {
    if (options.scene == "demo")  // without its movie the demo builds its scene in code
        return {std::string(DemoScene::kDemoMovie) + "." + rt::kMovieExtension, false};
    return {std::string("assets/") + tovina::TovinaAndroidCore::CLASS_FILE + "." + rt::kMovieExtension, true};
}

}  // namespace app
