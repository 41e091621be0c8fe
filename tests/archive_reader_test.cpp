// Assets read through archives standing in for folders, and the file handles.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "assets/archive_format.h"
#include "assets/archive_table.h"
#include "tests/archive_fixture.h"

namespace fs = std::filesystem;

namespace {

// Seeding with a fixed number makes each run produce the same bytes. The low byte of each draw has
// no pattern to exploit, so the packer gains nothing by compressing this data and keeps such a
// member as it is.
std::vector<uint8_t> noise_bytes(size_t n, unsigned seed = 5) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t &b : bytes)
        b = uint8_t(random());
    return bytes;
}

// Adding i >> 8 shifts the pattern by one after each 256 bytes, so a read that is off by 256 still
// shows: with step 7, byte 0 is 0 and byte 256 is 1792 + 1, cut to 1. With step 0 and at most 256
// bytes the result is all zeros.
std::vector<uint8_t> counting_bytes(size_t n, int step = 7) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i * step + (i >> 8));
    return bytes;
}

using ArchiveResolution = ArchiveTest;

// The two sources of hane.wav hold different texts, so the text that comes back tells which one
// was read. The member is stored in upper case and asked for in lower case, so its name has to
// match without regard to case too.
TEST_F(ArchiveResolution, ProtectPackStandsForTheFolderAndHidesIt) {
    write_archive(folder.data() / "protect.pack", {file_entry("HANE.WAV", "from the archive")});
    write_bytes(folder.data() / "protect" / "hane.wav", text_bytes("loose"));
    write_bytes(folder.data() / "protect" / "extra.wav", text_bytes("loose extra"));
    EXPECT_EQ(asset_text("プログラム\\protect\\hane.wav"), "from the archive");
    // The folder beside the archive is never looked at, even for what the archive lacks.
    EXPECT_EQ(asset_text("プログラム\\protect\\extra.wav"), "(none)");
    EXPECT_EQ(open_asset_file("プログラム\\protect\\extra.wav"), -1);
}

// Two archives could answer this path: one stands for the first folder and knows the file as
// protect/hane.wav, the other stands for the second folder and knows it as hane.wav. The search
// must try the shorter path prefix first.
TEST_F(ArchiveResolution, OutermostArchiveWins) {
    write_archive(folder.dir / "プログラム.pack", {file_entry("protect/hane.wav", "outer")});
    write_archive(folder.data() / "protect.pack", {file_entry("hane.wav", "inner")});
    EXPECT_EQ(asset_text("プログラム\\protect\\hane.wav"), "outer");
    EXPECT_EQ(asset_text("プログラム\\protect\\HANE.WAV"), "outer");
}

// With no archive anywhere along the path, folder and file names on disk are matched without
// regard to case, so callers see the same name rules whether a file is loose or packed.
TEST_F(ArchiveResolution, WithoutArchivesThePlainFileIsReadIgnoringCase) {
    write_bytes(folder.data() / "protect" / "hane.wav", text_bytes("loose"));
    EXPECT_EQ(asset_text("プログラム\\protect\\hane.wav"), "loose");
    EXPECT_EQ(asset_text("プログラム\\PROTECT\\Hane.WAV"), "loose");
    EXPECT_EQ(asset_text("プログラム\\protect\\none.wav"), "(none)");
    // A folder is not a file.
    EXPECT_EQ(open_asset_file("プログラム\\protect"), -1);
}

// Here the archive's own file name differs in case from the folder it replaces, and its ending
// differs from the extension in use. Both parts have to be matched loosely.
TEST_F(ArchiveResolution, ArchiveNamesMatchIgnoringCase) {
    write_archive(folder.data() / "Protect.PACK", {file_entry("hane.wav", "packed")});
    EXPECT_EQ(asset_text("プログラム\\protect\\hane.wav"), "packed");
}

