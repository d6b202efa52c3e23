// Motion documents from arbitrary bytes: parsing must never crash, and a parsed document must be
// safe to sample at any frame.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/tween/motion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto result = rt::parseMotionDocument(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!result) return 0;
    for (const rt::Motion& m : result.document->motions) {
        int step = m.duration > 64 ? m.duration / 64 : 1;
        for (int f = -1; f <= m.duration; f += step) (void)m.frameAt(f);
        (void)m.frameAt(m.duration - 1);
    }
    return 0;
}
