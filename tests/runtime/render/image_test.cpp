/*
 * Saves bitmaps into a temporary directory, loads them again from the file or from memory, and
 * compares size, transparency and pixels with what was put in. The fixture gives each test its own
 * directory before the body runs and deletes it afterwards, so the tests share no files. Failures
 * of the loaders and the saver show up as a false result, with a message in the optional error
 * string, and the last test walks through such cases.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/render/image.h"
#include "runtime/render/render_helpers.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

struct ImageTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id separates test runs going on at once, and the test name separates the
        // tests within one run.
        dir = fs::temp_directory_path() / ("tovina_render_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The error_code overload keeps a failed clean-up from throwing out of TearDown and
        // failing a test that passed.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::vector<char> bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(ImageTest, PngRoundTripKeepsEveryPixel) {
    BitmapData img(5, 3, true, 0u);
    const std::uint32_t pixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0x00000000,
                                    0x01020304, 0x7F102030, 0xFE445566, 0xFFFFFFFF, 0x00000000,
                                    0xC0A0B0C0, 0x40000000, 0xFF123456, 0x20FF00FF, 0xFF000000};
    for (int i = 0; i < 15; ++i) img.setPixel32(i % 5, i / 5, pixels[i]);
    const std::string path = (dir / "shot.png").string();
    std::string error;
    ASSERT_TRUE(savePng(img, path, &error)) << error;

    auto back = loadImageFile(path, &error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->width(), 5);
    ASSERT_EQ(back->height(), 3);
    EXPECT_TRUE(back->transparent());
    for (int i = 0; i < 15; ++i) {
        std::uint32_t want = pixels[i], got = back->getPixel32(i % 5, i / 5);
        // With alpha 0 expected, the comparison shrinks to the alpha byte: a decoded 0x00FFFFFF
        // passes, but 0x01000000 still fails.
        if ((want >> 24) == 0) want = 0, got &= 0xFF000000u;  // colour of invisible pixels is free
        EXPECT_EQ(got, want) << "pixel " << i;
    }

    // The same bytes decode from memory.
    const std::vector<char> file = bytes(path);
    auto fromMemory = loadImageMemory(file.data(), file.size(), &error);
    ASSERT_TRUE(fromMemory) << error;
    EXPECT_EQ(fromMemory->getPixel32(3, 1), back->getPixel32(3, 1));
}

TEST_F(ImageTest, OpaquePicturesAreWrittenAsRgb) {
    BitmapData img(300, 200, false, 0xFF000000);
    // The products spill into higher channels, for example y * 7 reaches 1393, but OR can't clear
    // bits, so alpha stays 0xFF and the picture stays opaque.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            img.setPixel32(
                x, y,
                0xFF000000u | std::uint32_t(x) << 16 | std::uint32_t(y * 7) << 8 | std::uint32_t(x ^ y));
    const std::string path = (dir / "rgb.png").string();
    std::string error;
    ASSERT_TRUE(savePng(img, path, &error)) << error;
    const std::vector<char> file = bytes(path);
    // In a PNG, the 8-byte signature, chunk length, chunk type, width and height take 24 bytes and
    // the bit depth one more, so the colour type is at offset 25.
    ASSERT_GT(file.size(), 26u);
    EXPECT_EQ(file[25], 2);  // colour type: RGB
    auto back = loadImageFile(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_FALSE(back->transparent());
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 3)
            ASSERT_EQ(back->getPixel32(x, y), img.getPixel32(x, y)) << x << "," << y;
    EXPECT_FALSE(savePng(img, (dir / "no" / "such" / "dir.png").string(), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ImageTest, OpaqueImagesLoadOpaque) {
    BitmapData img(4, 4, false, 0xFF336699);
    const std::string path = (dir / "opaque.png").string();
    ASSERT_TRUE(savePng(img, path));
    auto back = loadImageFile(path);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->transparent());
    EXPECT_EQ(back->getPixel32(2, 2), 0xFF336699);
}

TEST_F(ImageTest, JpegDecodes) {
    // Made here with SDL_image's own encoder: a flat colour survives JPEG closely.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(s);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 40, 90));
    const std::string path = (dir / "photo.jpg").string();
    // The result is stored so that the surface is freed before the assertion, which leaves the
    // test when it fails.
    const int saved = IMG_SaveJPG(s, path.c_str(), 95);
    SDL_FreeSurface(s);
    ASSERT_EQ(saved, 0) << "no JPEG encoder: " << IMG_GetError();

    std::string error;
    auto img = loadImageFile(path, &error);
    ASSERT_TRUE(img) << error;
    EXPECT_EQ(img->width(), 16);
    EXPECT_EQ(img->height(), 8);
    EXPECT_FALSE(img->transparent());
    // 200, 40, 90 is C8, 28, 5A in hex. The tolerance of 6 per channel absorbs the loss of JPEG at
    // quality 95.
    EXPECT_TRUE(test::near(img->getPixel32(8, 4), 0xFFC8285A, 6)) << std::hex << img->getPixel32(8, 4);
}

TEST_F(ImageTest, FailuresAreReportedNotThrown) {
    std::string error;
    EXPECT_FALSE(loadImageFile((dir / "missing.png").string(), &error));
    EXPECT_FALSE(error.empty());

    const char junk[] = "definitely not an image";
    error.clear();
    EXPECT_FALSE(loadImageMemory(junk, sizeof junk, &error));
    EXPECT_FALSE(error.empty());
    // No error string is passed here, so a failure must also work without one.
    EXPECT_FALSE(loadImageMemory(nullptr, 0));

    // The temporary stream is closed at the end of this statement, so the loader finds the
    // complete eight-byte signature on disk, with no chunks after it.
    std::ofstream(dir / "truncated.png", std::ios::binary) << "\x89PNG\r\n\x1a\n";
    EXPECT_FALSE(loadImageFile((dir / "truncated.png").string()));

    error.clear();
    EXPECT_FALSE(savePng(BitmapData(2, 2), (dir / "no_such_dir" / "x.png").string(), &error));
    EXPECT_FALSE(error.empty());
    // A picture without pixels is refused even though its directory exists.
    EXPECT_FALSE(savePng(BitmapData(0, 0), (dir / "empty.png").string()));
}

}  // namespace
}  // namespace rt