// Both archives stay on disk throughout with different contents, so each answer shows which
// extension the lookup used.
TEST_F(ArchiveResolution, EmptyOrOverlongExtensionMeansDxa) {
    write_archive(folder.data() / "protect.DXA", {file_entry("hane.wav", "dxa")});
    write_archive(folder.data() / "protect.pack", {file_entry("hane.wav", "pack")});
    set_archive_extension("");
    EXPECT_EQ(asset_text("プログラム\\protect\\hane.wav"), "dxa");
    // The folder used last keeps its archive, as LastArchiveIsTakenAgainForItsFolder shows, so
    // everything is closed before another extension is tried on the same folder.
    close_all_asset_files();
    set_archive_extension("pack");
    EXPECT_EQ(asset_text("プログラム\\protect\\hane.wav"), "pack");
    close_all_asset_files();
    // 64 characters is one more than the longest extension accepted. It is not cut to fit: the
    // lookup goes back to DXA, just as for the empty one.
    set_archive_extension(std::string(64, 'p').c_str());
    EXPECT_EQ(asset_text("プログラム\\protect\\hane.wav"), "dxa");
    close_all_asset_files();
    // 63 characters is the upper limit and is used in full, as the archive with that ending
    // proves.
    const std::string longest(63, 'q');
    write_archive(folder.data() / ("protect." + longest), {file_entry("hane.wav", "63")});
    set_archive_extension(longest.c_str());
    EXPECT_EQ(asset_text("プログラム\\protect\\hane.wav"), "63");
}

// The archive used last is tried for its own folder before the search from the outermost folder
// begins. The order of the lookups below matters, because each one decides which archive the next
// one finds remembered.
TEST_F(ArchiveResolution, LastArchiveIsTakenAgainForItsFolder) {
    write_archive(folder.data() / "protect.pack", {file_entry("a.wav", "inner a")});
    EXPECT_EQ(asset_text("プログラム\\protect\\a.wav"), "inner a");
    // An outer archive appearing later is not seen for the folder used last time.
    write_archive(folder.dir / "プログラム.pack", {file_entry("protect/a.wav", "outer a")});
    EXPECT_EQ(asset_text("プログラム\\protect\\a.wav"), "inner a");
    // other.wav lies outside protect, so the remembered archive does not apply and the search
    // starts from the outside. The outer archive lacks the file but is now the one used last,
    // which is why the next lookup gets the outer text.
    EXPECT_EQ(asset_text("プログラム\\other.wav"), "(none)"); // now via the outer archive
    EXPECT_EQ(asset_text("プログラム\\protect\\a.wav"), "outer a");
}

// Each level has a candidate that is refused for a different reason: the outer file is plain text,
// the inner one is a well-formed archive except for its version. A valid archive would hide the
// folder beside it, so reading the loose text proves that both were passed over.
TEST_F(ArchiveResolution, DamagedCandidatesCountAsAbsent) {
    write_bytes(folder.dir / "プログラム.pack", text_bytes("not an archive at all"));
    std::string error;
    auto newer = build_archive({file_entry("hane.wav", "v4")}, {}, error);
    const auto key = archive_format::build_archive_key();
    // The same call removes and applies the scrambling, so the first four bytes are cleared,
    // changed and put back. The offset 0 says where in the file the bytes lie, which selects the
    // part of the key used.
    archive_format::scramble(newer.data(), 4, 0, key);
    // This byte belongs to the version number, making it 4, one above the highest version that
    // VersionsOneAndThreeReadBack reads.
    newer[2] = 4;
    archive_format::scramble(newer.data(), 4, 0, key);
    write_bytes(folder.data() / "protect.pack", newer);
    write_bytes(folder.data() / "protect" / "hane.wav", text_bytes("loose"));
    EXPECT_EQ(asset_text("プログラム\\protect\\hane.wav"), "loose");
}

using ArchiveMembers = ArchiveTest;

// Only the letters A to Z are folded. É.WAV finds É.wav because just the ASCII ending differs,
// while é does not find É and the full-width Ｚ does not find ｚ.
TEST_F(ArchiveMembers, LookupIgnoresAsciiCaseButNotOtherLetters) {
    write_archive(folder.data() / "protect.pack", {
                                                      file_entry("Haikei01.PNG", "picture"),
                                                      file_entry("ｚ字/É.wav", "accented"),
                                                      file_entry("sub/Deep/x.mid", "music"),
                                                  });
    EXPECT_EQ(asset_text("プログラム\\protect\\haikei01.png"), "picture");
    EXPECT_EQ(asset_text("プログラム\\protect\\HAIKEI01.png"), "picture");
    EXPECT_EQ(asset_text("プログラム\\protect\\ｚ字\\É.WAV"), "accented");
    EXPECT_EQ(asset_text("プログラム\\protect\\Ｚ字\\É.wav"), "(none)");
    EXPECT_EQ(asset_text("プログラム\\protect\\ｚ字\\é.wav"), "(none)");
    // Forward slashes separate folders as backslashes do, and the case of each folder name along
    // the way is ignored as well.
    EXPECT_EQ(asset_text("プログラム/protect/SUB/deep/X.MID"), "music");
    // A folder is not a file, nor a file a folder.
    EXPECT_EQ(asset_text("プログラム\\protect\\sub"), "(none)");
    EXPECT_EQ(asset_text("プログラム\\protect\\haikei01.png\\x"), "(none)");
}

