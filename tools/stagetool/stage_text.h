// Stages as readable text and as the game's binary stage files.
//
// A stage text is a title line, then the 19 by 19 map (one line per row, top to
// bottom, column 0 at the left, one legend character per cell), then optional
// lines after the map:
//   speed: N          ball speed of a user stage (su01.pack)
//   half_width: N     paddle half-width of a user stage
//   cell: C R CODE    the code of a cell drawn as '#' in the map (any integer)
//   # ...             a note
// The binary files store the grid column by column (cell (c, r) at c * 19 + r).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace stagetext {

constexpr int kSize = 19;
constexpr int kCells = kSize * kSize;
constexpr size_t kStageFileBytes = 1448;
constexpr size_t kUserStageBytes = 1452;
constexpr char kExplicitCell = '#';

using Grid = std::array<int32_t, kCells>;

inline int cell(int column, int row) {
    return column * kSize + row;
}

struct Legend {
    std::map<char, int32_t> code_of;
    std::map<int32_t, char> char_of;
};

// Reads a legend: lines "C CODE description", notes starting with '#'.
bool parse_legend(const std::string &text, Legend &legend, std::string &error);

struct Stage {
    std::string title;
    Grid grid{};
    bool user_stage = false; // carries speed and half-width (su01.pack)
    int32_t speed = 1;
    int32_t half_width = 50;
    int32_t marker = 1; // validity marker of a catalogue stage file
};

bool parse_stage_text(const std::string &text, const Legend &legend, Stage &stage,
                      std::string &error);
std::string format_stage_text(const Stage &stage, const Legend &legend);

// The file image: 1448 bytes (grid and marker) or, for a user stage, 1452
// (grid, speed, half-width).
std::vector<uint8_t> stage_bytes(const Stage &stage);

enum class FileKind { Guess, Catalogue, User };
// Reads a file image. Guess: exactly 1452 bytes is a user stage, otherwise a
// catalogue stage file of at least 1448 bytes (anything after that is ignored,
// as the game does).
bool read_stage_bytes(const std::vector<uint8_t> &bytes, FileKind kind, Stage &stage,
                      std::string &error);

// Codes the editor can place (0..56) and the empty cell.
bool placeable_code(int32_t code);
// Plain, soft and five-hit blocks, and codes without a rule of their own.
bool must_clear(int32_t code);

// What is wrong with a stage as the game and the editor see it: the marker
// (catalogue files), speed and half-width ranges (user stages), codes the
// editor cannot place, and blocks on the border the editor keeps empty
// (columns 0, 17, 18, rows 0 and 18). `catalogue_area` also keeps row 17 clear,
// the rows the catalogue stages leave to the paddle.
std::vector<std::string> check_stage(const Stage &stage, bool catalogue_area);

// Must-clear blocks and goals no ball can reach from the paddle: walled in by hard,
// hidden or ghost blocks or black holes (side by side; corners don't leak).
std::vector<std::string> unreachable_blocks(const Grid &grid);

std::string read_text_file(const std::string &path, bool &ok);
bool read_binary_file(const std::string &path, std::vector<uint8_t> &bytes);
bool write_binary_file(const std::string &path, const std::vector<uint8_t> &bytes);

} // namespace stagetext
