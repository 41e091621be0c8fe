// The platform's loaders reading the game's pictures, sounds and music out of
// protect.pack, and the archive the build ships.
#include <gtest/gtest.h>

#include <filesystem>

#include "assets/archive_table.h"
#include "platform/headless.h"
#include "shell/asset_table.h"
#include "tests/archive_fixture.h"
#include "tests/wav_bytes.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> png_bytes(const fs::path &scratch, int w, int h, uint32_t colour,
                               uint32_t first_pixel) {
    std::vector<uint32_t> pixels(size_t(w * h), colour);
    pixels[0] = first_pixel;
    EXPECT_TRUE(write_png_file(scratch.c_str(), w, h, pixels.data(), false));
    return read_bytes(scratch);
}

std::vector<uint8_t> ramp_wav(int samples) {
    return wav_bytes(22050, uint32_t(samples), 1, 16, [](uint32_t i) { return int(i % 50) * 300; });
}

std::vector<uint8_t> midi_bytes() {
    std::vector<uint8_t> mid = {'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                                1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, 12};
    mid.insert(mid.end(), {0, 0x90, 60, 100, 96, 0x80, 60, 0, 0, 0xFF, 0x2F, 0});
    return mid;
}

using ArchiveLoaders = ArchiveTest;

TEST_F(ArchiveLoaders, PictureSoundAndMusicComeFromTheArchive) {
    fresh_game();
    const fs::path scratch = folder.dir / "scratch.png";
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00;
    // The picture, and its companion making the first pixel see-through.
    auto picture = png_bytes(scratch, 4, 3, red, red);
    auto mask = png_bytes(scratch, 4, 3, 0xFFFFFFFF, 0xFF000000);
    auto sheet = png_bytes(scratch, 50, 25, green, green);
    write_archive(folder.data() / "protect.pack",
                  {file_entry("haikei01.png", picture), file_entry("haikei01_a.png", mask),
                   file_entry("burokku01.png", sheet), file_entry("hane.wav", ramp_wav(2205)),
                   file_entry("title.mid", midi_bytes())});
    // Loose files beside the archive are never used.
    write_bytes(folder.data() / "protect" / "haikei01.png", sheet);
    write_bytes(folder.data() / "protect" / "other.png", picture);

    ImageHandle image = load_image("プログラム\\protect\\haikei01.png");
    ASSERT_GE(image, 0);
    draw_image(10, 10, image, 1);
    EXPECT_EQ(headless_pixel(10, 10) & 0xFFFFFF, 0u); // masked out by the companion
    EXPECT_EQ(headless_pixel(11, 10) & 0xFFFFFF, red & 0xFFFFFF);
    EXPECT_EQ(headless_pixel(13, 12) & 0xFFFFFF, red & 0xFFFFFF);
    EXPECT_EQ(headless_pixel(14, 10) & 0xFFFFFF, 0u); // only 4 wide

    ImageHandle pieces[2] = {-1, -1};
    EXPECT_EQ(load_tile_sheet("プログラム\\protect\\burokku01.png", 2, 2, 1, 25, 25, pieces), 0);
    EXPECT_GE(pieces[0], 0);
    EXPECT_GE(pieces[1], 0);

    SoundHandle sound = load_sound("プログラム\\protect\\hane.wav", 3);
    ASSERT_GE(sound, 0);
    EXPECT_GE(headless_sound_passes(sound), 5); // a tenth of a second
    EXPECT_GE(load_music("プログラム\\protect\\title.mid"), 0);

    EXPECT_EQ(load_image("プログラム\\protect\\other.png"), -1);
    EXPECT_EQ(load_sound("プログラム\\protect\\none.wav", 3), -1);
}

// Each file of the asset table that cannot be loaded at start-up is named once, in
// loading order; the rest of the table loads all the same.
TEST_F(ArchiveLoaders, TableAssetsThatFailToLoadAreNamed) {
    fresh_game();
    write_archive(folder.data() / "protect.pack",
                  {file_entry("haikei02.png",
                              png_bytes(folder.dir / "scratch.png", 8, 8, 0xFF102030, 0xFF102030)),
                   file_entry("hane.wav", ramp_wav(2205)),
                   file_entry("koukaonn01.wav", text_bytes("not a sound"))});
    load_assets();
    EXPECT_GE(asset.haikei02, 0);
    EXPECT_GE(asset.hane, 0);
    ASSERT_EQ(missing_asset_count, 29);
    EXPECT_STREQ(missing_assets[0], "プログラム\\protect\\haikei01.png");
    EXPECT_STREQ(missing_assets[1], "プログラム\\protect\\haikei03.png");
    EXPECT_STREQ(missing_assets[12], "プログラム\\protect\\aitemu01.png"); // a tile sheet
    EXPECT_STREQ(missing_assets[22], "プログラム\\protect\\koukaonn01.wav");
    EXPECT_STREQ(missing_assets[28], "プログラム\\protect\\game.wav");

    FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    print_missing_assets(out);
    std::rewind(out);
    std::vector<std::string> lines;
    char line[512];
    while (std::fgets(line, sizeof line, out))
        lines.push_back(line);
    std::fclose(out);
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_EQ(lines[0],
              "zoruteka: cannot load プログラム\\protect\\haikei01.png; going on without it\n");
    EXPECT_EQ(lines[22],
              "zoruteka: cannot load プログラム\\protect\\koukaonn01.wav; going on without it\n");
}

#ifdef ZORUTEKA_AUDIO_DIR
// The archive the build puts in the game folder holds the asset folder byte for byte.
TEST_F(ArchiveLoaders, ShippedArchiveHoldsTheWholeAssetFolder) {
    const fs::path content = ZORUTEKA_AUDIO_DIR;
    const fs::path game_data = content.parent_path().parent_path() / "game" / "プログラム";
    if (!fs::exists(game_data / "protect.pack")) GTEST_SKIP() << "content not built";
    EXPECT_FALSE(fs::exists(game_data / "protect"))
        << "a loose asset folder ships beside the archive";
    // Read the way the game reads: from its own folder.
    fs::current_path(game_data.parent_path());
    int files = 0;
    for (const auto &entry : fs::directory_iterator(content)) {
        std::vector<uint8_t> bytes;
        std::string path = (fs::path("プログラム") / "protect" / entry.path().filename()).string();
        ASSERT_TRUE(read_asset_bytes(path.c_str(), bytes)) << path;
        EXPECT_EQ(bytes, read_bytes(entry.path())) << path;
        ++files;
    }
    EXPECT_GE(files, 31);
}
#endif

} // namespace
