#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "runtime/render/window.h"

namespace rt {
namespace {

TEST(WindowPresenter, PresentsFramesAndFollowsTheirSize) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string error;
    auto w = WindowPresenter::create("tovina test", 64, 48, &error);
    if (!w) GTEST_SKIP() << "no video: " << error;
    EXPECT_NE(w->windowId(), 0u);
    EXPECT_TRUE(SDL_GetWindowFlags(w->window()) & SDL_WINDOW_RESIZABLE);
    int dw = 0, dh = 0;
    w->drawableSize(dw, dh);
    EXPECT_EQ(dw, 64);
    EXPECT_EQ(dh, 48);
    w->present(BitmapData(64, 48, false, 0xFF204080));
    w->present(BitmapData(32, 20, false, 0xFF000000));  // a frame of another size
    w->present(BitmapData(0, 0));
}

}  // namespace
}  // namespace rt