// A failed open has already taken a reference on the archive and must return it. Were it kept, the
// count below would be 3 instead of 2, and the archive could never drop to 0.
TEST_F(ArchiveMembers, MissingMemberGivesItsReferenceBack) {
    write_archive(folder.data() / "protect.pack", {file_entry("a.wav", "a")});
    EXPECT_EQ(open_asset_file("プログラム\\protect\\b.wav"), -1);
    int h = open_asset_file("プログラム\\protect\\a.wav");
    ASSERT_GE(h, 0);
    // Opening the archive by its path finds the slot already in use by the handle and adds a
    // reference, so the test can look at the shared count.
    int slot = open_archive((folder.data() / "protect.pack").c_str());
    ASSERT_GE(slot, 0);
    EXPECT_EQ(archive_at(slot)->references, 2); // the handle's and ours
    close_asset_file(h);
    release_archive(slot);
    // The slot can still be looked at after its last reference is gone; the count simply stands at
    // 0.
    EXPECT_EQ(archive_at(slot)->references, 0);
}

TEST_F(ArchiveMembers, VersionsOneAndThreeReadBack) {
    // The contents repeat every 251 bytes, so this member shrinks in the versions that compress,
    // while the noise and the empty member do not.
    std::vector<uint8_t> big(50000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i % 251); // compresses well
    const auto noise = noise_bytes(3000);
    for (uint16_t version : {0, 1, 2, 3}) {
        SCOPED_TRACE(version);
        // The loop writes each version to the same path, so whatever was opened from the previous
        // one has to be let go first.
        close_all_asset_files();
        PackOptions options;
        options.version = version;
        write_archive(folder.data() / "protect.pack",
                      {file_entry("big.bin", big), file_entry("sub/noise.bin", noise),
                       file_entry("empty.bin", std::vector<uint8_t>{})},
                      options);
        int slot = open_archive((folder.data() / "protect.pack").c_str());
        ASSERT_GE(slot, 0);
        // This refers into the slot, so it is used only between open_archive and release_archive.
        const OpenArchive &a = *archive_at(slot);
        EXPECT_EQ(a.header.version, version);
        int files = 0, compressed = 0;
        walk_archive(a, [&](const std::string &, const MemberRecord &m) {
            // The walk also visits the folder sub. Adding the negated flag leaves it out, giving 3
            // files and not 4.
            files += !m.is_directory();
            compressed += member_is_compressed(a, m);
        });
        EXPECT_EQ(files, 3);
        // Versions 0 and 1 are written without compression although the default options allow it.
        // From version 2 on only big.bin is compressed, since the packer keeps a member as it is
        // when packing does not make it smaller.
        EXPECT_EQ(compressed, version >= 2 ? 1 : 0); // only the repeating one pays
        release_archive(slot);

        std::vector<uint8_t> bytes;
        ASSERT_TRUE(read_asset_bytes("プログラム\\protect\\big.bin", bytes));
        EXPECT_EQ(bytes, big);
        ASSERT_TRUE(read_asset_bytes("プログラム\\protect\\sub\\noise.bin", bytes));
        EXPECT_EQ(bytes, noise);
        // An empty member is a successful read, not a missing file. The vector still holds the
        // noise from the read before, so it also has to be emptied.
        ASSERT_TRUE(read_asset_bytes("プログラム\\protect\\empty.bin", bytes));
        EXPECT_TRUE(bytes.empty());
    }
}

