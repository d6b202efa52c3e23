// The scene the app runs. The game takes the demo's place here.
#include "demo_scene.h"
#include "scene.h"

namespace app {

std::unique_ptr<Scene> makeScene() { return std::make_unique<DemoScene>(); }

}  // namespace app
