/*
 * Builds an archive in memory from a list of entries, or from a folder on disk, and writes it out.
 * Paths first become a tree of `Node`s; a breadth-first pass then numbers the records, and a
 * second pass in the same order fills names, records and data. Header, data, names, file records
 * and directory records are joined in that order and scrambled last. The nodes point into the
 * caller's entries, which therefore have to stay in place until the build ends.
 */
#include "assets/archive_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "assets/archive_format.h"
#include "assets/asset_path.h"

using namespace archive_format;
namespace fs = std::filesystem;

namespace {

struct Node {
    std::string name;
    bool directory = true;
    // Null for a folder that is only implied by a longer path; its time is packed as 0.
    const PackEntry *entry = nullptr;
    // Sorted by search form, which is also how clashes ignoring case show up.
    std::map<std::string, std::unique_ptr<Node>> children;
    uint32_t file_record = 0; // offset in the file table
    uint32_t dir_record = 0;  // offset in the directory table (folders)
    uint32_t parent_dir_record = root_parent;
};

bool add_entry(Node &root, const PackEntry &entry, std::string &error) {
    Node *node = &root;
    size_t start = 0;
    const std::string &path = entry.path;
    // `<=` lets an empty last component into the loop: `a/` has length 2, its second round starts
    // at 2, and the empty name is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(start, end - start);
        bool last = end == path.size();
        if (name.empty() || name == "." || name == ".." || name.size() > longest_name ||
            name.find('\\') != std::string::npos) {
            error = "unusable name in \"" + path + "\"";
            return false;
        }
        // Reached when an earlier component of this path was already added as a file.
        if (!node->directory) {
            error = "\"" + path + "\" lies inside a file";
            return false;
        }
        std::string key = upper_ascii(name);
        auto it = node->children.find(key);
        if (it == node->children.end()) {
            auto child = std::make_unique<Node>();
            child->name = name;
            child->directory = !last || entry.directory;
            it = node->children.emplace(key, std::move(child)).first;
        } else if (it->second->name != name) {
            error = "\"" + it->second->name + "\" and \"" + name + "\" differ only in letter case";
            return false;
        } else if (last && !entry.directory) {
            error = "\"" + path + "\" is given twice";
            return false;
        }
        if (last) {
            if (it->second->directory != entry.directory) {
                error = "\"" + path + "\" is both a file and a folder";
                return false;
            }
            // A folder may be named after its contents have implied it, or more than once; the
            // latest entry supplies its time.
            it->second->entry = &entry;
        }
        node = it->second.get();
        start = end + 1;
    }
    return true;
}

// Writes units, checksum, the search form and the name as given, each form padded with zeros to
// the key size. `data.txt` takes 4 + 12 + 12 = 28 bytes, the root's empty name 4 + 4 + 4 = 12.
void append_name(std::vector<uint8_t> &names, const std::string &name) {
    NameKey key;
    make_name_key(name.data(), name.size(), key);
    size_t at = names.size();
    names.resize(at + 4 + key.size() * 2, 0);
    write_u16(&names[at], key.units);
    write_u16(&names[at + 2], key.checksum);
    std::copy(key.bytes.begin(), key.bytes.begin() + key.size(), names.begin() + at + 4);
    std::copy(name.begin(), name.end(), names.begin() + at + 4 + key.size());
}

// A file's last write time as packed. A package build names its release time in
// SOURCE_DATE_EPOCH: no later time is packed, so two builds of the same sources
// give the same archive whenever their files were made.
uint64_t filetime_of(const fs::path &path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return 0;
    int64_t seconds = st.st_mtim.tv_sec, hundreds = st.st_mtim.tv_nsec / 100;
    if (const char *epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char *end = nullptr;
        long long release = std::strtoll(epoch, &end, 10);
        // Text that is empty, negative or not wholly a number is ignored, and the file's own time
        // stands.
        if (*epoch && !*end && release >= 0 && release < seconds) {
            seconds = release;
            hundreds = 0;
        }
    }
    // FILETIME counts 100-nanosecond ticks from 1601, so Unix second 0 becomes 116444736000000000.
    // A time before that start is packed as 0.
    int64_t ticks = (seconds + 11644473600) * 10000000 + hundreds;
    return ticks > 0 ? uint64_t(ticks) : 0;
}

} // namespace