// The loaders take a compressed member's bytes without a copy; the handle left
// behind reads nothing and closes as any other.
TEST_F(ArchiveMembers, ATakenMemberLeavesAHandleThatOnlyCloses) {
    std::vector<uint8_t> big(40000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i % 251);
    PackOptions options;
    options.version = 3;
    write_archive(folder.data() / "protect.pack", {file_entry("big.bin", big)}, options);
    int handle = open_asset_file("プログラム\\protect\\big.bin");
    ASSERT_GE(handle, 0);
    // The three bytes put in beforehand must be replaced by the member's contents, not kept in
    // front of them.
    std::vector<uint8_t> bytes{1, 2, 3};
    ASSERT_TRUE(take_whole_asset_file(handle, bytes));
    EXPECT_EQ(bytes, big);
    uint8_t byte = 0;
    // The handle is still open, so reads give 0 as at the end of a file. A closed handle would
    // give -1.
    EXPECT_EQ(read_asset_file(handle, &byte, 1), 0);
    // Seeking back does not bring the bytes up again: the call succeeds, yet the next read still
    // finds nothing.
    EXPECT_EQ(seek_asset_file(handle, 10, 0), 0);
    EXPECT_EQ(read_asset_file(handle, &byte, 1), 0);
    EXPECT_EQ(close_asset_file(handle), 0);
    // Taking from a closed handle fails and clears the vector, which until now held all 40000
    // bytes.
    EXPECT_FALSE(take_whole_asset_file(handle, bytes)); // closed
    EXPECT_TRUE(bytes.empty());
}

// With three file records the tables lie 120 bytes apart in version 1 and 132 in version 3. The
// four extra bytes of the longer record hold the packed size, the field at record offset 40 that
// HostileTablesFailQuietly overwrites.
TEST_F(ArchiveMembers, FileRecordsAre40BytesUpToVersion1And44After) {
    for (uint16_t version : {1, 3}) {
        PackOptions options;
        options.version = version;
        std::string error;
        auto bytes = build_archive({file_entry("a", "1"), file_entry("b", "2")}, options, error);
        // The archive is built in memory and starts at file offset 0, so one call over the whole
        // buffer makes the header readable.
        archive_format::scramble(bytes.data(), bytes.size(), 0,
                                 archive_format::build_archive_key());
        archive_format::ArchiveHeader h;
        ASSERT_TRUE(archive_format::parse_header(bytes.data(), h));
        // The root's own record and two files, then one directory record.
        EXPECT_EQ(h.dir_table_offset - h.file_table_offset, 3 * (version == 1 ? 40u : 44u));
        // The directory table comes last in the table block, so the distance to the block's end is
        // the size of its single record.
        EXPECT_EQ(h.table_size - h.dir_table_offset, 16u);
    }
}

// The option only affects writing. The lookup is the same as elsewhere and is told nothing about
// the key, so the reader has to work out by itself which key fits.
TEST_F(ArchiveMembers, FallbackKeyArchivesAreRead) {
    PackOptions options;
    options.fallback_key = true;
    write_archive(folder.data() / "protect.pack", {file_entry("a.wav", "fallback")}, options);
    EXPECT_EQ(asset_text("プログラム\\protect\\a.wav"), "fallback");
}

// Reads at a member offset whose file offset is not a multiple of 12 must use the
// key byte of that offset.
TEST_F(ArchiveMembers, ReadsDescrambleByFileOffset) {
    const auto first = counting_bytes(101, 13);
    const auto second = counting_bytes(400, 29);
    PackOptions stored;
    // Without compression the member's bytes lie in the file one for one, so a position in the
    // member is a fixed distance from a position in the file.
    stored.compress = false;
    write_archive(folder.data() / "protect.pack",
                  {file_entry("a.bin", first), file_entry("b.bin", second)}, stored);
    int h = open_asset_file("プログラム\\protect\\b.bin"); // starts at file offset 24 + 101
    ASSERT_GE(h, 0);
    // The member starts at file offset 125, which is 5 past a multiple of 12, so start 0 needs key
    // byte 5, start 1 byte 6 and start 12 byte 5 again. Each read of 37 bytes also runs through
    // the whole key three times, which tests the wrap.
    for (int start : {0, 1, 5, 11, 12, 13, 250}) {
        uint8_t buffer[37];
        seek_asset_file(h, start, 0);
        ASSERT_EQ(read_asset_file(h, buffer, sizeof buffer), 37);
        EXPECT_TRUE(std::equal(buffer, buffer + 37, second.begin() + start)) << start;
    }
    close_asset_file(h);
}

