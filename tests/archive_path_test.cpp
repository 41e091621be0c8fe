// How asset paths are normalised and how names become lookup keys.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "assets/archive_format.h"
#include "assets/asset_path.h"
#include "tests/archive_fixture.h"

namespace {

// Keys are upper-cased in ASCII only, so the folder has to be folded the same way before it is put
// in front of an expected key.
std::string working_folder_key() {
    char cwd[4096];
    EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
    return upper_ascii(cwd);
}

TEST(ArchivePath, NormalisesToAbsoluteUpperCasedForm) {
    GameFolder folder;
    const std::string here = working_folder_key();
    // For a folder "/A/B" this is "/A"; directly below the root it is empty, and the expected
    // "/X.WAV" still comes out right.
    const std::string parent = here.substr(0, here.rfind('/'));
    struct Case {
        const char *path;
        std::string expected;
    } cases[] = {
        {"プログラム\\protect\\haikei01.png", here + "/プログラム/PROTECT/HAIKEI01.PNG"},
        {"a/./b", here + "/A/B"},
        {"a//b\\\\c\\", here + "/A/B/C"},
        {"a/x/../b", here + "/A/B"},
        {"..\\x.wav", parent + "/X.WAV"},
        {".", here},
        {"/usr/Lib/../share", "/USR/SHARE"},
        {"/..", "/"},
        {"/../../a", "/A"},
        {"\\\\server\\share\\x", "/SERVER/SHARE/X"},
        {"/Éa/ｚz", "/ÉA/ｚZ"}, // only ASCII letters change
    };
    for (const Case &c : cases) {
        NormalisedPath out;
        EXPECT_TRUE(normalise_asset_path(c.path, out)) << c.path;
        EXPECT_EQ(out.key, c.expected) << c.path;
        // Folding swaps letters in place, so a byte position means the same in both forms.
        EXPECT_EQ(out.shown.size(), out.key.size()) << c.path;
    }
}

TEST(ArchivePath, ShownFormKeepsTheLettersAsGiven) {
    NormalisedPath out;
    ASSERT_TRUE(normalise_asset_path("/tmp/./Mixed/../Case.Png", out));
    EXPECT_EQ(out.shown, "/tmp/Case.Png");
    EXPECT_EQ(out.key, "/TMP/CASE.PNG");
}

TEST(ArchivePath, PathsOver255BytesAreRefused) {
    NormalisedPath out;
    EXPECT_TRUE(normalise_asset_path(("/" + std::string(254, 'a')).c_str(), out));
    EXPECT_EQ(out.key.size(), 255u);
    EXPECT_FALSE(normalise_asset_path(("/" + std::string(255, 'a')).c_str(), out));
    // Below the working folder what counts is the worked-out form the game names,
    // from the working folder on; above it or elsewhere, the whole path.
    GameFolder folder;
    const std::string here = working_folder_key();
    // One byte over the limit when counted from the working folder on; dropping the last byte
    // makes it fit, however long the folder's own path is.
    std::string name(256, 'b');
    EXPECT_FALSE(normalise_asset_path(name.c_str(), out));
    name.pop_back();
    EXPECT_TRUE(normalise_asset_path(name.c_str(), out));
    // The offset at which the working folder's part of the path ends.
    EXPECT_EQ(out.below, here.size());
    // 260 bytes as typed, but the limit applies after "x/.." has cancelled out.
    EXPECT_TRUE(normalise_asset_path(("x/../" + name).c_str(), out));
    EXPECT_TRUE(normalise_asset_path((folder.dir.string() + "/" + name).c_str(), out));
    const std::string parent = here.substr(0, here.rfind('/'));
    // Parent, slash and name come to exactly 256 bytes, one too many for a path counted whole.
    // Without its first letter the name just fits.
    const std::string above(256 - parent.size() - 1, 'c');
    EXPECT_FALSE(normalise_asset_path(("../" + above).c_str(), out));
    EXPECT_TRUE(normalise_asset_path(("../" + above.substr(1)).c_str(), out));
    EXPECT_EQ(out.below, std::string::npos);
    EXPECT_EQ(open_asset_file(("/" + std::string(255, 'a')).c_str()), -1);
}

// A unit is four bytes and at least one zero must follow the name, so the count is length / 4 + 1:
// "abc" fits in one unit, while "Abcd" needs a second for its zero.
TEST(ArchivePath, NameKeysTakeWholeUnitsWithATrailingZero) {
    using archive_format::make_name_key;
    using archive_format::NameKey;
    struct Case {
        const char *name;
        int units;
        const char *search_form;
    } cases[] = {
        {"abc", 1, "ABC"},
        {"Abcd", 2, "ABCD"},
        {"ゾ", 1, "ゾ"},   // 3 bytes
        {"ゾa", 2, "ゾA"}, // 4 bytes
        {"hane.wav", 3, "HANE.WAV"},
        {"dir\\rest", 1, "DIR"}, // a component ends at a separator
        {"", 1, ""},
    };
    for (const Case &c : cases) {
        NameKey key;
        // The full length is passed, separator included; the key has to stop at the separator by
        // itself.
        make_name_key(c.name, std::strlen(c.name), key);
        EXPECT_EQ(key.units, c.units) << c.name;
        std::string form(reinterpret_cast<const char *>(key.bytes.data()));
        EXPECT_EQ(form, c.search_form) << c.name;
        unsigned sum = 0;
        // Summed as unsigned char, so the bytes of non-ASCII letters add as 128 and up and not as
        // negative numbers. "ABC" gives 65 + 66 + 67 = 198.
        for (unsigned char b : form)
            sum += b;
        EXPECT_EQ(key.checksum, sum & 0xFFFF) << c.name;
        for (size_t i = form.size(); i < key.size(); ++i)
            EXPECT_EQ(key.bytes[i], 0) << c.name;
    }
}

TEST(ArchivePath, ScramblingFollowsTheFileOffsetNotTheReadStart) {
    const auto key = archive_format::build_archive_key();
    // Zero bytes come out as the key bytes applied to them. Forty of them run through the
    // twelve-byte key more than three times.
    std::vector<uint8_t> bytes(40, 0);
    // Offset 13 is one past a whole turn of the key, so the first byte must meet key[1]; counting
    // from the start of the buffer would give key[0].
    archive_format::scramble(bytes.data(), bytes.size(), 13, key);
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], key[(13 + i) % 12]) << i;
    // Twelve different key bytes, none equal to the fallback.
    for (int i = 0; i < 12; ++i) {
        EXPECT_NE(key[i], archive_format::fallback_key_byte);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(key[i], key[j]);
    }
}

} // namespace
