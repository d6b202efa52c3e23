#include "game/utils/RandomSource.h"

#include <cmath>

namespace tovina {

double RandomSource::random() {
    if (generator_) {
        double r = generator_();
        if (!(r >= 0)) return 0;  // NaN too
        if (r >= 1) return std::nextafter(1.0, 0.0);
        return r;
    }
    // 53 random bits: uniform in [0, 1).
    return double(engine_() >> 11) * 0x1.0p-53;
}

void RandomSource::seed(std::uint64_t s) { engine_.seed(s); }

void RandomSource::setGenerator(std::function<double()> gen) { generator_ = std::move(gen); }

void RandomSource::resetClassState() {
    engine_.seed(0);
    generator_ = nullptr;
}

}  // namespace tovina
