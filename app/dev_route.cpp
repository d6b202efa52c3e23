/*
 * Turns a development scene text into a target and steers the running book to it, one check per
 * EXIT_FRAME event. The parser accepts or refuses the whole text before anything is touched. After
 * that `step_` carries the progress from frame to frame: the route waits for a resting title,
 * installs or picks a screen, and for external screens 1 and 2 waits again until the story screen
 * is active before it dispatches the show event. The frame subscription is dropped once the route
 * ends or the root view is gone.
 */
#include "dev_route.h"

#include <cctype>
#include <charconv>

#include "game/control/ScreenController.h"
#include "game/events/ExternalScreenEvent.h"
#include "game/events/GameDispatcher.h"
#include "game/model/GameModel.h"
#include "game/params/GameStates.h"
#include "game/params/ScreenState.h"
#include "game/view/CoreView.h"
#include "runtime/core/runtime.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"

namespace app {

namespace {

// The whole text has to be the number: "7x" fails because the parse stops before the end. A value
// outside lo to hi is still written to `out`, so callers must not use it after false.
bool parseInt(std::string_view s, int lo, int hi, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= lo && out <= hi;
}

bool symbolName(std::string_view s) {
    if (s.empty() || s.size() > 128) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

}  // namespace

std::optional<RouteTarget> parseRoute(const std::string& scene) {
    const std::string_view v = scene;
    RouteTarget target;
    if (v.rfind("screen:", 0) == 0) {
        const std::string_view rest = v.substr(7);
        const auto colon = rest.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        // For "screen:7:Foo", `rest` is "7:Foo" and `colon` is 1, giving slot 7 and symbol Foo. A
        // further colon ends up in the symbol and is refused there.
        if (!parseInt(rest.substr(0, colon), 0, tovina::GameModel::SCREEN_SLOTS - 1, target.index) ||
            !symbolName(rest.substr(colon + 1)))
            return std::nullopt;
        target.kind = RouteTarget::Kind::Screen;
        target.symbol = std::string(rest.substr(colon + 1));
        return target;
    }
    if (v.rfind("external:", 0) == 0) {
        if (!parseInt(v.substr(9), 1, 4, target.index)) return std::nullopt;
        target.kind = RouteTarget::Kind::External;
        return target;
    }
    return std::nullopt;
}

DevelopmentRoute::DevelopmentRoute(RouteTarget target, std::shared_ptr<tovina::CoreView> root)
    : target_(std::move(target)), root_(root) {
    frames_ = rt::Runtime::current().stage().listen(rt::Event::EXIT_FRAME, [this](rt::Event&) { check(); });
}

bool DevelopmentRoute::atRest(bool screenStarted) const {
    auto root = root_.lock();
    // A blocked navigation counts as not at rest, so the route asks for no screen while one is in
    // progress.
    if (!root || root->navigationBlocked()) return false;
    const tovina::GameState s = root->state();
    if (!screenStarted) return s == tovina::GameStates::MENU;
    const auto& controller = root->screenController();
    return s == tovina::GameStates::SCREEN && controller && controller->vo() &&
           controller->vo()->state() == tovina::ScreenState::ACTIVE;
}

void DevelopmentRoute::check() {
    auto root = root_.lock();
    if (!root) {
        frames_.reset();
        return;
    }
    auto& model = tovina::GameModel::getInstance();
    switch (step_) {
        case Step::WaitForTitle: {
            if (!atRest(false)) return;
            int slot = target_.index;
            if (target_.kind == RouteTarget::Kind::Screen) {
                auto list = model.screensList();
                list[std::size_t(slot)] = tovina::GameModel::classByName(target_.symbol);
                model.setScreensList(std::move(list));
                rt::trace("development route: " + target_.symbol + " as story screen " +
                          std::to_string(slot));
            } else if (target_.index >= 3) {
                // External screens 3 and 4 need no story screen below them and end the route here.
                openExternal();
                return;
            } else {
                slot = GAMES_SCREEN;
            }
            if (!root->chooseScreen(slot)) {
                rt::trace("development route: story screen " + std::to_string(slot) + " cannot be built");
                step_ = Step::Done;
                frames_.reset();
                return;
            }
            // Only external screens 1 and 2 go on to a second wait; a plain story screen is
            // finished once chosen.
            step_ = target_.kind == RouteTarget::Kind::External ? Step::WaitForScreen : Step::Done;
            if (step_ == Step::Done) frames_.reset();
            return;
        }
        case Step::WaitForScreen:
            if (atRest(true)) openExternal();
            return;
        case Step::Done:
            frames_.reset();
            return;
    }
}

void DevelopmentRoute::openExternal() {
    // The route is marked as done before the dispatch, so a check that runs during it cannot open
    // the screen twice.
    step_ = Step::Done;
    frames_.reset();
    auto& model = tovina::GameModel::getInstance();
    if (target_.index == 2) model.game_2 = tovina::GameModel::classByName(TIC_TAC_TOE_ROOT);
    rt::trace("development route: external screen " + std::to_string(target_.index));
    tovina::ExternalScreenEvent show(tovina::ExternalScreenEvent::SHOW_SCREEN, target_.index);
    tovina::GameDispatcher::getInstance().dispatchEvent(show);
}

}  // namespace app
