// Seeded random input over each mini-game inside the running book on the generated pack, opened as
// the development route opens it: taps (on buttons half of the time), holds and drags with a
// second finger, moves, the index keys, deactivation and activation. Nothing may crash, star
// progress is never lost, and left alone the book settles.
#include <random>

#include "game/events/ExternalScreenEvent.h"
#include "game/events/GameDispatcher.h"
#include "game/model/GameModel.h"
#include "game/model/StarsParam.h"
#include "game/params/GameStates.h"
#include "game/shell/root_fixture.h"

namespace {

using namespace tovina;

struct Route {
    const char* name;
    int slot;            // a story screen to build first (-1: none)
    const char* symbol;  // its class, when the edition has none there
    int external;        // the external screen to open (0: none)
    friend void PrintTo(const Route& r, std::ostream* os) { *os << r.name; }
};

class MiniGameRandomInput : public ::testing::TestWithParam<std::tuple<Route, std::uint64_t>> {};

TEST_P(MiniGameRandomInput, NoCrashAndStarProgressNeverLost) {
    const std::string pack = pack_test::packRoot();
    ASSERT_TRUE(pack_test::packIsBuilt());
    const auto [route, seed] = GetParam();
    shell_test::World w(shell_test::onPack(pack));
    ASSERT_TRUE(w.bootToTitle());
    ASSERT_TRUE(w.advanceUntil([&] { return !w.root->navigationBlocked(); }, 5000));
    auto& model = GameModel::getInstance();
    if (route.symbol) {
        auto list = model.screensList();
        list[std::size_t(route.slot)] = GameModel::classByName(route.symbol);
        model.setScreensList(std::move(list));
    }
    if (route.external == 2) model.game_2 = GameModel::classByName("GameScreen_02b_i2");
    // The game is up: its screen, at rest.
    auto inGame = [&] {
        if (w.root->navigationBlocked()) return false;
        if (route.external) return w.root->state() == GameStates::EXTERNAL_SCREEN;
        return w.root->state() == GameStates::SCREEN && model.config->screenIndex() == route.slot;
    };
    // Opens it the way the development route does, from the title or a story screen at rest.
    int openings = 0;
    auto open = [&] {
        const GameState s = w.root->state();
        if (w.root->navigationBlocked() || (s != GameStates::MENU && s != GameStates::SCREEN)) return;
        if (route.slot >= 0 && !(s == GameStates::SCREEN && model.config->screenIndex() == route.slot)) {
            if (!w.root->chooseScreen(route.slot)) return;
            if (!w.advanceUntil([&] { return !w.root->navigationBlocked(); }, 10000)) return;
        }
        if (route.external) {
            ExternalScreenEvent show(ExternalScreenEvent::SHOW_SCREEN, route.external);
            GameDispatcher::getInstance().dispatchEvent(show);
        }
        ++openings;
    };
    open();
    ASSERT_TRUE(w.advanceUntil(inGame, 10000));
    // The game's own buttons (the tiles, the menu, the credits' links, ...).
    auto gameButtons = [&](std::vector<rt::Point>& out) {
        if (route.external && w.root->externalScreenContainer())
            shell_test::visibleButtons(*w.root->externalScreenContainer(), w.stage(), out);
        else if (!route.external && w.root->screenContainer())
            shell_test::visibleButtons(*w.root->screenContainer(), w.stage(), out);
    };

    std::mt19937_64 rng(seed);
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
    auto between = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto point = [&] {
        return rt::Point{between(0, w.stage().fullScreenWidth()), between(0, w.stage().fullScreenHeight())};
    };
    int bestFound = 0;
    const double end = w.runtime.now() + 60 * 1000.0;
    while (w.runtime.now() < end) {
        const int pick = std::uniform_int_distribution<int>(0, 99)(rng);
        if (pick < 60) {  // a tap, or a quick run of taps
            std::vector<rt::Point> targets;
            if (chance(80))
                gameButtons(targets);
            else
                shell_test::visibleButtons(w.stage(), w.stage(), targets);
            for (int i = 0, n = chance(30) ? 12 : 1; i < n; ++i) {
                auto p = point();
                if (!targets.empty() && chance(50))
                    p = targets[std::uniform_int_distribution<std::size_t>(0, targets.size() - 1)(rng)];
                w.stage().pointerDown(p.x, p.y);
                w.runtime.advance(between(10, 80));
                w.stage().pointerUp(p.x, p.y);
                w.runtime.advance(between(0, 60));
            }
        } else if (pick < 80) {  // a hold with moves, sometimes a second finger
            auto p = point();
            const bool two = chance(30);
            w.stage().pointerDown(p.x, p.y, 1);
            if (two) w.stage().pointerDown(p.x + 40, p.y, 2);
            for (int i = 0, n = std::uniform_int_distribution<int>(1, 6)(rng); i < n; ++i) {
                w.runtime.advance(between(20, 300));
                p = {p.x + between(-150, 150), p.y + between(-150, 150)};
                w.stage().pointerMove(p.x, p.y, 1);
                if (two) w.stage().pointerMove(p.x + 40, p.y + between(-50, 50), 2);
            }
            w.stage().pointerUp(p.x, p.y, 1);
            if (two) w.stage().pointerUp(p.x + 40, p.y, 2);
        } else if (pick < 88) {
            auto p = point();
            w.stage().pointerMove(p.x, p.y);
        } else if (pick < 94) {  // the index over the game and away again
            w.stage().keyDown(rt::Keys::MENU);
            w.stage().keyUp(rt::Keys::MENU);
        } else {
            w.platform.device->deactivate();
            w.runtime.advance(between(0, 1500));
            w.platform.device->activate();
        }
        w.runtime.advance(between(0, 800));
        if (!inGame()) open();  // left by Back, previous or the index: in again
        ASSERT_GE(StarsParam::classState().totalStarsFound, bestFound) << "found stars went back";
        bestFound = StarsParam::classState().totalStarsFound;
    }
    EXPECT_GE(openings, 1);
    EXPECT_TRUE(w.advanceUntil([&] { return !w.root->navigationBlocked(); }, 30000))
        << "navigation still blocked in state " << int(w.root->state());
}

INSTANTIATE_TEST_SUITE_P(Games, MiniGameRandomInput,
                         ::testing::Combine(::testing::Values(Route{"tictactoe", 2, nullptr, 2},
                                                              Route{"dome", 17, "GameScreen_17_i2", 0},
                                                              Route{"credits", -1, nullptr, 3},
                                                              Route{"showcase", -1, nullptr, 4}),
                                            ::testing::Values(1u, 2u)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::to_string(std::get<1>(param.param));
                         });

}  // namespace