// Seeks and the end-of-file flag behave the same for every kind of file.
TEST_F(ArchiveMembers, SeeksClampAndEndOfFileFlag) {
    const auto bytes = counting_bytes(100, 0); // all zero: compresses
    // One member is compressed, the next is stored and the third is a loose file. The loop puts
    // all three through the same steps and expects the same answers.
    write_archive(folder.data() / "protect.pack", {file_entry("packed.bin", bytes)});
    PackOptions stored;
    stored.compress = false;
    write_archive(folder.dir / "other.pack", {file_entry("stored.bin", bytes)}, stored);
    fs::create_directories(folder.dir / "loose");
    write_bytes(folder.dir / "loose" / "plain.bin", bytes);

    for (const char *path :
         {"プログラム/protect/packed.bin", "other/stored.bin", "loose/plain.bin"}) {
        SCOPED_TRACE(path);
        int h = open_asset_file(path);
        ASSERT_GE(h, 0);
        uint8_t buffer[200];
        EXPECT_EQ(tell_asset_file(h), 0);
        // The last argument picks the base: 0 counts from the start, 1 from the current position
        // and 2 from the end. A target before the start stops at 0.
        seek_asset_file(h, -5, 0);
        EXPECT_EQ(tell_asset_file(h), 0);
        seek_asset_file(h, 30, 1);
        seek_asset_file(h, 50, 1);
        EXPECT_EQ(tell_asset_file(h), 80);
        EXPECT_EQ(read_asset_file(h, buffer, 200), 20); // only what is left
        EXPECT_EQ(at_end_of_asset_file(h), 0);          // not yet: nothing failed
        // The flag is raised by a read that finds nothing left, not by reaching the end: the read
        // before got 20 of the 200 bytes asked for and left it down.
        EXPECT_EQ(read_asset_file(h, buffer, 1), 0);
        EXPECT_EQ(at_end_of_asset_file(h), -1);
        // Ten past the end stops at 100, and the seek lowers the flag even though the position is
        // again at the end.
        seek_asset_file(h, 10, 2);
        EXPECT_EQ(tell_asset_file(h), 100);
        EXPECT_EQ(at_end_of_asset_file(h), 0);
        seek_asset_file(h, -300, 2);
        EXPECT_EQ(tell_asset_file(h), 0);
        // From position 0 the target is INT64_MAX itself, which has to be cut to the size of 100
        // without being narrowed on the way.
        seek_asset_file(h, INT64_MAX, 1);
        EXPECT_EQ(tell_asset_file(h), 100);
        EXPECT_EQ(close_asset_file(h), 0);
        // A handle can be closed once. Afterwards closing and reading both give -1, which callers
        // can tell from the 0 read at the end of a file.
        EXPECT_EQ(close_asset_file(h), -1);
        EXPECT_EQ(read_asset_file(h, buffer, 1), -1);
    }
}

// All handles share one archive and one member, so the limit reached is that of the handle table
// and not of the archive slots.
TEST_F(ArchiveMembers, At512OpenFilesTheNextOpenFails) {
    write_archive(folder.data() / "protect.pack", {file_entry("a.wav", "a")});
    std::vector<int> handles;
    for (int i = 0; i < asset_file_slots; ++i) {
        handles.push_back(open_asset_file("プログラム\\protect\\a.wav"));
        ASSERT_GE(handles.back(), 0);
    }
    EXPECT_EQ(open_asset_file("プログラム\\protect\\a.wav"), -1);
    // Freeing a handle in the middle is enough for the next open to succeed; handles need not be
    // closed in the order they were opened.
    close_asset_file(handles[7]);
    EXPECT_GE(open_asset_file("プログラム\\protect\\a.wav"), 0);
}

