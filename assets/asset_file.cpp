#include "assets/asset_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "assets/archive_decompress.h"
#include "assets/archive_table.h"
#include "assets/asset_path.h"

using namespace archive_format;

namespace {

struct AssetFile {
    bool open = false;
    FILE *plain = nullptr; // a plain file, or
    int archive = -1;      // the archive slot of a member
    MemberRecord member;
    bool compressed = false;
    std::vector<uint8_t> unpacked; // a compressed member, whole
    uint64_t size = 0;
    uint64_t position = 0;
    bool at_end = false;
};

AssetFile files[asset_file_slots];

std::string archive_extension;

// The archive a path went to last time, and the folder it stands for.
struct LastArchive {
    bool valid = false;
    std::string name;
    std::string disk_name;
    size_t folder_length = 0;
} last_archive;

AssetFile *file_at(int handle) {
    if (handle < 0 || handle >= asset_file_slots || !files[handle].open) return nullptr;
    return &files[handle];
}

int free_handle() {
    for (int i = 0; i < asset_file_slots; ++i)
        if (!files[i].open) return i;
    return -1;
}

std::string extension_or_default() {
    return archive_extension.empty() ? std::string("DXA") : archive_extension;
}

int open_plain(int handle, const NormalisedPath &path) {
    std::string found;
    if (!find_file_ignoring_case(path.shown, found)) return -1;
    FILE *f = open_regular_file(found);
    if (!f) return -1;
    struct stat st;
    if (fstat(fileno(f), &st) != 0) {
        std::fclose(f);
        return -1;
    }
    AssetFile &file = files[handle];
    file = AssetFile{};
    file.open = true;
    file.plain = f;
    file.size = uint64_t(st.st_size);
    return handle;
}

bool read_descrambled(const OpenArchive &archive, uint64_t at, uint8_t *bytes, size_t count) {
    if (fseeko(archive.file, off_t(at), SEEK_SET) != 0) return false;
    if (std::fread(bytes, 1, count, archive.file) != count) return false;
    scramble(bytes, count, at, archive.key);
    return true;
}

// A compressed member is unpacked whole now; a damaged one fails the open. Nothing
// is allocated for a member before its block's head agrees with its entry and the
// block could really unpack to the size both claim, so a damaged archive cannot
// make us reserve gigabytes.
bool unpack_member(const OpenArchive &archive, const MemberRecord &m, std::vector<uint8_t> &out) {
    uint64_t at = uint64_t(archive.header.data_start) + m.data_address;
    if (m.packed_size < compressed_head_size || at + m.packed_size > archive.file_size)
        return false;
    uint8_t head[compressed_head_size];
    if (!read_descrambled(archive, at, head, sizeof head)) return false;
    if (read_u32(head) != m.data_size || read_u32(head + 4) != m.packed_size) return false;
    if (!unpacked_size_possible(m.packed_size, m.data_size)) return false;
    // Left unfilled: the read fills every byte.
    std::unique_ptr<uint8_t[]> block(new uint8_t[m.packed_size]);
    if (!read_descrambled(archive, at, block.get(), m.packed_size)) return false;
    out.resize(m.data_size);
    return decompress_block(block.get(), m.packed_size, m.data_size, out.data()) ==
           DecompressResult::ok;
}

// A member stored plainly lies inside its archive file, or the entry is damaged.
bool stored_member_fits(const OpenArchive &archive, const MemberRecord &m) {
    uint64_t at = uint64_t(archive.header.data_start) + m.data_address;
    return at + m.data_size <= archive.file_size;
}

// The largest member the open under way may unpack (open_asset_file_within).
uint64_t member_size_limit = UINT64_MAX;
bool member_over_limit = false;

// Takes the archive's reference over to the handle, or gives it back on failure.
int open_member(int handle, int slot, const char *member_path) {
    const OpenArchive *archive = archive_at(slot);
    MemberRecord m;
    std::vector<uint8_t> unpacked;
    bool usable = false;
    try {
        usable = archive && find_member(*archive, member_path, m);
        // Refused on its recorded size, before anything is unpacked.
        if (usable && m.data_size > member_size_limit) member_over_limit = true;
        usable = usable && !member_over_limit &&
                 (member_is_compressed(*archive, m) ? unpack_member(*archive, m, unpacked)
                                                    : stored_member_fits(*archive, m));
    } catch (const std::bad_alloc &) {
        usable = false; // no memory for it: as good as a damaged member
    }
    if (!usable) {
        release_archive(slot);
        return -1;
    }
    AssetFile &file = files[handle];
    file = AssetFile{};
    file.open = true;
    file.archive = slot;
    file.member = m;
    file.compressed = member_is_compressed(*archive, m);
    file.unpacked = std::move(unpacked);
    file.size = m.data_size;
    return handle;
}

// Reads member bytes straight from the archive file, descrambled by where they sit.
int64_t read_stored(AssetFile &file, uint8_t *out, uint64_t count) {
    const OpenArchive *archive = archive_at(file.archive);
    if (!archive) return 0;
    uint64_t at = uint64_t(archive->header.data_start) + file.member.data_address + file.position;
    if (fseeko(archive->file, off_t(at), SEEK_SET) != 0) return 0;
    size_t got = std::fread(out, 1, size_t(count), archive->file);
    scramble(out, got, at, archive->key);
    return int64_t(got);
}

} // namespace

