/*
 * Builds ascending ranges that include both ends; the 64-bit counter lets one ending at the
 * largest unsigned value stop.
 */
#include "game/com/quellit/utils/ArrayUtils.h"

namespace tovina {

std::vector<unsigned> ArrayUtils::numberArray(unsigned start, unsigned end) {
    std::vector<unsigned> out;
    if (end < start) return out;
    out.reserve(std::size_t(end) - start + 1);
    for (unsigned long long v = start; v <= end; ++v) out.push_back(static_cast<unsigned>(v));
    return out;
}

}  // namespace tovina
