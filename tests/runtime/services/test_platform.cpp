/*
 * Installs an rt::Platform, reads it back, uninstalls it with nullptr, and expects current() to
 * end the process with a message once none is installed.
 */
#include <gtest/gtest.h>

#include "runtime/services/platform.h"

namespace {

TEST(Platform, InstallAndCurrent) {
    EXPECT_EQ(rt::Platform::currentOrNull(), nullptr);
    rt::Platform p;
    p.assetRoot = "assets";
    rt::Platform::install(&p);
    EXPECT_EQ(&rt::Platform::current(), &p);
    rt::Platform::install(nullptr);
    EXPECT_EQ(rt::Platform::currentOrNull(), nullptr);
    EXPECT_DEATH(rt::Platform::current(), "no platform installed");
}

}  // namespace