int set_archive_extension(const char *extension) {
    size_t length = extension ? std::strlen(extension) : 0;
    if (length >= 64)
        archive_extension.clear();
    else
        archive_extension.assign(extension ? extension : "", length);
    return 0;
}

namespace {

int open_asset_path(int handle, const NormalisedPath &full) {
    const std::string &key = full.key;
    // Archives stand only for folders below the working folder: a folder above
    // the game's (which other users may be able to write to) never decides what
    // the game loads, and a path leading out of the working folder is a plain file.
    if (full.below == std::string::npos) return open_plain(handle, full);

    if (last_archive.valid && last_archive.folder_length > full.below &&
        key.size() > last_archive.folder_length &&
        key.compare(0, last_archive.folder_length, last_archive.name, 0,
                    last_archive.folder_length) == 0 &&
        key[last_archive.folder_length] == '/') {
        int slot = open_archive_named(last_archive.name, last_archive.disk_name);
        if (slot < 0) return open_plain(handle, full);
        return open_member(handle, slot, key.c_str() + last_archive.folder_length + 1);
    }

    // The outermost folder with an archive beside it wins.
    // Appended rather than "." + ...: GCC 12 at -O3 takes that for an overlapping
    // copy (-Wrestrict).
    std::string extension(1, '.');
    extension += extension_or_default();
    for (size_t start = full.below + 1;;) {
        size_t separator = key.find('/', start);
        if (separator == std::string::npos || separator == start) return open_plain(handle, full);
        std::string name = key.substr(0, separator) + extension;
        std::string disk_name = full.shown.substr(0, separator) + extension;
        int slot = open_archive_named(name, disk_name);
        if (slot >= 0) {
            last_archive = {true, name, disk_name, separator};
            return open_member(handle, slot, key.c_str() + separator + 1);
        }
        start = separator + 1;
    }
}

} // namespace

int open_asset_file(const char *path) {
    int handle = free_handle();
    if (handle < 0 || !path) return -1;
    try {
        NormalisedPath full;
        if (!normalise_asset_path(path, full)) return -1;
        return open_asset_path(handle, full);
    } catch (const std::bad_alloc &) {
        return -1; // like any asset that cannot be loaded
    }
}

int open_asset_file_within(const char *path, uint64_t max_size, bool &too_large) {
    member_size_limit = max_size;
    member_over_limit = false;
    int handle = open_asset_file(path);
    member_size_limit = UINT64_MAX;
    too_large = member_over_limit;
    if (handle >= 0 && files[handle].size > max_size) {
        close_asset_file(handle);
        too_large = true;
        return -1;
    }
    return handle;
}

