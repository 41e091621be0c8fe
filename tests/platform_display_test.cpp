// How the picture meets the player's screen: where it lands in a scaled window or
// on the whole display, where the pointer falls in it, and the remembered choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/display.h"
#include "tests/test_support.h"

namespace {

TEST(DisplayFit, PictureFillsTheLargestAspectKeptRectangle) {
    struct Case {
        int window_w, window_h;
        PictureFit fit;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},       // 1x: untouched
        {1280, 960, {0, 0, 1280, 960}},     // --scale 2
        {3840, 2880, {0, 0, 3840, 2880}},   // --scale 6
        {1920, 1080, {240, 0, 1440, 1080}}, // wide display: borders left and right
        {1024, 768, {0, 0, 1024, 768}},     // 4:3 display, not a whole multiple
        {1280, 1024, {0, 32, 1280, 960}},   // 5:4: borders above and below
        {800, 600, {0, 0, 800, 600}},
        {641, 480, {0, 0, 640, 480}}, // one spare column stays black
        {0, 0, {0, 0, 640, 480}},     // a window not there yet: nothing changes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.window_w << "x" << c.window_h);
        PictureFit fit = fit_picture(c.window_w, c.window_h);
        EXPECT_EQ(fit.x, c.fit.x);
        EXPECT_EQ(fit.y, c.fit.y);
        EXPECT_EQ(fit.w, c.fit.w);
        EXPECT_EQ(fit.h, c.fit.h);
    }
}

