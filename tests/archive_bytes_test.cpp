// The archive format pinned down byte by byte: archives assembled here from the
// format's tables at fixed offsets (no shared writer code), the packer's output
// read back at fixed offsets, and damaged members that must be refused before
// anything is allocated for them. The scrambling key is written out as numbers,
// so a change to the key building on both sides at once still shows.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "assets/archive_table.h"
#include "tests/archive_fixture.h"

namespace fs = std::filesystem;

namespace {

// The key built from the default byte 0xA7, position by position.
constexpr uint8_t game_key[12] = {0x58, 0x7A, 0x3D, 0xCA, 0x85, 0xD2,
                                  0x4F, 0x21, 0xF4, 0x7F, 0xE9, 0x4D};
constexpr uint8_t fallback_byte = 0x3C;

// A growing byte image with little-endian fields put at fixed offsets.
struct Image {
    std::vector<uint8_t> bytes;
    void put8(size_t at, uint8_t v) {
        if (bytes.size() < at + 1) bytes.resize(at + 1, 0);
        bytes[at] = v;
    }
    void put16(size_t at, uint16_t v) {
        put8(at, uint8_t(v));
        put8(at + 1, uint8_t(v >> 8));
    }
    void put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            put8(at + i, uint8_t(v >> (8 * i)));
    }
    void text(size_t at, const std::string &s) {
        for (size_t i = 0; i < s.size(); ++i)
            put8(at + i, uint8_t(s[i]));
    }
    uint16_t get16(size_t at) const { return uint16_t(bytes[at] | bytes[at + 1] << 8); }
    uint32_t get32(size_t at) const {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    }
    std::string text_at(size_t at, size_t n) const {
        return std::string(bytes.begin() + long(at), bytes.begin() + long(at + n));
    }
    // XOR with key byte (file offset mod 12): scrambles and descrambles alike.
    void scramble(const uint8_t key[12]) {
        for (size_t o = 0; o < bytes.size(); ++o)
            bytes[o] ^= key[o % 12];
    }
    void scramble_with(uint8_t b) {
        for (uint8_t &x : bytes)
            x ^= b;
    }
};

// Version 3: "hane.wav" stored plainly (7 bytes) and "Sub/z.bin" compressed (13 bytes).
//   0  header                     24  data: "stored!"   31  CompressedBlock (16 bytes)
//   47 table: names at +0, file table at +72 (44-byte records), directories at +248.
constexpr size_t v3_table = 47, v3_files = v3_table + 72, v3_dirs = v3_table + 248;
constexpr size_t v3_hane_record = v3_files + 44, v3_z_record = v3_files + 132;
constexpr size_t v3_block = 31;

