#pragma once
// The game's source of random numbers (class-level): uniform in [0, 1). Seedable, or replaced by
// a generator of one's own (tests); a fresh AppContext starts from seed 0.
#include <cstdint>
#include <functional>
#include <random>

namespace tovina {

class RandomSource {
  public:
    RandomSource() = delete;

    // The class-level values, one set per application context.
    struct ClassState {
      private:
        friend class RandomSource;
        std::mt19937_64 engine{0};
        std::function<double()> generator;
    };
    static ClassState& classState();

    static double random();
    static void seed(std::uint64_t s);
    // Values outside [0, 1) from a generator are clamped into it. nullptr restores the engine.
    static void setGenerator(std::function<double()> gen);
};

}  // namespace tovina
