#pragma once
// The picture book: the Android root class of the game on the stage, in an application context
// and a class space of its own; with a development scene, also the development route.
#include <memory>

#include "scene.h"

namespace rt {
class ClassSpace;
}
namespace tovina {
class AppContext;
class TovinaAndroidCore;
}  // namespace tovina

namespace app {

class DevelopmentRoute;

class GameScene : public Scene {
  public:
    GameScene();
    ~GameScene() override;
    void boot(AppContext& ctx) override;
    void shutdown() override;

  private:
    std::unique_ptr<rt::ClassSpace> space_;
    std::unique_ptr<tovina::AppContext> context_;
    std::shared_ptr<tovina::TovinaAndroidCore> root_;
    std::unique_ptr<DevelopmentRoute> route_;  // only with --scene screen:... or external:...
};

}  // namespace app
