// The archives the file layer has open: each one's file, header, descrambled
// table block and key, shared by every member handle that reads from it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "assets/archive_format.h"

constexpr int archive_slots = 512;

struct OpenArchive {
    std::string name; // the candidate name in its upper-cased absolute form
    FILE *file = nullptr;
    uint64_t file_size = 0;
    archive_format::ArchiveHeader header;
    std::vector<uint8_t> table;
    archive_format::ArchiveKey key{};
    int references = 0;
};

// One file or folder entry of an archive, as its FileRecord gives it.
struct MemberRecord {
    uint32_t name_offset = 0;
    uint32_t attributes = 0;
    uint64_t written = 0; // FILETIME
    uint32_t data_address = 0;
    uint32_t data_size = 0;
    uint32_t packed_size = archive_format::stored_uncompressed;
    bool is_directory() const { return attributes & archive_format::directory_attribute; }
};

// Opens the archive whose normalised name is `key_name` (found on disk as
// `disk_name`, ASCII case aside) or takes it again when it is already open;
// answers its slot with one more reference, or -1.
int open_archive_named(const std::string &key_name, const std::string &disk_name);
// The same for any path the caller has, relative or absolute.
int open_archive(const char *path);
OpenArchive *archive_at(int slot);
// One reference fewer; the archive stays open until the table needs the slot.
void release_archive(int slot);
// Closes every archive, referenced or not (the kit's end).
void close_all_archives();

// Finds a file by its member path ("/" or "\" between components, any ASCII case)
// from the root of the archive.
bool find_member(const OpenArchive &archive, const char *member_path, MemberRecord &member);
// The member's compressed form is stored (as opposed to its plain bytes).
bool member_is_compressed(const OpenArchive &archive, const MemberRecord &member);

// Every entry of the archive, folders before their contents, with its path as
// stored ("/" between components).
void walk_archive(const OpenArchive &archive,
                  const std::function<void(const std::string &path, const MemberRecord &)> &visit);
