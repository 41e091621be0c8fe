/*
 * Keeps up to 512 archives open in a fixed slot table and answers lookups from each one's
 * descrambled directory block in memory. Opening first searches the slots by upper-cased name,
 * then reads the header and table from disk; `find_member` and `walk_archive` afterwards need only
 * the loaded table. A slot counts as used while its `file` is set. Releasing only lowers the
 * reference count, and an archive without references is closed when a new one finds the slots
 * full.
 */
#include "assets/archive_table.h"

#include <sys/stat.h>

#include <cstring>
#include <new>
#include <set>

#include "assets/asset_path.h"

using namespace archive_format;

namespace {

OpenArchive archives[archive_slots];

struct DirectoryRecord {
    uint32_t parent = 0;
    uint32_t entry_count = 0;
    uint32_t first_entry = 0;
};

void close_slot(OpenArchive &archive) {
    if (archive.file) std::fclose(archive.file);
    archive = OpenArchive{};
}

int free_slot() {
    for (int i = 0; i < archive_slots; ++i)
        if (!archives[i].file) return i;
    // Full: make room by dropping every archive no handle reads from any more.
    for (OpenArchive &a : archives)
        if (a.references <= 0) close_slot(a);
    for (int i = 0; i < archive_slots; ++i)
        if (!archives[i].file) return i;
    return -1;
}

// The file position is shared by readers of the archive, so each read seeks for itself. A short
// read counts as failure.
bool read_at(FILE *file, uint64_t offset, uint8_t *bytes, size_t count) {
    if (fseeko(file, off_t(offset), SEEK_SET) != 0) return false;
    return std::fread(bytes, 1, count, file) == count;
}

// Reads the header with the built key, or failing "DX" with the fallback key.
bool read_header(OpenArchive &archive) {
    // `raw` stays scrambled, because the second key has to start from the original bytes.
    uint8_t raw[header_size];
    if (!read_at(archive.file, 0, raw, header_size)) return false;
    const ArchiveKey keys[2] = {build_archive_key(), fallback_archive_key()};
    for (const ArchiveKey &key : keys) {
        uint8_t bytes[header_size];
        std::memcpy(bytes, raw, header_size);
        scramble(bytes, header_size, 0, key);
        if (parse_header(bytes, archive.header)) {
            archive.key = key;
            return true;
        }
    }
    return false;
}

// On failure the file may be left open in the slot; `open_archive_named` then closes it.
bool load_archive(OpenArchive &archive, const std::string &disk_name) {
    archive.file = open_regular_file(disk_name);
    if (!archive.file) return false;
    struct stat st;
    if (fstat(fileno(archive.file), &st) != 0) return false;
    archive.file_size = uint64_t(st.st_size);
    if (!read_header(archive)) return false;
    const ArchiveHeader &h = archive.header;
    if (h.version > newest_version) return false;
    // Checked before the resize, so the header cannot ask for a table larger than the file itself.
    // The sum is made in 64 bits, where two 32-bit fields cannot wrap.
    if (uint64_t(h.table_start) + h.table_size > archive.file_size) return false;
    archive.table.resize(h.table_size);
    if (!read_at(archive.file, h.table_start, archive.table.data(), h.table_size)) return false;
    // The key runs from the start of the file, so the table's own file offset has to be passed.
    scramble(archive.table.data(), h.table_size, h.table_start, archive.key);
    return true;
}

// Table records, each checked to lie wholly inside the table block.
bool read_file_record(const OpenArchive &a, uint64_t offset, MemberRecord &r) {
    // 64-bit arithmetic keeps a large offset from wrapping round into the table.
    uint64_t at = uint64_t(a.header.file_table_offset) + offset;
    size_t size = file_record_size(a.header.version);
    if (at + size > a.table.size()) return false;
    const uint8_t *p = a.table.data() + at;
    r.name_offset = read_u32(p);
    r.attributes = read_u32(p + 4);
    // The writer puts one time at offsets 8, 16 and 24; the last is the one used.
    r.written = uint64_t(read_u32(p + 24)) | uint64_t(read_u32(p + 28)) << 32;
    r.data_address = read_u32(p + 32);
    r.data_size = read_u32(p + 36);
    // Records before version 2 end at byte 40, so the uncompressed marker is filled in for them.
    r.packed_size = a.header.version >= 2 ? read_u32(p + 40) : stored_uncompressed;
    return true;
}

bool read_directory(const OpenArchive &a, uint64_t offset, DirectoryRecord &d) {
    uint64_t at = uint64_t(a.header.dir_table_offset) + offset;
    if (at + directory_record_size > a.table.size()) return false;
    const uint8_t *p = a.table.data() + at;
    d.parent = read_u32(p + 4);
    d.entry_count = read_u32(p + 8);
    d.first_entry = read_u32(p + 12);
    return true;
}

// Length and checksum first, the name words only when those agree.
bool name_matches(const OpenArchive &a, uint32_t name_offset, const NameKey &key) {
    uint64_t at = name_offset;
    if (at + 4 > a.table.size()) return false;
    const uint8_t *p = a.table.data() + at;
    if (read_u16(p) != key.units || read_u16(p + 2) != key.checksum) return false;
    if (at + 4 + key.size() > a.table.size()) return false;
    return std::memcmp(p + 4, key.bytes.data(), key.size()) == 0;
}

// Skips the 4-byte prefix and the search form to reach the name as packed. `data.txt` has 3 units,
// so its text starts 16 bytes into the entry. The end is clipped to the table, and the text stops
// at its first zero.
std::string shown_name(const OpenArchive &a, uint32_t name_offset) {
    uint64_t at = name_offset;
    if (at + 4 > a.table.size()) return {};
    uint64_t units = read_u16(a.table.data() + at);
    uint64_t begin = at + 4 + units * 4;
    uint64_t end = std::min<uint64_t>(begin + units * 4, a.table.size());
    if (begin >= end) return {};
    const char *text = reinterpret_cast<const char *>(a.table.data() + begin);
    return std::string(text, strnlen(text, size_t(end - begin)));
}

// Looks through one folder's entries in table order for a name of the given kind.
bool find_in_directory(const OpenArchive &a, uint64_t dir_offset, const NameKey &key,
                       bool want_directory, MemberRecord &found) {
    DirectoryRecord dir;
    if (!read_directory(a, dir_offset, dir)) return false;
    size_t record = file_record_size(a.header.version);
    // `entry_count` comes from the file; the first record outside the table ends the search as not
    // found.
    for (uint64_t i = 0; i < dir.entry_count; ++i) {
        MemberRecord r;
        if (!read_file_record(a, dir.first_entry + i * record, r)) return false;
        if (r.is_directory() == want_directory && name_matches(a, r.name_offset, key)) {
            found = r;
            return true;
        }
    }
    return false;
}

void walk_directory(const OpenArchive &a, uint64_t dir_offset, const std::string &prefix,
                    std::set<uint64_t> &seen,
                    const std::function<void(const std::string &, const MemberRecord &)> &visit) {
    if (!seen.insert(dir_offset).second) return; // a hostile table may loop
    DirectoryRecord dir;
    if (!read_directory(a, dir_offset, dir)) return;
    size_t record = file_record_size(a.header.version);
    for (uint64_t i = 0; i < dir.entry_count; ++i) {
        MemberRecord r;
        if (!read_file_record(a, dir.first_entry + i * record, r)) return;
        std::string path = prefix + shown_name(a, r.name_offset);
        visit(path, r);
        // For a folder, `data_address` is an offset into the directory table. One seen before is
        // still reported by `visit`, but not entered again.
        if (r.is_directory()) walk_directory(a, r.data_address, path + "/", seen, visit);
    }
}

} // namespace

