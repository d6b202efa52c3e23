// Saved shared objects: any file content must decode without crashing, and whatever decodes must
// survive an encode/decode round trip unchanged. The first line of the input also serves as an
// object name whose file name must stay inside the data folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/services/storage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    auto doc = rt::decodeSharedObject(text);
    if (doc) {
        // Parsed strings are valid UTF-8, so writing them loses nothing, values of other types
        // included.
        auto again =
            rt::decodeSharedObject(rt::encodeSharedObject(doc->name, doc->path, doc->data, doc->opaque));
        if (!again || again->name != doc->name || again->path != doc->path || again->data != doc->data ||
            again->opaque != doc->opaque)
            std::abort();
    }

    std::string name(text.substr(0, text.find('\n')));
    std::string file = rt::sharedObjectFileName(name, "/");
    if (file.empty() || file == "." || file == ".." || file.size() > 250) std::abort();
    if (file.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-%@") !=
        std::string::npos)
        std::abort();
    return 0;
}