std::vector<uint8_t> build_archive(const std::vector<PackEntry> &entries,
                                   const PackOptions &options, std::string &error) {
    if (options.version > newest_version) {
        error = "no such archive version";
        return {};
    }
    Node root;
    for (const PackEntry &e : entries)
        if (!add_entry(root, e, error)) return {};

    // Folders breadth first, so that each folder's entries lie side by side.
    const size_t record = file_record_size(options.version);
    std::vector<Node *> folders{&root};
    uint32_t next_record = uint32_t(record); // the root's own record comes first
    // The list grows while it is walked, so it goes by index: adding may move the list, though not
    // the nodes. In version 3, a root holding folder `a` (with file `x`) and file `b` gives
    // records at 0, 44, 88 and 132 for root, `a`, `b` and `x`.
    for (size_t f = 0; f < folders.size(); ++f) {
        Node *folder = folders[f];
        folder->dir_record = uint32_t(f * directory_record_size);
        for (auto &[key, child] : folder->children) {
            child->file_record = next_record;
            next_record += uint32_t(record);
            if (child->directory) {
                child->parent_dir_record = folder->dir_record;
                folders.push_back(child.get());
            }
        }
    }

    std::vector<uint8_t> names, file_table(next_record, 0),
        dir_table(folders.size() * directory_record_size, 0), data;
    // Also appends a file's bytes to `data`, so its address is taken before that, and the call
    // runs once per node.
    auto write_record = [&](const Node &node, uint32_t name_offset) {
        uint8_t *p = &file_table[node.file_record];
        write_u32(p, name_offset);
        write_u32(p + 4, node.directory ? directory_attribute : plain_file_attribute);
        uint64_t written = node.entry ? node.entry->written : 0;
        write_u64(p + 8, written);
        write_u64(p + 16, written);
        write_u64(p + 24, written);
        uint32_t packed = stored_uncompressed;
        if (node.directory) {
            write_u32(p + 32, node.dir_record);
        } else {
            const std::vector<uint8_t> &bytes = node.entry->bytes;
            write_u32(p + 32, uint32_t(data.size()));
            write_u32(p + 36, uint32_t(bytes.size()));
            std::vector<uint8_t> block;
            if (options.version >= 2 && options.compress && !bytes.empty())
                block = compress_block(bytes.data(), bytes.size());
            // The compressed form is kept only when it is strictly smaller; otherwise the plain
            // bytes go in with the uncompressed marker.
            if (!block.empty() && block.size() < bytes.size()) {
                packed = uint32_t(block.size());
                data.insert(data.end(), block.begin(), block.end());
            } else {
                data.insert(data.end(), bytes.begin(), bytes.end());
            }
        }
        if (record > 40) write_u32(p + 40, packed);
    };

    append_name(names, "");
    write_record(root, 0);
    for (Node *folder : folders) {
        uint8_t *d = &dir_table[folder->dir_record];
        write_u32(d, folder->file_record);
        write_u32(d + 4, folder->parent_dir_record);
        write_u32(d + 8, uint32_t(folder->children.size()));
        // Siblings were numbered in this same map order, so the reader finds entry `i` at the
        // first record plus `i` record sizes.
        write_u32(d + 12,
                  folder->children.empty() ? 0 : folder->children.begin()->second->file_record);
        for (auto &[key, child] : folder->children) {
            uint32_t name_offset = uint32_t(names.size());
            append_name(names, child->name);
            write_record(*child, name_offset);
            // Tested after each member, before the next one's address is cut to 32 bits.
            if (data.size() + header_size > 0xFFFFFFFFu) {
                error = "more data than an archive can hold";
                return {};
            }
        }
    }

    ArchiveHeader h;
    h.version = options.version;
    h.data_start = uint32_t(header_size);
    h.table_start = uint32_t(header_size + data.size());
    // Both offsets count from the start of the table block, so they have to match the order of the
    // inserts below.
    h.file_table_offset = uint32_t(names.size());
    h.dir_table_offset = uint32_t(names.size() + file_table.size());
    h.table_size = uint32_t(names.size() + file_table.size() + dir_table.size());
    if (uint64_t(h.table_start) + h.table_size > 0xFFFFFFFFu) {
        error = "more data than an archive can hold";
        return {};
    }
    std::vector<uint8_t> archive(header_size);
    write_header(archive.data(), h);
    archive.insert(archive.end(), data.begin(), data.end());
    archive.insert(archive.end(), names.begin(), names.end());
    archive.insert(archive.end(), file_table.begin(), file_table.end());
    archive.insert(archive.end(), dir_table.begin(), dir_table.end());
    // The key starts at file offset 0 and covers the header too, so no field can be written after
    // this.
    scramble(archive.data(), archive.size(), 0,
             options.fallback_key ? fallback_archive_key() : build_archive_key());
    return archive;
}

bool pack_folder(const std::string &folder, const std::string &archive, const PackOptions &options,
                 std::string &error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "\"" + folder + "\" is not a folder";
        return false;
    }
    std::vector<PackEntry> entries;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        PackEntry entry;
        entry.path = fs::relative(it->path(), folder, ec).generic_string();
        entry.written = filetime_of(it->path());
        if (it->is_directory(ec)) {
            entry.directory = true;
        } else if (it->is_regular_file(ec)) {
            std::ifstream in(it->path(), std::ios::binary);
            entry.bytes.assign(std::istreambuf_iterator<char>(in), {});
            if (!in.eof() && in.fail()) {
                error = "cannot read \"" + it->path().string() + "\"";
                return false;
            }
        } else {
            continue;
        }
        entries.push_back(std::move(entry));
    }
    if (ec) {
        error = "cannot list \"" + folder + "\": " + ec.message();
        return false;
    }
    std::vector<uint8_t> bytes = build_archive(entries, options, error);
    // A finished archive holds at least its header, so empty bytes mean failure, and `error` is
    // already set.
    if (bytes.empty()) return false;

    // Written beside the target and renamed at the end, so a failed write leaves the old archive
    // as it was. The process id keeps two packers apart.
    std::string temporary = archive + ".writing" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            error = "cannot write \"" + temporary + "\"";
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, archive, ec);
    if (ec) {
        // The message is taken before the removal overwrites `ec`.
        error = "cannot replace \"" + archive + "\": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}
