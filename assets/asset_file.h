// The asset file layer: every picture, sound and music the game loads is read
// through here. A folder on an asset's path may be stood in for by an archive file
// named like it with the archive extension ("pack"): the outermost folder that has
// one wins, and the rest of the path names the member inside it. Only folders
// from the working folder down count (one above the game's folder may be open to
// other users). Only when no such folder has an archive is the plain file opened.
//
// The save file and the stage files never come through here.
#pragma once

#include <cstdint>
#include <vector>

// Chooses the extension of archive files: 1 to 63 characters, used as given.
// An empty one, or one of 64 characters or more, means "DXA".
int set_archive_extension(const char *extension);

constexpr int asset_file_slots = 512;

// Opens an asset by its game path ("\" or "/" between folders, relative to the
// working folder or absolute). Answers a handle, or -1 when there is no such
// file, the archive that stands for its folder lacks it or holds it damaged (or
// there is no memory to unpack it), the path is longer than 255 bytes (counted
// from the working folder), or 512 files are already open.
int open_asset_file(const char *path);
// Delivers min(count, bytes left) bytes; delivering none sets the end-of-file flag.
int64_t read_asset_file(int handle, void *buffer, int64_t count);
// origin 0 from the start, 1 from the position, 2 from the end; the result is
// clamped to the file and the end-of-file flag cleared. Answers 0, or -1 for a bad handle.
int seek_asset_file(int handle, int64_t offset, int origin);
int64_t tell_asset_file(int handle);
// -1 once a read found nothing left, else 0.
int at_end_of_asset_file(int handle);
int close_asset_file(int handle);

// As open_asset_file, but a file larger than `max_size` bytes answers -1 with
// `too_large` set, an archive member before it is unpacked.
int open_asset_file_within(const char *path, uint64_t max_size, bool &too_large);

// Opens a member of an archive the caller opened with open_archive (archive_table.h),
// by its path inside the archive; the handle takes a reference of its own.
int open_asset_member(int archive_slot, const char *member_path);

// The whole of an open file, from its start, into `bytes` (replacing what they
// held). A compressed member hands over the bytes it was unpacked into, without a
// copy; the handle is spent after this call and is only good for closing. A file
// cut short on disk gives what it has. False, with `bytes` empty, for a bad handle
// or when there is no memory for the bytes.
bool take_whole_asset_file(int handle, std::vector<uint8_t> &bytes);

// Closes every open asset file and archive and forgets the last archive used
// (the kit's end; tests between cases).
void close_all_asset_files();

// Reads a whole asset (a game path, "\" between folders) into `bytes`.
// Answers false when it cannot be found or read.
bool read_asset_bytes(const char *game_path, std::vector<uint8_t> &bytes);
