#pragma once
// Where the build put the generated asset pack (the asset root), or "" when it is not there.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pack_test {

inline std::string generatedPackRoot() {
    const char* b = std::getenv("TOVINA_BUILD_DIR");
    if (!b) return "";
    std::filesystem::path p = std::filesystem::path(b) / "pack";
    std::error_code ec;
    return std::filesystem::exists(p / "assets" / "all_demo.tvm", ec) ? p.string() : "";
}

}  // namespace pack_test