int open_archive_named(const std::string &candidate, const std::string &disk_name) {
    // The extension comes as the game gave it; Windows would not mind its case either.
    const std::string key_name = upper_ascii(candidate);
    for (int i = 0; i < archive_slots; ++i) {
        if (archives[i].file && archives[i].name == key_name) {
            ++archives[i].references;
            return i;
        }
    }
    // This may close idle archives even if the file then turns out not to exist.
    int slot = free_slot();
    if (slot < 0) return -1;
    std::string found;
    if (!find_file_ignoring_case(disk_name, found)) return -1;
    OpenArchive &archive = archives[slot];
    bool loaded = false;
    try {
        loaded = load_archive(archive, found);
    } catch (const std::bad_alloc &) {
        loaded = false; // a table too big for memory: no archive
    }
    if (!loaded) {
        close_slot(archive);
        return -1;
    }
    // Name and reference are set only after a full load, so a failed slot cannot be found by name.
    archive.name = key_name;
    archive.references = 1;
    return slot;
}

int open_archive(const char *path) {
    // Tools name archives anywhere on disk, so the game's 255-byte limit is not theirs.
    NormalisedPath name;
    normalise_asset_path(path, name);
    if (name.key.empty()) return -1;
    return open_archive_named(name.key, name.shown);
}

OpenArchive *archive_at(int slot) {
    if (slot < 0 || slot >= archive_slots || !archives[slot].file) return nullptr;
    return &archives[slot];
}

void release_archive(int slot) {
    if (OpenArchive *a = archive_at(slot)) --a->references;
}

// Handles that still hold a slot number get null from `archive_at` afterwards, until the slot is
// used again.
void close_all_archives() {
    for (OpenArchive &a : archives)
        close_slot(a);
}

// Follows one folder per component and looks for a file at the last. An empty component fails, so
// `a//b`, `/a` and `a/` are not found.
bool find_member(const OpenArchive &archive, const char *member_path, MemberRecord &member) {
    uint64_t dir_offset = 0; // the root
    const char *p = member_path;
    for (;;) {
        const char *end = p;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        if (end == p) return false;
        NameKey key;
        make_name_key(p, size_t(end - p), key);
        if (!*end) return find_in_directory(archive, dir_offset, key, false, member);
        MemberRecord folder;
        if (!find_in_directory(archive, dir_offset, key, true, folder)) return false;
        dir_offset = folder.data_address;
        p = end + 1;
    }
}

bool member_is_compressed(const OpenArchive &archive, const MemberRecord &member) {
    return archive.header.version >= 2 && member.packed_size != stored_uncompressed;
}

void walk_archive(const OpenArchive &archive,
                  const std::function<void(const std::string &, const MemberRecord &)> &visit) {
    std::set<uint64_t> seen;
    walk_directory(archive, 0, "", seen, visit);
}
