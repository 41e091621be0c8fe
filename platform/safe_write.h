// Files the game writes and the files it reads from the command line, handled so
// that nothing planted at their names can hold the game up or redirect it: a named
// pipe, a device or a folder is refused at once, and a link at a temporary name is
// never followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes `size` bytes as the whole new content of `path`: into "<path>.tmp" (a
// stale one removed first, an empty folder too, the new one created exclusively,
// without following a link and without waiting on anything; "<path>.tmp2" and on
// when a folder with files in it stands there), then renamed over `path`. A target that
// exists and is not a regular file is left alone and the write fails. `durable`
// also waits for the disk (the player's save; not for a replay flushed every few
// seconds). Answers false on any failure, leaving `path` as it was.
bool write_file_safely(const std::string &path, const void *data, size_t size, bool durable = true);

// Whether `path` names nothing yet or a regular file: what write_file_safely may replace.
bool writable_as_file(const std::string &path);

// Reads a whole regular file of at most `max_bytes`. Answers false with `why`
// ("not a regular file", "larger than N bytes", the system's reason) otherwise;
// a named pipe or a device is never waited on.
bool read_regular_file(const std::string &path, size_t max_bytes, std::vector<uint8_t> &bytes,
                       std::string &why);