Image version3_archive() {
    Image a;
    a.text(0, "DX");
    a.put16(2, 3);    // version
    a.put32(4, 280);  // table size
    a.put32(8, 24);   // data start
    a.put32(12, 47);  // table start
    a.put32(16, 72);  // file table offset
    a.put32(20, 248); // directory table offset

    a.text(24, "stored!");
    // Escape 0x20. "a"; a reference of length 10 at distance 1 whose code 0x31 lies
    // above the escape and so stands for 0x30; "b"; the escape twice for itself.
    a.put32(31, 13); // unpacked size
    a.put32(35, 16); // packed size, head included
    a.put8(39, 0x20);
    const uint8_t stream[] = {'a', 0x20, 0x31, 0x00, 'b', 0x20, 0x20};
    for (size_t i = 0; i < sizeof stream; ++i)
        a.put8(40 + i, stream[i]);

    const size_t t = v3_table;
    a.put16(t + 0, 1); // the root's name: empty, one unit
    a.put16(t + 2, 0);
    a.put16(t + 12, 3); // "HANE.WAV": 8 bytes, 3 units
    a.put16(t + 14, 568);
    a.text(t + 16, "HANE.WAV");
    a.text(t + 28, "hane.wav");
    a.put16(t + 40, 1); // "SUB"
    a.put16(t + 42, 234);
    a.text(t + 44, "SUB");
    a.text(t + 48, "Sub");
    a.put16(t + 52, 2); // "Z.BIN": 5 bytes, 2 units
    a.put16(t + 54, 353);
    a.text(t + 56, "Z.BIN");
    a.text(t + 64, "z.bin");

    auto record = [&](size_t at, uint32_t name, uint32_t attributes, uint32_t address,
                      uint32_t size, uint32_t packed) {
        a.put32(at, name);
        a.put32(at + 4, attributes);
        a.put32(at + 32, address);
        a.put32(at + 36, size);
        a.put32(at + 40, packed);
    };
    const size_t f = v3_files;
    record(f + 0, 0, 0x10, 0, 0, 0xFFFFFFFF);    // the root
    record(f + 44, 12, 0x20, 0, 7, 0xFFFFFFFF);  // hane.wav, stored
    record(f + 88, 40, 0x10, 16, 0, 0xFFFFFFFF); // Sub, its directory record at 16
    record(f + 132, 52, 0x20, 7, 13, 16);        // z.bin, a 16-byte block

    const size_t d = v3_dirs;
    a.put32(d + 0, 0); // root: own entry, parent, count, first entry
    a.put32(d + 4, 0xFFFFFFFF);
    a.put32(d + 8, 2);
    a.put32(d + 12, 44);
    a.put32(d + 16, 88); // Sub
    a.put32(d + 20, 0);
    a.put32(d + 24, 1);
    a.put32(d + 28, 132);
    EXPECT_EQ(a.bytes.size(), 47u + 280u);
    return a;
}

// Version 1: 40-byte records and no packed size; "a.txt" holds "v1!".
Image version1_archive() {
    Image a;
    a.text(0, "DX");
    a.put16(2, 1);
    a.put32(4, 128);
    a.put32(8, 24);
    a.put32(12, 27);
    a.put32(16, 32);
    a.put32(20, 112);
    a.text(24, "v1!");
    const size_t t = 27;
    a.put16(t + 0, 1);
    a.put16(t + 12, 2); // "A.TXT"
    a.put16(t + 14, 367);
    a.text(t + 16, "A.TXT");
    a.text(t + 24, "a.txt");
    a.put32(t + 32 + 4, 0x10); // the root's record
    a.put32(t + 72, 12);       // a.txt
    a.put32(t + 72 + 4, 0x20);
    a.put32(t + 72 + 32, 0);
    a.put32(t + 72 + 36, 3);
    a.put32(t + 112 + 4, 0xFFFFFFFF); // the root's directory
    a.put32(t + 112 + 8, 1);
    a.put32(t + 112 + 12, 40);
    EXPECT_EQ(a.bytes.size(), 27u + 128u);
    return a;
}

using ArchiveBytes = ArchiveTest;

TEST_F(ArchiveBytes, HandAssembledArchivesAreRead) {
    Image v3 = version3_archive();
    v3.scramble(game_key);
    write_bytes(folder.data() / "protect.pack", v3.bytes);
    EXPECT_EQ(asset_text("プログラム\\protect\\hane.wav"), "stored!");
    EXPECT_EQ(asset_text("プログラム\\protect\\HANE.WAV"), "stored!");
    EXPECT_EQ(asset_text("プログラム\\protect\\sub\\Z.bin"), std::string(11, 'a') + "b ");
    EXPECT_EQ(asset_text("プログラム\\protect\\z.bin"), "(none)"); // it lies in Sub
    EXPECT_EQ(asset_text("プログラム\\protect\\sub"), "(none)");   // a folder

    close_all_asset_files();
    Image v1 = version1_archive();
    v1.scramble(game_key);
    write_bytes(folder.data() / "protect.pack", v1.bytes);
    EXPECT_EQ(asset_text("プログラム\\protect\\a.txt"), "v1!");

    close_all_asset_files();
    Image fallback = version1_archive();
    fallback.scramble_with(fallback_byte);
    write_bytes(folder.data() / "protect.pack", fallback.bytes);
    EXPECT_EQ(asset_text("プログラム\\protect\\a.txt"), "v1!");

    close_all_asset_files();
    Image v4 = version1_archive();
    v4.put16(2, 4); // newer than the reader knows: no archive at all
    v4.scramble(game_key);
    write_bytes(folder.data() / "protect.pack", v4.bytes);
    write_bytes(folder.data() / "protect" / "a.txt", text_bytes("loose"));
    EXPECT_EQ(asset_text("プログラム\\protect\\a.txt"), "loose");
}

