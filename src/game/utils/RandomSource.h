#pragma once
// The game's source of random numbers (class-level): uniform in [0, 1). Seedable, or replaced by
// a generator of one's own (tests); a fresh AppContext reseeds it with 0.
#include <cstdint>
#include <functional>
#include <random>

namespace tovina {

class RandomSource {
  public:
    RandomSource() = delete;

    static double random();
    static void seed(std::uint64_t s);
    // Values outside [0, 1) from a generator are clamped into it. nullptr restores the engine.
    static void setGenerator(std::function<double()> gen);

    static void resetClassState();

  private:
    static inline std::mt19937_64 engine_{0};
    static inline std::function<double()> generator_;
};

}  // namespace tovina
