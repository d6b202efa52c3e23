#pragma once
// Where the build puts the generated asset pack and where the sources are: paths compiled into
// every test binary (tovina_test), so that a binary finds them however it is run. A test that
// needs the pack asserts packIsBuilt() and fails without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace pack_test {

// The asset root of the generated pack (its files under assets/).
inline std::string packRoot() { return TOVINA_PACK_ROOT; }
// The source tree (the pack's hand-written tables under assets/pack).
inline std::string sourceRoot() { return TOVINA_SOURCE_ROOT; }

inline ::testing::AssertionResult packIsBuilt() {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(packRoot()) / "assets" / "all_demo.tvm", ec))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the generated pack is not in \"" << packRoot() << "\": build the pack target first";
}

}  // namespace pack_test