TEST_F(ArchiveBytes, PackerOutputSitsAtTheFormatsOffsets) {
    PackOptions stored;
    stored.compress = false;
    std::string error;
    Image a;
    a.bytes =
        build_archive({file_entry("b.txt", "xyz"), file_entry("A.txt", "hello")}, stored, error);
    ASSERT_EQ(a.bytes.size(), 232u) << error;
    a.scramble(game_key);
    // Header.
    EXPECT_EQ(a.text_at(0, 2), "DX");
    EXPECT_EQ(a.get16(2), 3);
    EXPECT_EQ(a.get32(4), 200u);  // table size
    EXPECT_EQ(a.get32(8), 24u);   // data start
    EXPECT_EQ(a.get32(12), 32u);  // table start
    EXPECT_EQ(a.get32(16), 52u);  // file table
    EXPECT_EQ(a.get32(20), 184u); // directory table
    // Data, in the order of the search forms.
    EXPECT_EQ(a.text_at(24, 8), "helloxyz");
    // Names: the root's, then "A.txt" and "b.txt", each 2 units.
    const size_t t = 32;
    EXPECT_EQ(a.get16(t), 1);
    EXPECT_EQ(a.get16(t + 2), 0);
    EXPECT_EQ(a.get16(t + 12), 2);
    EXPECT_EQ(a.get16(t + 14), 367);
    EXPECT_EQ(a.text_at(t + 16, 16), std::string("A.TXT\0\0\0A.txt\0\0\0", 16));
    EXPECT_EQ(a.get16(t + 32), 2);
    EXPECT_EQ(a.get16(t + 34), 368);
    EXPECT_EQ(a.text_at(t + 36, 16), std::string("B.TXT\0\0\0b.txt\0\0\0", 16));
    // File records: name, attributes, address, size, packed size.
    struct Record {
        size_t at;
        uint32_t name, attributes, address, size;
    } records[] = {{0, 0, 0x10, 0, 0}, {44, 12, 0x20, 0, 5}, {88, 32, 0x20, 5, 3}};
    for (const Record &r : records) {
        const size_t at = t + 52 + r.at;
        EXPECT_EQ(a.get32(at), r.name) << r.at;
        EXPECT_EQ(a.get32(at + 4), r.attributes) << r.at;
        EXPECT_EQ(a.get32(at + 32), r.address) << r.at;
        EXPECT_EQ(a.get32(at + 36), r.size) << r.at;
        EXPECT_EQ(a.get32(at + 40), 0xFFFFFFFFu) << r.at;
    }
    // The root's directory: own entry, no parent, two entries from record 44.
    EXPECT_EQ(a.get32(t + 184), 0u);
    EXPECT_EQ(a.get32(t + 188), 0xFFFFFFFFu);
    EXPECT_EQ(a.get32(t + 192), 2u);
    EXPECT_EQ(a.get32(t + 196), 44u);
}