int open_asset_member(int archive_slot, const char *member_path) {
    OpenArchive *archive = archive_at(archive_slot);
    int handle = free_handle();
    if (!archive || handle < 0) return -1;
    ++archive->references;
    try {
        return open_member(handle, archive_slot, member_path);
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

int64_t read_asset_file(int handle, void *buffer, int64_t count) {
    AssetFile *file = file_at(handle);
    if (!file || count < 0) return -1;
    uint64_t n = std::min<uint64_t>(uint64_t(count), file->size - file->position);
    if (n == 0) {
        file->at_end = true;
        return 0;
    }
    uint8_t *out = static_cast<uint8_t *>(buffer);
    int64_t got;
    if (file->plain) {
        if (fseeko(file->plain, off_t(file->position), SEEK_SET) != 0) return 0;
        got = int64_t(std::fread(out, 1, size_t(n), file->plain));
    } else if (file->compressed) {
        std::memcpy(out, file->unpacked.data() + file->position, size_t(n));
        got = int64_t(n);
    } else {
        got = read_stored(*file, out, n);
    }
    // A file cut short on disk ends where its bytes end.
    if (got == 0) file->at_end = true;
    file->position += uint64_t(got);
    return got;
}

int seek_asset_file(int handle, int64_t offset, int origin) {
    AssetFile *file = file_at(handle);
    if (!file) return -1;
    int64_t base = origin == 1 ? int64_t(file->position) : origin == 2 ? int64_t(file->size) : 0;
    // Far enough either way to clamp, near enough not to overflow.
    constexpr int64_t far = int64_t(1) << 62;
    int64_t target = base + std::clamp<int64_t>(offset, -far, far);
    file->position = uint64_t(std::clamp<int64_t>(target, 0, int64_t(file->size)));
    file->at_end = false;
    return 0;
}

int64_t tell_asset_file(int handle) {
    AssetFile *file = file_at(handle);
    return file ? int64_t(file->position) : -1;
}

int at_end_of_asset_file(int handle) {
    AssetFile *file = file_at(handle);
    return file && file->at_end ? -1 : 0;
}

int close_asset_file(int handle) {
    AssetFile *file = file_at(handle);
    if (!file) return -1;
    if (file->plain) std::fclose(file->plain);
    if (file->archive >= 0) release_archive(file->archive);
    *file = AssetFile{};
    return 0;
}

void close_all_asset_files() {
    for (int i = 0; i < asset_file_slots; ++i)
        close_asset_file(i);
    close_all_archives();
    last_archive = LastArchive{};
}

bool take_whole_asset_file(int handle, std::vector<uint8_t> &bytes) {
    bytes = std::vector<uint8_t>();
    AssetFile *file = file_at(handle);
    if (!file) return false;
    if (file->compressed) {
        bytes = std::move(file->unpacked);
        file->unpacked = std::vector<uint8_t>();
        file->size = file->position = 0; // spent
        return true;
    }
    try {
        bytes.resize(size_t(file->size));
        file->position = 0;
        uint64_t got = 0;
        int64_t n;
        while (got < file->size &&
               (n = read_asset_file(handle, bytes.data() + got, int64_t(file->size - got))) > 0)
            got += uint64_t(n);
        bytes.resize(size_t(got)); // a file may turn out shorter than it said
    } catch (const std::bad_alloc &) {
        bytes = std::vector<uint8_t>();
        return false;
    }
    return true;
}

bool read_asset_bytes(const char *game_path, std::vector<uint8_t> &bytes) {
    int handle = open_asset_file(game_path);
    if (handle < 0) {
        bytes.clear();
        return false;
    }
    const bool read = take_whole_asset_file(handle, bytes);
    close_asset_file(handle);
    return read;
}
