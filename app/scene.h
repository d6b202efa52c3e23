#pragma once
// What the app shows: a Scene boots on the stage once the runtime and the platform are up.
// boot.cpp picks the scene; the game replaces the demo there.
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "options.h"

namespace rt {
class Runtime;
struct Platform;
}  // namespace rt

namespace app {

struct AppContext {
    rt::Runtime& runtime;
    rt::Platform& platform;
    const Options& options;
    std::mt19937_64& random;  // seeded by --seed
};

class Scene {
  public:
    virtual ~Scene() = default;
    // Builds the scene on the stage. Called once, before the first frame.
    virtual void boot(AppContext& ctx) = 0;
    // Called before the runtime and the platform go away.
    virtual void shutdown() {}
};

std::unique_ptr<Scene> makeScene();

// The file (relative to the asset root) that shows the root holds the chosen scene's pack, and
// whether the scene cannot start without it.
struct PackMarker {
    std::string file;
    bool required = true;
};
PackMarker packMarker(const Options& options);

}  // namespace app