TEST_F(ArchiveBytes, PackerCompressedBlockHeadAndRecords) {
    std::string error;
    Image a;
    a.bytes = build_archive({file_entry("z", std::vector<uint8_t>(1000, 0))}, {}, error);
    ASSERT_FALSE(a.bytes.empty()) << error;
    a.scramble(game_key);
    const uint32_t table = a.get32(12), files = table + a.get32(16);
    const size_t record = files + 44; // after the root's
    const uint32_t packed = a.get32(record + 40);
    ASSERT_NE(packed, 0xFFFFFFFFu);
    EXPECT_EQ(a.get32(record + 36), 1000u);
    const size_t block = a.get32(8) + a.get32(record + 32);
    EXPECT_EQ(a.get32(block), 1000u);
    EXPECT_EQ(a.get32(block + 4), packed);
    EXPECT_LT(packed, 100u);
    // Version 1 of the same: 40-byte records, the data stored as it is.
    PackOptions v1;
    v1.version = 1;
    Image b;
    b.bytes = build_archive({file_entry("z", "plain")}, v1, error);
    b.scramble(game_key);
    EXPECT_EQ(b.get16(2), 1);
    EXPECT_EQ(b.get32(20) - b.get32(16), 80u); // two 40-byte records
    EXPECT_EQ(b.text_at(24, 5), "plain");
}

