#pragma once
// The catalogue tables (`*.clips` of this folder), embedded into the program at build time.
#include <string_view>
#include <vector>

namespace tovina {

class EmbeddedClipTables {
  public:
    struct File {
        std::string_view name;  // the file name, e.g. "screen_00.clips"
        std::string_view text;
    };
    EmbeddedClipTables() = delete;
    // In file-name order.
    static const std::vector<File>& files();
};

}  // namespace tovina