// A damaged table must fail lookups or reads, never reach outside the archive's buffers.
TEST_F(ArchiveMembers, HostileTablesFailQuietly) {
    std::string error;
    PackOptions stored;
    stored.compress = false;
    // The intact archive is built once and each case changes its own copy, so damage from one case
    // never carries over to the next.
    const auto plain = build_archive({file_entry("a.bin", counting_bytes(64))}, stored, error);
    const auto key = archive_format::build_archive_key();
    struct Poke {
        const char *what;
        // Only the sign is used: 0 counts the next field from the start of the table block, -1
        // counts it from the start of the file.
        int table_field; // byte offset inside the table block, -1 = header
        size_t at;
        uint32_t value;
        bool opens;
    };
    // The table: root name (12 bytes), "A.BIN" name (20), root record, file record, dir record.
    const size_t names = 12 + 20, file_record = names + 44, dir_record = names + 88;
    // The file record starts at 76 and the directory record at 120, so the entry count is at 128
    // and the first entry at 132. With a huge count the file still opens, because the first entry
    // still leads to it; each of the other values makes the open fail.
    const Poke pokes[] = {
        {"entry count", 0, dir_record + 8, 0xFFFFFFFF, true},
        {"first entry", 0, dir_record + 12, 0xFFFFFFF0, false},
        {"name offset", 0, file_record, 0xFFFFFFFC, false},
        {"data address", 0, file_record + 32, 0xFFFFFF00, false},
        {"stored size", 0, file_record + 36, 0xFFFFFFFF, false},
        {"packed size", 0, file_record + 40, 0x7FFFFFFF, false},
        {"table size", -1, 4, 0xFFFFFFF0, false},
        {"file table", -1, 16, 0xFFFFFFF0, false},
        {"dir table", -1, 20, 0xFFFFFFF0, false},
    };
    for (const Poke &p : pokes) {
        SCOPED_TRACE(p.what);
        close_all_asset_files();
        auto bytes = plain;
        // The value has to be written into clear bytes and scrambled with the rest. Written
        // straight into the scrambled file, it would reach the reader as some other number.
        archive_format::scramble(bytes.data(), bytes.size(), 0, key);
        archive_format::ArchiveHeader h;
        ASSERT_TRUE(archive_format::parse_header(bytes.data(), h));
        size_t at = p.table_field < 0 ? p.at : h.table_start + p.at;
        archive_format::write_u32(&bytes[at], p.value);
        archive_format::scramble(bytes.data(), bytes.size(), 0, key);
        write_bytes(folder.data() / "protect.pack", bytes);
        int handle = open_asset_file("プログラム\\protect\\a.bin");
        EXPECT_EQ(handle >= 0, p.opens);
        if (handle >= 0) {
            std::vector<uint8_t> buffer(4096);
            // The position asked for is far beyond the 64 bytes of the member. The loop then reads
            // until a call returns 0 or less, and the raised flag shows that it ended at the end
            // of the file.
            seek_asset_file(handle, 0x7FFFFF00, 0);
            while (read_asset_file(handle, buffer.data(), int64_t(buffer.size())) > 0) {
            }
            EXPECT_EQ(at_end_of_asset_file(handle), -1);
            close_asset_file(handle);
        }
    }
}

} // namespace

