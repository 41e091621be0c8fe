// The game's pictures as the content build draws them: their sizes, which ones are
// see-through, and the pieces whose shape the play rules depend on. Skipped when
// the content has not been built.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "state/asset_files.h"

namespace {

namespace fs = std::filesystem;

struct Picture {
    int width = 0, height = 0;
    bool has_alpha = false; // the file itself carries an alpha channel
    std::vector<uint8_t> rgba;

    uint8_t alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

std::optional<Picture> read_picture(const fs::path &path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    Picture p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.has_alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    p.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return p;
}

// build/content, found from the test program's own place (build/tests).
fs::path content_dir() {
#ifdef ZORUTEKA_BINARY_DIR
    return fs::path(ZORUTEKA_BINARY_DIR) / "content";
#else
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return exe.parent_path().parent_path() / "content";
#endif
}

// One rectangular piece of a tile sheet.
struct Piece {
    const Picture &sheet;
    int x0, y0, w, h;

    int visible_pixels() const {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                n += sheet.alpha(x, y) > 0;
        return n;
    }
    // The smallest box around the visible pixels, relative to the piece; w 0 if none.
    struct Box {
        int left, top, right, bottom;
    };
    Box visible_box() const {
        Box b{w, h, -1, -1};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (sheet.alpha(x0 + x, y0 + y) > 0) {
                    b.left = std::min(b.left, x);
                    b.top = std::min(b.top, y);
                    b.right = std::max(b.right, x);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }
    std::vector<uint8_t> pixels() const {
        std::vector<uint8_t> out;
        for (int y = y0; y < y0 + h; ++y) {
            auto row = sheet.rgba.begin() + (static_cast<size_t>(y) * sheet.width + x0) * 4;
            out.insert(out.end(), row, row + w * 4);
        }
        return out;
    }
};

Piece block_piece(const Picture &sheet, int code) {
    return {sheet, 25 * (code % 10), 25 * (code / 10), 25, 25};
}

class ContentPictures : public testing::Test {
  protected:
    void SetUp() override {
        protect_ = content_dir() / "protect";
        if (!fs::exists(protect_ / "burokku01.png"))
            GTEST_SKIP() << "pictures not built in " << protect_;
    }
    Picture load(const std::string &name) {
        auto p = read_picture(protect_ / name);
        if (!p) ADD_FAILURE() << name << " missing or unreadable";
        return p.value_or(Picture{});
    }
    fs::path protect_;
};

TEST_F(ContentPictures, EveryPictureHasItsSizeAndItsKindOfTransparency) {
    for (const AssetFile &e : asset_files) {
        if (!is_picture(e)) continue;
        SCOPED_TRACE(e.file);
        Picture p = load(e.file);
        EXPECT_EQ(p.width, e.width);
        // The settings sheet also holds the options item's two pieces below the six
        // loaded at start; the settings screen loads them when it is first shown.
        const int below = std::string(e.file) == "settei.png" ? 2 * 50 : 0;
        EXPECT_EQ(p.height, e.height + below);
        EXPECT_EQ(p.has_alpha, e.see_through);
        if (p.width == 0) continue;
        int clear = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                clear += p.alpha(x, y) == 0;
        if (e.see_through)
            EXPECT_GT(clear, 0) << "nothing see-through";
        else
            EXPECT_EQ(clear, 0) << "a background with holes";
    }
    // The staff roll is drawn from y 480 up to -3000 and held there, so it must be
    // at least 3480 high to fill the last screen.
    Picture roll = load("sutahhuroru.png");
    EXPECT_EQ(roll.width, 640);
    EXPECT_GE(roll.height, 3480);
    EXPECT_TRUE(roll.has_alpha);
}

TEST_F(ContentPictures, BlockSheetShowsEveryCodeWithItsOwnPicture) {
    Picture sheet = load("burokku01.png");
    ASSERT_EQ(sheet.width, 250);
    ASSERT_EQ(sheet.height, 250);
    // Every code the editor offers (0..56), the ghost (57) and the goal marker (70)
    // is visible on the sheet, and no two of them look the same.
    std::vector<int> codes;
    for (int k = 0; k <= 57; ++k)
        codes.push_back(k);
    codes.push_back(70);
    for (int k : codes)
        EXPECT_GT(block_piece(sheet, k).visible_pixels(), 60) << "code " << k;
    for (size_t a = 0; a < codes.size(); ++a)
        for (size_t b = a + 1; b < codes.size(); ++b)
            EXPECT_NE(block_piece(sheet, codes[a]).pixels(), block_piece(sheet, codes[b]).pixels())
                << "codes " << codes[a] << " and " << codes[b] << " look the same";
    // The codes without a rule still show something, so a stray code is seen.
    for (int k : {58, 69, 71, 99})
        EXPECT_GT(block_piece(sheet, k).visible_pixels(), 60);
}

TEST_F(ContentPictures, BallAndPaddlePiecesFitTheBounceRules) {
    Picture t = load("tamat.png");
    ASSERT_EQ(t.width, 50);
    ASSERT_EQ(t.height, 100);
    // Balls are placed by their top-left corner and bounce as about 10 pixels wide.
    for (int piece : {0, 1}) {
        SCOPED_TRACE(piece);
        Piece::Box b = Piece{t, 0, 25 * piece, 50, 25}.visible_box();
        EXPECT_EQ(b.left, 0);
        EXPECT_EQ(b.top, 0);
        EXPECT_GE(b.right, 8);
        EXPECT_LE(b.right, 11);
        EXPECT_GE(b.bottom, 8);
        EXPECT_LE(b.bottom, 11);
    }
    // The end cap is drawn at both ends of the body, 3 pixels higher; 15 pixels wide it
    // makes the paddle as wide as the window in which balls bounce.
    Piece::Box cap = Piece{t, 0, 50, 50, 25}.visible_box();
    EXPECT_EQ(cap.left, 0);
    EXPECT_EQ(cap.top, 0);
    EXPECT_GE(cap.right, 13);
    EXPECT_LE(cap.right, 16);
    // The body slice is drawn once per pixel of width: one column only.
    Piece::Box body = Piece{t, 0, 75, 50, 25}.visible_box();
    EXPECT_EQ(body.left, 0);
    EXPECT_EQ(body.right, 0);
    EXPECT_EQ(body.top, 0);
    EXPECT_GE(body.bottom, 5);
}

TEST_F(ContentPictures, EveryPieceOfTheOtherSheetsIsDrawn) {
    struct Sheet {
        const char *name;
        int piece_width, piece_height, pieces;
    };
    const Sheet table[] = {
        {"aitemu01.png", 100, 50, 7}, {"settei.png", 640, 50, 6}, {"sutezi150.png", 100, 50, 50},
        {"suuzi.png", 100, 100, 10},  {"mes.png", 640, 200, 2},
    };
    for (const Sheet &s : table) {
        Picture p = load(s.name);
        if (p.width == 0) continue;
        std::vector<std::vector<uint8_t>> seen;
        for (int i = 0; i < s.pieces; ++i) {
            Piece piece{p, 0, i * s.piece_height, s.piece_width, s.piece_height};
            EXPECT_GT(piece.visible_pixels(), 100) << s.name << " piece " << i;
            seen.push_back(piece.pixels());
        }
        // Stage icons, numerals, targets and items are told apart by their look.
        for (size_t a = 0; a < seen.size(); ++a)
            for (size_t b = a + 1; b < seen.size(); ++b)
                EXPECT_NE(seen[a], seen[b]) << s.name << " pieces " << a << " and " << b;
    }
}

TEST_F(ContentPictures, WindowIconIsDrawnBesideTheAssets) {
    auto icon = read_picture(content_dir() / "icon.png");
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->width, icon->height);
    EXPECT_GE(icon->width, 32);
}

} // namespace