// The paddle follows the pointer exactly: every window pixel answers the picture
// pixel drawn there, and outside the picture the count goes on unclamped.
TEST(DisplayFit, PointerIsAnsweredInThePicturesPixels) {
    struct Case {
        int window_w, window_h, wx, wy, x, y;
    };
    const Case cases[] = {
        {640, 480, 320, 240, 320, 240},
        {1280, 960, 0, 0, 0, 0},
        {1280, 960, 1, 1, 0, 0},
        {1280, 960, 2, 959, 1, 479},
        {1280, 960, 1279, 3, 639, 1},
        {1920, 1440, 5, 5, 1, 1},
        {1920, 1080, 240, 0, 0, 0},
        {1920, 1080, 239, 0, -1, 0},
        {1920, 1080, 1680, 1079, 640, 479},
        {1280, 960, -1, -3, -1, -2},
        {1280, 960, 1400, 1000, 700, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.window_w << "x" << c.window_h << " at " << c.wx << "," << c.wy);
        int x = 0, y = 0;
        window_to_picture(fit_picture(c.window_w, c.window_h), c.wx, c.wy, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// The window is lowered to the largest whole scale that lies inside the display's
// usable area; a display of unknown size keeps what was asked.
TEST(DisplayFit, TooLargeAScaleIsLoweredToTheLargestThatFits) {
    struct Case {
        int asked, usable_w, usable_h, scale;
    } cases[] = {
        {3, 1920, 1080, 2}, // 1920x1440 is too tall
        {3, 1920, 1440, 3}, // exactly the display
        {2, 1920, 1080, 2}, {4, 2560, 1440, 3},
        {6, 3840, 2160, 4}, {4, 3840, 1080, 2}, // a wide but low display: the height decides
        {3, 1280, 2000, 2},                     // a tall narrow one: the width decides
        {1, 800, 600, 1},   {2, 639, 479, 1},   // nothing fits: the smallest window
        {5, 0, 0, 5},       {5, -1, 900, 5},    // size unknown
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked << " on " << c.usable_w << "x" << c.usable_h);
        EXPECT_EQ(fitting_scale(c.asked, c.usable_w, c.usable_h), c.scale);
    }
}

TEST(DisplayFit, LoweringTheChoiceIsSaidAndKeepsTheRest) {
    std::FILE *err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    DisplayChoice choice{3, true, true};
    EXPECT_TRUE(fit_choice_to_display(choice, 1920, 1080, err));
    EXPECT_EQ(choice.scale, 2);
    EXPECT_TRUE(choice.fullscreen);
    EXPECT_TRUE(choice.smooth);
    EXPECT_FALSE(fit_choice_to_display(choice, 1920, 1080, err)); // it fits now: nothing said
    std::rewind(err);
    char text[512] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, err);
    std::fclose(err);
    std::string said(text, n);
    EXPECT_NE(said.find("1920x1440"), std::string::npos) << said;
    EXPECT_NE(said.find("1920x1080"), std::string::npos) << said;
    EXPECT_NE(said.find("using 2"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

class DisplayConfig : public testing::Test {
  protected:
    GameFolder folder;
    std::string path = (folder.dir / "config" / "zoruteka" / "display.conf").string();

    void write(const std::string &text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }
};

TEST_F(DisplayConfig, TheChoiceComesBackAtTheNextStart) {
    DisplayChoice written{3, true, true};
    ASSERT_TRUE(write_display_config(path, written));
    DisplayChoice read;
    EXPECT_TRUE(read_display_config(path, read));
    EXPECT_EQ(read.scale, 3);
    EXPECT_TRUE(read.fullscreen);
    EXPECT_FALSE(read.smooth); // asked for each time, never remembered
}

TEST_F(DisplayConfig, MissingFileKeepsTheDefaults) {
    DisplayChoice read;
    EXPECT_TRUE(read_display_config(path, read));
    EXPECT_EQ(read.scale, 1);
    EXPECT_FALSE(read.fullscreen);
}

TEST_F(DisplayConfig, BadOrForeignFilesAreIgnored) {
    const char *files[] = {
        "",
        "scale 2\nfullscreen 0\n",                              // no heading: not ours
        "# ゾルテカ display settings\nscale 9\nfullscreen 0\n", // out of range
        "# ゾルテカ display settings\nscale 2\n",               // incomplete
        "# ゾルテカ display settings\nscale two\nfullscreen 0\n",
        "# ゾルテカ display settings\nscale 2\nfullscreen 0\nvolume 3\n",
        "# ゾルテカ display settings\nscale 2 3\nfullscreen 0\n",
    };
    for (const char *text : files) {
        SCOPED_TRACE(text);
        write(text);
        DisplayChoice read;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(read_display_config(path, read));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(read.scale, 1);
        EXPECT_FALSE(read.fullscreen);
    }
    std::filesystem::remove(path);
    std::filesystem::create_directories(path); // a folder where the file should be
    DisplayChoice read;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(read_display_config(path, read));
    testing::internal::GetCapturedStderr();
}

TEST_F(DisplayConfig, LivesUnderTheUsersConfigurationFolder) {
    std::string old_config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(display_config_path(), "/tmp/cfg/zoruteka/display.conf");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(display_config_path(), "/home/player/.config/zoruteka/display.conf");
    setenv("XDG_CONFIG_HOME", "relative/path", 1); // not absolute: not to be trusted
    EXPECT_EQ(display_config_path(), "/home/player/.config/zoruteka/display.conf");
    if (old_config.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", old_config.c_str(), 1);
    setenv("HOME", old_home.c_str(), 1);
}

} // namespace

namespace {

// Sharp scaling shows, in every pixel of the rectangle, the picture pixel under
// that pixel's top-left corner; the borders are left as they were.
TEST(DisplayScale, EveryPixelShowsThePicturePixelUnderIt) {
    std::vector<uint32_t> picture(640 * 480);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    for (auto [w, h] :
         {std::pair{1280, 960}, {1920, 1440}, {1920, 1080}, {1024, 768}, {800, 600}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        std::vector<uint32_t> out(size_t(w) * h, 0x12345678u);
        PictureFit fit = fit_picture(w, h);
        scale_picture_sharp(picture.data(), out.data(), w, fit);
        int wrong = 0, border_touched = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint32_t got = out[size_t(y) * w + x];
                bool inside = x >= fit.x && x < fit.x + fit.w && y >= fit.y && y < fit.y + fit.h;
                if (!inside) {
                    border_touched += got != 0x12345678u;
                    continue;
                }
                int px = 0, py = 0;
                window_to_picture(fit, x, y, &px, &py);
                wrong += got != picture[size_t(py) * 640 + px];
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(border_touched, 0);
    }
}

} // namespace
