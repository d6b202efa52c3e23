#pragma once
// The development route: a way to open, in a normal run of the book, a screen this edition cannot
// reach. It waits for the title screen, then goes through the shell's own controllers:
//
//   --scene screen:N:SYMBOL   the class-movie symbol SYMBOL becomes slot N of the screen list and
//                             is built as story screen N, as a choice in the index builds it
//   --scene external:N        external screen N: 1 and 2 over story screen 2 (built first the same
//                             way), 3 and 4 over the title; for 2 the tic-tac-toe root fills
//                             `game_2`, in this route only
//
// Nothing of it runs in the default run.
#include <memory>
#include <optional>
#include <string>

#include "runtime/core/subscription.h"

namespace tovina {
class CoreView;
}

namespace app {

struct RouteTarget {
    enum class Kind { Screen, External };
    Kind kind = Kind::Screen;
    int index = 0;       // the screen slot (0 to 20) or the external screen id (1 to 4)
    std::string symbol;  // Screen only
};

// "screen:N:SYMBOL" or "external:N"; nullopt for anything else.
std::optional<RouteTarget> parseRoute(const std::string& scene);

class DevelopmentRoute {
  public:
    // The class of the tic-tac-toe root for `game_2`.
    static constexpr const char* TIC_TAC_TOE_ROOT = "GameScreen_02b_i2";
    static constexpr int GAMES_SCREEN = 2;

    DevelopmentRoute(RouteTarget target, std::shared_ptr<tovina::CoreView> root);

  private:
    enum class Step { WaitForTitle, WaitForScreen, Done };
    void check();
    bool atRest(bool screenStarted) const;
    void openExternal();

    RouteTarget target_;
    std::weak_ptr<tovina::CoreView> root_;
    Step step_ = Step::WaitForTitle;
    rt::Subscription frames_;
};

}  // namespace app