// Damaged entries whose members would need more memory than their archive could
// ever unpack to are refused as they are opened, as are members reaching past the
// end of the file.
TEST_F(ArchiveBytes, MembersTheArchiveCannotHoldAreRefused) {
    struct Damage {
        const char *what;
        const char *member;
        size_t at;
        uint32_t value;
    } damages[] = {
        {"entry claims 4 GB, head 13 bytes", "sub\\z.bin", v3_z_record + 36, 0xFFFFFFF0},
        {"head claims another size", "sub\\z.bin", v3_block, 14},
        {"head claims another block size", "sub\\z.bin", v3_block + 4, 17},
        {"block reaches past the file", "sub\\z.bin", v3_z_record + 40, 400},
        {"block shorter than its head", "sub\\z.bin", v3_z_record + 40, 8},
        {"stored member past the file", "hane.wav", v3_hane_record + 36, 0x7FFFFFFF},
        {"stored member far away", "hane.wav", v3_hane_record + 32, 0xFFFFFF00},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        close_all_asset_files();
        Image a = version3_archive();
        a.put32(d.at, d.value);
        a.scramble(game_key);
        write_bytes(folder.data() / "protect.pack", a.bytes);
        EXPECT_EQ(open_asset_file((std::string("プログラム/protect/") + d.member).c_str()), -1);
    }
    // Head and entry agreeing on more than 7 stream bytes could ever give (each
    // reference of four bytes gives at most 8195).
    close_all_asset_files();
    Image a = version3_archive();
    const uint32_t too_big = 7 * 8195;
    a.put32(v3_z_record + 36, too_big);
    a.put32(v3_block, too_big);
    a.scramble(game_key);
    write_bytes(folder.data() / "protect.pack", a.bytes);
    EXPECT_EQ(open_asset_file("プログラム/protect/sub/z.bin"), -1);
    // The undamaged member beside them still reads.
    EXPECT_EQ(asset_text("プログラム/protect/hane.wav"), "stored!");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif
#else
constexpr bool address_sanitizer = false;
#endif

// A member whose sizes all agree and that could unpack that large, but for which
// there is no memory: the open fails like any other, the process goes on.
TEST_F(ArchiveBytes, NoMemoryForAMemberFailsItsOpen) {
    if (address_sanitizer) GTEST_SKIP() << "the address sanitizer needs the address space";
    // A 1 MB block claiming 1.5 GB: within the format's best ratio.
    const uint32_t block_size = 1 << 20, claimed = 1536u << 20;
    Image a = version3_archive();
    a.put32(v3_z_record + 36, claimed);
    a.put32(v3_z_record + 40, block_size);
    a.put32(v3_block, claimed);
    a.put32(v3_block + 4, block_size);
    // The table moves behind the big block.
    Image big;
    big.bytes.assign(a.bytes.begin(), a.bytes.begin() + long(v3_table));
    big.bytes.resize(v3_block + block_size, 'a');
    big.put32(12, uint32_t(big.bytes.size()));
    big.bytes.insert(big.bytes.end(), a.bytes.begin() + long(v3_table), a.bytes.end());
    big.scramble(game_key);
    write_bytes(folder.data() / "protect.pack", big.bytes);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for the block, none for what it claims to unpack to.
        unsigned long pages = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
        rlimit limit{room, room};
        setrlimit(RLIMIT_AS, &limit);
        try {
            int handle = open_asset_file("プログラム/protect/sub/z.bin");
            std::vector<uint8_t> bytes;
            bool read = read_asset_bytes("プログラム/protect/sub/z.bin", bytes);
            _exit(handle == -1 && !read ? 0 : 1);
        } catch (...) {
            _exit(2); // the failed allocation escaped
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Only folders from the working folder down may have archives standing for them.
TEST_F(ArchiveBytes, ArchivesAboveTheWorkingFolderAreNeverUsed) {
    PackOptions stored;
    stored.compress = false;
    fs::create_directories(folder.dir / "game" / "プログラム" / "protect");
    write_archive(folder.dir / "game.pack", {file_entry("プログラム/protect/hane.wav", "above")},
                  stored);
    write_archive(folder.dir / "x.pack", {file_entry("y.wav", "beside")}, stored);
    write_bytes(folder.dir / "game" / "プログラム" / "protect" / "hane.wav", text_bytes("loose"));
    fs::create_directories(folder.dir / "x");
    write_bytes(folder.dir / "x" / "y.wav", text_bytes("loose y"));
    fs::current_path(folder.dir / "game");
    EXPECT_EQ(asset_text("プログラム\\protect\\hane.wav"), "loose");
    EXPECT_EQ(asset_text((folder.dir / "game" / "プログラム/protect/hane.wav").c_str()), "loose");
    EXPECT_EQ(asset_text("..\\x\\y.wav"), "loose y");
    // From the folder above, the same archive is the game's own.
    fs::current_path(folder.dir);
    close_all_asset_files();
    EXPECT_EQ(asset_text("x/y.wav"), "beside");
    EXPECT_EQ(asset_text("game/プログラム/protect/hane.wav"), "above");
    // The archive used last is not taken again once the working folder lies below it.
    fs::current_path(folder.dir / "game");
    EXPECT_EQ(asset_text((folder.dir / "game" / "プログラム/protect/hane.wav").c_str()), "loose");
}

// The 255-byte limit counts the path the game names, however deep the game folder.
TEST_F(ArchiveBytes, DeepGameFoldersLoadTheirAssets) {
    fs::path deep = folder.dir;
    for (int i = 0; i < 6; ++i)
        deep /= std::string(50, char('a' + i));
    fs::create_directories(deep / "プログラム" / "protect");
    write_bytes(deep / "プログラム" / "protect" / "hane.wav", text_bytes("deep loose"));
    write_archive(deep / "プログラム" / "other.pack",
                  {file_entry("koukaonn01.wav", "deep packed")});
    fs::current_path(deep);
    ASSERT_GT(fs::current_path().string().size(), 300u);
    EXPECT_EQ(asset_text("プログラム\\protect\\hane.wav"), "deep loose");
    EXPECT_EQ(asset_text("プログラム\\other\\koukaonn01.wav"), "deep packed");
    // 255 bytes named are fine, 256 are not.
    const std::string folder_part = "プログラム\\protect\\"; // 24 bytes once normalised
    std::string name(255 - 15 - 1 - 7 - 1, 'n');
    write_bytes(deep / "プログラム" / "protect" / name, text_bytes("longest"));
    EXPECT_EQ(asset_text((folder_part + name).c_str()), "longest");
    write_bytes(deep / "プログラム" / "protect" / (name + "n"), text_bytes("too long"));
    EXPECT_EQ(asset_text((folder_part + name + "n").c_str()), "(none)");
}

} // namespace