namespace {

// What the packing tool makes of a folder tree comes back out byte for byte.
TEST_F(ArchiveMembers, PackedFolderReadsBackByteForByte) {
    const fs::path tree = folder.dir / "tree";
    fs::create_directories(tree / "sub" / "深い");
    // A folder without files has no member to imply it, so it shows that the packer writes records
    // for folders themselves.
    fs::create_directories(tree / "empty");
    std::map<std::string, std::vector<uint8_t>> files = {
        {"a.txt", text_bytes("hello hello hello hello hello")},
        {"sub/noise.bin", noise_bytes(20000)},
        {"sub/深い/zero.bin", std::vector<uint8_t>(5000, 0)},
        {"sub/深い/nothing", {}},
    };
    for (const auto &[name, bytes] : files)
        write_bytes(tree / name, bytes);
    std::string error;
    ASSERT_TRUE(pack_folder(tree.string(), (folder.dir / "tree.pack").string(), {}, error))
        << error;

    int slot = open_archive((folder.dir / "tree.pack").c_str());
    ASSERT_GE(slot, 0);
    std::map<std::string, std::vector<uint8_t>> found;
    std::vector<std::string> folders;
    walk_archive(*archive_at(slot), [&](const std::string &path, const MemberRecord &m) {
        if (m.is_directory()) {
            folders.push_back(path);
            return;
        }
        // Opening by slot skips the search for an archive and takes the path as the walk reports
        // it. A failed ASSERT here leaves only the lambda, so the walk goes on and the file shows
        // up as missing in the comparison of the maps.
        int h = open_asset_member(slot, path.c_str());
        ASSERT_GE(h, 0) << path;
        std::vector<uint8_t> bytes(m.data_size);
        // One read has to deliver the whole unpacked size. For the empty file that means asking
        // for 0 bytes and getting 0.
        EXPECT_EQ(read_asset_file(h, bytes.data(), int64_t(bytes.size())), int64_t(m.data_size));
        close_asset_file(h);
        found[path] = bytes;
    });
    release_archive(slot);
    // Comparing whole maps catches members that should not be there as well as missing or changed
    // ones.
    EXPECT_EQ(found, files);
    // The vector also fixes the order of the walk: folders come sorted by name, and a folder is
    // reported before those inside it.
    EXPECT_EQ(folders, (std::vector<std::string>{"empty", "sub", "sub/深い"}));
}

// A package build names its release time in SOURCE_DATE_EPOCH: files made later
// are packed at that time, older ones keep theirs, so two builds of the same
// sources give the same archive whenever they ran.
TEST_F(ArchiveMembers, PackedTimesGoNoLaterThanTheReleaseTime) {
    const fs::path tree = folder.dir / "tree";
    fs::create_directories(tree);
    write_bytes(tree / "old.bin", text_bytes("made before the release"));
    write_bytes(tree / "new.bin", text_bytes("made by the build"));
    auto set_time = [&](const char *name, time_t seconds) {
        // The first entry is the access time and the second the modification time. Both are whole
        // seconds, so no fraction gets into the expected values.
        timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (tree / name).c_str(), times, 0), 0);
    };
    set_time("old.bin", 1000);
    // The finished archive is read back as raw bytes, so the comparison covers the header and
    // tables as well as the contents.
    auto pack = [&](const char *name) {
        std::string error;
        EXPECT_TRUE(pack_folder(tree.string(), (folder.dir / name).string(), {}, error)) << error;
        std::ifstream in(folder.dir / name, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    setenv("SOURCE_DATE_EPOCH", "5000", 1);
    // 7000 and later 9000 both lie after the release time of 5000, so both are packed as 5000 and
    // the two archives come out equal.
    set_time("new.bin", 7000);
    std::vector<char> first = pack("first.pack");
    set_time("new.bin", 9000);
    std::vector<char> second = pack("second.pack");
    // The variable would affect the third archive and later tests. The checks up to here either do
    // not end the test or leave only a lambda, so this line is reached even after a failure.
    unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_TRUE(first == second) << "the archives differ with the build's file times";

    int slot = open_archive((folder.dir / "first.pack").c_str());
    ASSERT_GE(slot, 0);
    std::map<std::string, uint64_t> written;
    walk_archive(*archive_at(slot), [&](const std::string &path, const MemberRecord &m) {
        written[path] = m.written;
    });
    release_archive(slot);
    // Seconds since 1970 become the Windows count of 100-nanosecond steps since 1601: 1000 gives
    // 116444746000000000.
    auto filetime = [](uint64_t seconds) { return (seconds + 11644473600) * 10000000; };
    EXPECT_EQ(written["old.bin"], filetime(1000));
    EXPECT_EQ(written["new.bin"], filetime(5000));

    // Without a release time the file's own time goes in.
    pack("third.pack");
    slot = open_archive((folder.dir / "third.pack").c_str());
    ASSERT_GE(slot, 0);
    walk_archive(*archive_at(slot), [&](const std::string &path, const MemberRecord &m) {
        written[path] = m.written;
    });
    release_archive(slot);
    // The second walk has overwritten the map's entries, so this is the time from the third
    // archive: 9000, no longer held down to 5000.
    EXPECT_EQ(written["new.bin"], filetime(9000));
}

// The two files differ, but their folders Sub and sub would be the same to a lookup that ignores
// case. An empty result means refusal, and the message is checked so that a refusal for another
// reason does not pass.
TEST_F(ArchiveMembers, PackerRefusesNamesThatClashIgnoringCase) {
    std::string error;
    EXPECT_TRUE(
        build_archive({file_entry("Sub/a.png", "1"), file_entry("sub/b.png", "2")}, {}, error)
            .empty());
    EXPECT_NE(error.find("letter case"), std::string::npos) << error;
    // A path that steps upwards with .. is refused too, so a member name cannot point outside its
    // own folder.
    EXPECT_TRUE(build_archive({file_entry("a/../b", "1")}, {}, error).empty());
}

} // namespace
