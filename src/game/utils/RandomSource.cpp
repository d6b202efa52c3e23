/*
 * Draws doubles in [0, 1) from state held per application context; an installed generator takes
 * precedence over the seeded engine, and its results are clamped.
 */
#include "game/utils/RandomSource.h"

#include <cmath>

#include "game/model/AppContext.h"

namespace tovina {

RandomSource::ClassState& RandomSource::classState() { return AppContext::current().get<ClassState>(); }

double RandomSource::random() {
    ClassState& s = classState();
    if (s.generator) {
        double r = s.generator();
        if (!(r >= 0)) return 0;  // NaN too
        // The largest double below 1, which keeps the upper bound exclusive.
        if (r >= 1) return std::nextafter(1.0, 0.0);
        return r;
    }
    // 53 random bits: uniform in [0, 1).
    return double(s.engine() >> 11) * 0x1.0p-53;
}

void RandomSource::seed(std::uint64_t s) { classState().engine.seed(s); }

void RandomSource::setGenerator(std::function<double()> gen) { classState().generator = std::move(gen); }

}  // namespace tovina
