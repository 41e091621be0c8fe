/*
 * Gives tests a throwaway game folder, file fixtures and a clean starting state. GameFolder
 * changes the working folder of the whole process, so relative paths lead into it for as long as
 * it lives. Stage files are built as 32-bit words, turned into little-endian bytes and then
 * written.
 */
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

GameFolder::GameFolder() {
    previous = std::filesystem::current_path();
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() /
          ("zoruteka-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir / "プログラム" / "protect");
    std::filesystem::current_path(dir);
}

GameFolder::~GameFolder() {
    // With an error code these calls report failure without throwing from a destructor. The
    // working folder goes back first, so the process is not inside the folder being removed.
    std::error_code ec;
    std::filesystem::current_path(previous, ec);
    std::filesystem::remove_all(dir, ec);
}

void write_bytes(const std::filesystem::path &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> read_bytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> words_to_bytes(const std::vector<int32_t> &words) {
    std::vector<uint8_t> bytes;
    for (int32_t w : words) {
        uint32_t u = uint32_t(w);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(u >> (8 * i)));
    }
    return bytes;
}

std::vector<int32_t> bytes_to_words(const std::vector<uint8_t> &bytes) {
    std::vector<int32_t> words;
    // One to three bytes left over at the end are dropped.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        words.push_back(int32_t(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 |
                                uint32_t(bytes[i + 2]) << 16 | uint32_t(bytes[i + 3]) << 24));
    return words;
}

void write_stage_file(const std::filesystem::path &path, const std::vector<int32_t> &grid,
                      int32_t marker) {
    std::vector<int32_t> words = grid;
    // A short grid is padded with empty cells and a long one cut, so the marker is always word
    // 361.
    words.resize(361, -1);
    words.push_back(marker);
    write_bytes(path, words_to_bytes(words));
}

std::vector<int32_t> empty_grid() {
    return std::vector<int32_t>(361, -1);
}

void fresh_game() {
    reset_game_state();
    headless_enable();
}
