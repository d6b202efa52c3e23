// Seeded random input over the whole application on the generated pack: taps, holds, moves,
// hardware keys, deactivation and activation and resizes for several virtual minutes from
// start-up. Nothing may crash and star progress, once found, is never lost.
#include <random>

#include "game/model/StarsParam.h"
#include "root_fixture.h"

namespace shell_test {
namespace {

// Reads the total from the persisted storage rather than from memory, so the caller can tell
// whether progress was really saved. A missing document, a missing key or another value type gives
// 0, which is harmless before the first save but fails the caller's comparison if a saved total
// disappears. An integer is returned as it is and a text goes through atoll, so "12" gives 12.
std::int64_t storedTotal(const World& w) {
    auto data = w.storage->persisted("com.zubri.tovina.demo/stars");
    if (!data || !data->count("totalFound")) return 0;
    if (auto* n = std::get_if<std::int64_t>(&data->at("totalFound"))) return *n;
    if (auto* s = std::get_if<std::string>(&data->at("totalFound"))) return std::atoll(s->c_str());
    return 0;
}

class RandomInput : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(RandomInput, NoCrashAndStarProgressNeverLost) {
    const std::string pack = pack_test::packRoot();
    ASSERT_TRUE(pack_test::packIsBuilt());
    World w(onPack(pack));
    // TOVINA_RANDOM_SEED replaces the seed (to explore), TOVINA_RANDOM_MS the length.
    const char* seedText = std::getenv("TOVINA_RANDOM_SEED");
    // One generator feeds all the choices below, so the sequence of draws is the scenario: adding,
    // removing or reordering a draw changes everything that follows for the same seed.
    std::mt19937_64 rng(seedText ? std::strtoull(seedText, nullptr, 10) : GetParam());
    // The range 0 to 99 is inclusive, so chance(30) is true for the 30 values 0 to 29.
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
    auto between = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    // The stage is measured at each call because a resize step may have changed it. The braces fix
    // the order of the draws, x before y.
    auto point = [&] {
        auto& s = w.stage();
        return rt::Point{between(0, s.fullScreenWidth()), between(0, s.fullScreenHeight())};
    };
    const std::vector<std::pair<int, int>> sizes{{1024, 768}, {1366, 768}, {960, 640}, {2048, 1536}};

    w.boot();
    int bestFound = 0;
    std::int64_t bestStored = 0;
    // A failed ASSERT returns from this lambda alone, not from the test, so the loop has to ask
    // HasFatalFailure afterwards. The best values move up after each comparison, which makes a
    // later drop of even one star visible.
    auto check = [&] {
        ASSERT_GE(tovina::StarsParam::classState().totalStarsFound, bestFound) << "found stars went back";
        bestFound = tovina::StarsParam::classState().totalStarsFound;
        const auto stored = storedTotal(w);
        ASSERT_GE(stored, bestStored) << "stored stars went back";
        bestStored = stored;
    };

    const char* len = std::getenv("TOVINA_RANDOM_MS");
    // Measured on the virtual clock: 4 * 60 * 1000 is 240000 ms.
    const double end = len ? std::atof(len) : 4 * 60 * 1000.0;
    while (w.runtime.now() < end) {
        // Shares out of 100: 45 tap, 10 hold, 7 move, 10 key, 5 background, 2 resize. The
        // remaining 21, picks 79 to 99, do nothing but let time pass.
        const int pick = std::uniform_int_distribution<int>(0, 99)(rng);
        if (std::getenv("TOVINA_RANDOM_LOG") && w.runtime.now() > std::atof(std::getenv("TOVINA_RANDOM_LOG")))
            std::fprintf(stderr, "t %.0f pick %d state %d records %zu\n", w.runtime.now(), pick,
                         int(w.root->state()), w.records.size());
        if (pick < 45) {  // tap, on a button half of the time
            auto p = point();
            std::vector<rt::Point> targets;
            visibleButtons(w.stage(), w.stage(), targets);
            // With no button visible the second draw is skipped, so the number of values taken
            // from the generator depends on what the screen shows.
            if (!targets.empty() && chance(50))
                p = targets[std::uniform_int_distribution<std::size_t>(0, targets.size() - 1)(rng)];
            w.stage().pointerDown(p.x, p.y);
            w.runtime.advance(between(20, 150));
            w.stage().pointerUp(p.x, p.y);
        } else if (pick < 55) {  // hold with moves, sometimes a second finger
            auto p = point();
            // Decided once for the whole gesture, so a second finger that goes down is also
            // lifted.
            const bool two = chance(30);
            w.stage().pointerDown(p.x, p.y, 1);
            if (two) w.stage().pointerDown(p.x + 40, p.y, 2);
            // One to six moves of up to 60 on each axis, up to 360 in total. The position is not
            // clamped, so a drag may leave the stage.
            for (int i = 0, n = std::uniform_int_distribution<int>(1, 6)(rng); i < n; ++i) {
                w.runtime.advance(between(50, 400));
                p = {p.x + between(-60, 60), p.y + between(-60, 60)};
                w.stage().pointerMove(p.x, p.y, 1);
            }
            w.stage().pointerUp(p.x, p.y, 1);
            if (two) w.stage().pointerUp(p.x + 40, p.y, 2);
        } else if (pick < 62) {  // move without a press
            auto p = point();
            w.stage().pointerMove(p.x, p.y);
        } else if (pick < 72) {  // a key
            static const int keys[] = {rt::Keys::BACK,   rt::Keys::BACK, rt::Keys::MENU,
                                       rt::Keys::SEARCH, rt::Keys::LEFT, rt::Keys::RIGHT};
            // BACK stands twice in the six entries and is drawn one time in three.
            const int k = keys[std::uniform_int_distribution<int>(0, 5)(rng)];
            w.stage().keyDown(k);
            w.runtime.advance(between(0, 100));
            w.stage().keyUp(k);
        } else if (pick < 77) {  // into the background and back
            w.platform.device->deactivate();
            w.runtime.advance(between(0, 1500));
            w.platform.device->activate();
        } else if (pick < 79) {  // resize
            auto [sw, sh] = sizes[std::uniform_int_distribution<std::size_t>(0, sizes.size() - 1)(rng)];
            w.stage().resizeScreen(sw, sh);
        }
        w.runtime.advance(between(0, 1200));
        check();
        // Leaves at the first lost star, with the state as it was at the failure.
        if (HasFatalFailure()) return;
    }
    if (std::getenv("TOVINA_RANDOM_MS"))
        std::printf("records %zu frames %llu state %d screens %zu\n", w.records.size(),
                    (unsigned long long)w.runtime.frameCount(), int(w.root->state()),
                    w.matching("state", {{"to", 3}}).size());
    if (std::getenv("TOVINA_RANDOM_DUMP"))
        for (std::size_t i = std::size_t(0); i < w.records.size(); ++i)
            std::printf("%.0f %s %s\n", w.records[i].t, w.records[i].kind.c_str(),
                        w.records[i].fields.dump().c_str());
    // Left alone, the application settles: no transition is left hanging.
    EXPECT_TRUE(w.advanceUntil([&] { return !w.root->navigationBlocked(); }, 30000))
        << "navigation still blocked in state " << int(w.root->state());
    EXPECT_TRUE(w.root->supported());
}

// The instances are named seed_1, seed_2 and seed_3. When TOVINA_RANDOM_SEED is set it overrides
// the parameter, so all three play the same sequence.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomInput, ::testing::Values(1u, 2u, 3u),
                         [](const auto& param) { return "seed_" + std::to_string(param.param); });

}  // namespace
}  // namespace shell_test
