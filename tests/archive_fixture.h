// Archive tests: a temporary game folder, archives written by the packer's own
// code, and the file layer brought back to its start between cases.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/archive_writer.h"
#include "assets/asset_file.h"
#include "tests/test_support.h"

inline std::vector<uint8_t> text_bytes(const std::string &text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline PackEntry file_entry(const std::string &path, const std::vector<uint8_t> &bytes) {
    PackEntry e;
    e.path = path;
    e.bytes = bytes;
    return e;
}

inline PackEntry file_entry(const std::string &path, const std::string &text) {
    return file_entry(path, text_bytes(text));
}

inline void write_archive(const std::filesystem::path &path, const std::vector<PackEntry> &entries,
                          const PackOptions &options = {}) {
    std::string error;
    std::vector<uint8_t> bytes = build_archive(entries, options, error);
    ASSERT_FALSE(bytes.empty()) << error;
    write_bytes(path, bytes);
}

// The whole asset as text, or "(none)" when it cannot be opened.
inline std::string asset_text(const char *path) {
    std::vector<uint8_t> bytes;
    if (!read_asset_bytes(path, bytes)) return "(none)";
    return std::string(bytes.begin(), bytes.end());
}

class ArchiveTest : public testing::Test {
  protected:
    GameFolder folder;
    void SetUp() override {
        close_all_asset_files();
        set_archive_extension("pack");
    }
    void TearDown() override {
        close_all_asset_files();
        set_archive_extension("pack");
    }
};
