// Assets that pass every check of their format but would cost minutes or
// gigabytes: each kind has a budget the game's own content never comes near, and
// a file over it loads as -1, silently as a damaged file does (the game's start-up
// then prints its one line for it), and the refusal names the budget.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "assets/archive_writer.h"
#include "assets/asset_file.h"
#include "platform/asset_budget.h"
#include "platform/platform.h"
#include "shell/asset_table.h"
#include "tests/test_support.h"
#include "tests/wav_bytes.h"

namespace fs = std::filesystem;

namespace {

// 8-bit mono WAV of `seconds` of silence at `rate`.
std::vector<uint8_t> wav(double seconds, uint32_t rate = 8000, unsigned channels = 1,
                         unsigned bits = 8) {
    return wav_bytes(rate, uint32_t(seconds * rate), int(channels), int(bits));
}

// A format-0 MIDI: `notes` note-ons (each switched off by a later one of velocity
// 0), `ticks_apart` ticks from one to the next, 480 ticks a quarter note.
std::vector<uint8_t> midi(size_t notes, uint32_t ticks_apart) {
    std::vector<uint8_t> track;
    auto vlq = [&](uint32_t v) {
        uint8_t bytes[5];
        int n = 0;
        do {
            bytes[n++] = uint8_t(v & 0x7F);
            v >>= 7;
        } while (v);
        while (n--)
            track.push_back(uint8_t(bytes[n] | (n ? 0x80 : 0)));
    };
    for (size_t i = 0; i < notes; ++i) {
        vlq(i ? ticks_apart : 0);
        track.insert(track.end(), {0x90, uint8_t(40 + i % 40), uint8_t(i % 2 ? 0 : 100)});
    }
    vlq(0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> b = {'M', 'T', 'h', 'd',  0,    0,   0,   6,   0,
                              0,   0,   1,   0x01, 0xE0, 'M', 'T', 'r', 'k'};
    uint32_t len = uint32_t(track.size());
    b.insert(b.end(), {uint8_t(len >> 24), uint8_t(len >> 16), uint8_t(len >> 8), uint8_t(len)});
    b.insert(b.end(), track.begin(), track.end());
    return b;
}

struct Loaded {
    int handle;
    std::string said;    // on stderr
    std::string refusal; // the budget's note
};

Loaded load_with(const std::function<int()> &load) {
    kit::over_budget("", "");
    testing::internal::CaptureStderr();
    int handle = load();
    std::string said = testing::internal::GetCapturedStderr();
    std::string refusal = kit::last_budget_refusal();
    return {handle, said, refusal == ": " ? "" : refusal};
}

// One file of a table: whether it loads within its kind's budget.
struct BudgetCase {
    const char *name;
    std::vector<uint8_t> bytes;
    bool loads;
};

// Nothing is said on stderr by the load itself: one within its budget answers a
// handle, one over it answers -1 with the budget's one-line note naming the file.
void expect_within_budget_or_refused(const std::string &path, const Loaded &l, bool loads) {
    EXPECT_EQ(l.said, "");
    if (loads) {
        EXPECT_GE(l.handle, 0);
        EXPECT_EQ(l.refusal, "");
    } else {
        EXPECT_EQ(l.handle, -1);
        EXPECT_EQ(l.refusal.rfind(path + ": ", 0), 0u) << l.refusal;
    }
}

class HostileAssets : public testing::Test {
  protected:
    GameFolder folder;
    void SetUp() override { fresh_game(); }
    std::string put(const std::string &name, const std::vector<uint8_t> &bytes) {
        write_bytes(folder.data() / "protect" / name, bytes);
        return "プログラム\\protect\\" + name;
    }
};

} // namespace

TEST_F(HostileAssets, ASoundOverItsBudgetLoadsAsMinusOneWithOneLine) {
    const BudgetCase cases[] = {
        {"short.wav", wav(2), true},
        {"long_enough.wav", wav(29.5), true},
        {"too_long.wav", wav(31), false},
        {"too_long_slow.wav", wav(600, 1000), false},
        // Within 30 s by its rate, but a file larger than any sound of ours.
        {"too_big.wav", wav(25, 192000, 2, 16), false},
    };
    for (const BudgetCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = put(c.name, c.bytes);
        Loaded l = load_with([&] { return load_sound(path.c_str(), 3, 0); });
        expect_within_budget_or_refused(path, l, c.loads);
    }
}

TEST_F(HostileAssets, AMusicOverItsBudgetLoadsAsMinusOneWithOneLine) {
    const BudgetCase cases[] = {
        {"ordinary.mid", midi(2000, 120), true},
        {"busy_chord.mid", midi(kit::most_events_in_stretch, 0), true},
        // Well formed, but more events than any music of ours.
        {"endless.mid", midi(kit::most_music_events + 1, 10), false},
        // A thousand and more notes struck at once: one audio buffer's worth of work.
        {"cluster.mid", midi(kit::most_events_in_stretch + 1, 0), false},
        {"too_big.mid", midi(kit::largest_music_file / 4, 10), false},
    };
    for (const BudgetCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = put(c.name, c.bytes);
        Loaded l = load_with([&] { return load_music(path.c_str()); });
        expect_within_budget_or_refused(path, l, c.loads);
    }
}

TEST_F(HostileAssets, AllPicturesTogetherStayWithinTheirBudget) {
    // 4000 x 3000: 48 MB decoded, inside the size limits of one picture.
    std::vector<uint32_t> pixels(size_t(4000) * 3000, 0xFF000000u);
    fs::path file = folder.data() / "protect" / "big.png";
    ASSERT_TRUE(write_png_file(file.c_str(), 4000, 3000, pixels.data(), false));
    std::vector<uint32_t>().swap(pixels);
    // Its pixels and its file's bytes are what it holds.
    const uint64_t one = uint64_t(4000) * 3000 * 4 + fs::file_size(file);
    const int fit = int(kit::asset_memory_budget / one);
    for (int i = 0; i < fit; ++i)
        EXPECT_GE(load_image("プログラム\\protect\\big.png", 0), 0) << i;
    Loaded over = load_with([] { return load_image("プログラム\\protect\\big.png", 0); });
    EXPECT_EQ(over.handle, -1);
    EXPECT_NE(over.refusal.find("big.png"), std::string::npos) << over.refusal;
    // A small one still fits beside them, and a fresh start has the whole budget.
    std::vector<uint32_t> small(64 * 64, 0xFF102030u);
    ASSERT_TRUE(write_png_file((folder.data() / "protect" / "small.png").c_str(), 64, 64,
                               small.data(), false));
    EXPECT_GE(load_image("プログラム\\protect\\small.png", 0), 0);
    fresh_game();
    EXPECT_GE(load_image("プログラム\\protect\\big.png", 0), 0);
}

// Pictures, sounds and musics share one memory budget, counted by what each holds:
// a sound its file and its mixed samples. Whatever files pass the other budgets,
// all of them together stay within it, and a fresh start has the whole of it again.
TEST_F(HostileAssets, AllAssetsTogetherStayWithinOneMemoryBudget) {
    // 29 s of 44.1 kHz 16-bit stereo: within every budget of one sound.
    std::string path = put("long.wav", wav(29, 44100, 2, 16));
    const uint64_t file = fs::file_size(folder.data() / "protect" / "long.wav");
    const uint64_t one = file + 29 * kit::mixer_bytes_per_second;
    const int fit = int(kit::asset_memory_budget / one);
    ASSERT_GT(fit, 2);
    ASSERT_LT(fit, 60); // within the sound table
    for (int i = 0; i < fit; ++i)
        ASSERT_GE(load_sound(path.c_str(), 1, 0), 0) << i;
    EXPECT_LE(kit::memory_budget_used(), kit::asset_memory_budget);
    Loaded over = load_with([&] { return load_sound(path.c_str(), 1, 0); });
    EXPECT_EQ(over.handle, -1);
    EXPECT_NE(over.refusal.find("all assets together may hold"), std::string::npos) << over.refusal;

    // What is left is shared with the pictures: one larger than the rest is refused.
    const uint64_t left = kit::asset_memory_budget - kit::memory_budget_used();
    const int side = int(std::sqrt(double(left) / 4)) + 8;
    std::vector<uint32_t> pixels(size_t(side) * side, 0xFF000000u);
    ASSERT_TRUE(write_png_file((folder.data() / "protect" / "wide.png").c_str(), side, side,
                               pixels.data(), false));
    Loaded picture = load_with([] { return load_image("プログラム\\protect\\wide.png", 0); });
    EXPECT_EQ(picture.handle, -1);
    EXPECT_NE(picture.refusal.find(std::to_string(side) + "x" + std::to_string(side) + " pixels"),
              std::string::npos)
        << picture.refusal;

    fresh_game();
    EXPECT_EQ(kit::memory_budget_used(), 0u);
    EXPECT_GE(load_image("プログラム\\protect\\wide.png", 0), 0);
    EXPECT_GE(load_sound(path.c_str(), 1, 0), 0);
}

// The start-up's line about an asset it goes without says which budget refused it.
TEST_F(HostileAssets, TheStartUpLineNamesTheBudget) {
    put("hane.wav", wav(31));
    load_assets();
    FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    print_missing_assets(out);
    std::rewind(out);
    std::string said;
    char line[512];
    while (std::fgets(line, sizeof line, out))
        if (std::strstr(line, "hane.wav")) said = line;
    std::fclose(out);
    EXPECT_EQ(said, "zoruteka: cannot load プログラム\\protect\\hane.wav (31 s of sound, more than "
                    "the 30 s a sound may last); going on without it\n");
}

TEST_F(HostileAssets, AnArchivedAssetOverItsBudgetIsRefusedOnItsRecordedSize) {
    // A compressed member of 40 MB that packs into a few kilobytes: refused by the
    // size its record gives, without unpacking it.
    std::vector<uint8_t> music = midi(10, 10);
    music.resize(size_t(40) << 20, 0);
    std::string error;
    std::vector<PackEntry> entries(1);
    entries[0].path = "title.mid";
    entries[0].bytes = std::move(music);
    std::vector<uint8_t> archive = build_archive(entries, PackOptions{}, error);
    ASSERT_FALSE(archive.empty()) << error;
    EXPECT_LT(archive.size(), size_t(1) << 20);
    write_bytes(folder.data() / "protect.pack", archive);
    fs::remove_all(folder.data() / "protect");
    close_all_asset_files();
    set_archive_extension("pack");

    bool too_large = false;
    EXPECT_EQ(open_asset_file_within("プログラム\\protect\\title.mid", 1 << 20, too_large), -1);
    EXPECT_TRUE(too_large);
    Loaded l = load_with([] { return load_music("プログラム\\protect\\title.mid"); });
    EXPECT_EQ(l.handle, -1);
    EXPECT_NE(l.refusal.find("larger than"), std::string::npos) << l.refusal;
    // The same member within a larger limit opens.
    int handle = open_asset_file_within("プログラム\\protect\\title.mid", 64 << 20, too_large);
    EXPECT_GE(handle, 0);
    EXPECT_FALSE(too_large);
    close_asset_file(handle);
    close_all_asset_files();
}
