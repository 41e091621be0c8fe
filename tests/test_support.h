// Helpers shared by the tests: a temporary game folder, file fixtures and a
// fresh headless game.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "shell/game.h"

// An environment variable set for a test's life, then put back as it was.
class EnvironmentVariable {
  public:
    EnvironmentVariable(const char *name, const std::string &value) : name_(name) {
        const char *was = std::getenv(name);
        had_ = was != nullptr;
        if (had_) previous_ = was;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentVariable() {
        if (had_)
            setenv(name_, previous_.c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char *name_;
    bool had_ = false;
    std::string previous_;
};

// A temporary folder made the working folder for the test's life, holding an
// empty "プログラム" folder (and "プログラム/protect") like the game's own.
struct GameFolder {
    std::filesystem::path dir;
    std::filesystem::path previous;
    GameFolder();
    ~GameFolder();
    std::filesystem::path data() const { return dir / "プログラム"; }
};

void write_bytes(const std::filesystem::path &path, const std::vector<uint8_t> &bytes);
std::vector<uint8_t> read_bytes(const std::filesystem::path &path);
// Little-endian 32-bit words.
std::vector<uint8_t> words_to_bytes(const std::vector<int32_t> &words);
std::vector<int32_t> bytes_to_words(const std::vector<uint8_t> &bytes);

// Writes a catalogue stage file: 361 cells column by column, then the marker.
void write_stage_file(const std::filesystem::path &path, const std::vector<int32_t> &grid,
                      int32_t marker = 1);
// An all-empty grid.
std::vector<int32_t> empty_grid();

// Program-start state and a fresh headless platform.
void fresh_game();
