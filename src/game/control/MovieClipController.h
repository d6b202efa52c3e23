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

    static inline bool stopAtAdd = false;

    static void add(rt::MovieClip& clip);
    static void stop();
    static void play();
    static void clean();

    static int count() { return count_; }
    static bool playing() { return playing_; }

    static void resetClassState();

  private:
    struct Entry {
        rt::MovieClip* clip;
        std::weak_ptr<const int> life;
    };
    static inline std::vector<Entry> clips_;
    static inline int count_ = 0;
    static inline bool playing_ = false;
};

}  // namespace tovina
