#pragma once
// A registry of the clips that are stopped and played together with the story screen
// (class-level). Clips that die while registered are skipped.
#include <memory>
#include <vector>

namespace rt {
class MovieClip;
}

namespace tovina {

class MovieClipController {
  public:
    MovieClipController() = delete;

    // The class-level values, one set per application context.
    struct ClassState {
        bool stopAtAdd = false;

      private:
        friend class MovieClipController;
        struct Entry {
            rt::MovieClip* clip;
            std::weak_ptr<const int> life;
        };
        std::vector<Entry> clips;
        int count = 0;
        bool playing = false;
    };
    static ClassState& classState();

    static void add(rt::MovieClip& clip);
    static void stop();
    static void play();
    static void clean();

    static int count() { return classState().count; }
    static bool playing() { return classState().playing; }
};

}  // namespace tovina
