/*
 * Converts stages between three forms: the text, the Stage in memory and the little-endian binary
 * image, and judges the result. Both readers, parse_stage_text and read_stage_bytes, reset the
 * Stage they fill, and both writers work from a Stage alone, so any input can be turned into
 * either output. Text conversion also needs a Legend from parse_legend, which maps characters and
 * codes one to one. Readers only enforce form; whether the values make sense is left to
 * check_stage and unreachable_blocks, which answer lists of messages and change nothing.
 */
#include "tools/stagetool/stage_text.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace stagetext {
namespace {

// Drops the "\r" of Windows line ends, without which each map row would count 20 characters and be
// refused. A newline at the end of the text adds no extra empty line.
std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Accepts one whole decimal number with blanks around it. `value` is left alone on failure, so
// defaults survive.
bool parse_int(const std::string &s, int32_t &value) {
    std::string t = trim(s);
    if (t.empty()) return false;
    size_t used = 0;
    // stoll throws when there are no digits or the number overflows long long. It also stops
    // quietly at the first stray character, so "12x" is caught by comparing `used` with the
    // length. The range test must come before the cast to 32 bits.
    try {
        long long v = std::stoll(t, &used, 10);
        if (used != t.size() || v < INT32_MIN || v > INT32_MAX) return false;
        value = static_cast<int32_t>(v);
    } catch (...) {
        return false;
    }
    return true;
}

// "key: value" with the key matched exactly; value returned trimmed.
bool keyed(const std::string &line, const char *key, std::string &value) {
    // The colon belongs to the match, so "speed : 3" is not a speed line. `value` is written only
    // on a match.
    std::string k = std::string(key) + ":";
    if (line.compare(0, k.size(), k) != 0) return false;
    value = trim(line.substr(k.size()));
    return true;
}

// Lowest byte first, whatever the machine's own order: 258 becomes 02 01 00 00. Going through
// unsigned keeps the shifts well defined for negative codes, and -1 becomes four FF bytes.
void put_word(std::vector<uint8_t> &out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// The inverse of put_word. It does not test the length, so the caller must make sure that offset +
// 4 bytes exist.
int32_t get_word(const std::vector<uint8_t> &in, size_t offset) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(in[offset + i]) << (8 * i);
    return static_cast<int32_t>(u);
}

std::string where(int c, int r) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d)", c, r);
    return text;
}

} // namespace

// Builds both directions of the legend together. On failure the legend may be partly filled, so
// use it only after a true answer.
bool parse_legend(const std::string &text, Legend &legend, std::string &error) {
    legend = Legend{};
    int number = 0;
    for (const std::string &raw : split_lines(text)) {
        ++number;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string ch, code_text;
        in >> ch >> code_text;
        int32_t code = 0;
        // Only the first two words count; the description after them is not read and may be
        // missing.
        if (ch.size() != 1 || !parse_int(code_text, code)) {
            error = "legend line " + std::to_string(number) + ": expected 'C CODE description'";
            return false;
        }
        char c = ch[0];
        if (c == kExplicitCell || c == ' ') {
            error = "legend line " + std::to_string(number) + ": '" + ch + "' is reserved";
            return false;
        }
        // Each character must mean one code and each code one character, or a stage written as
        // text could not be read back unchanged.
        if (legend.code_of.count(c) || legend.char_of.count(code)) {
            error = "legend line " + std::to_string(number) + ": character or code used twice";
            return false;
        }
        legend.code_of[c] = code;
        legend.char_of[code] = c;
    }
    // Without this entry format_stage_text would have to write every empty cell as '#' with a
    // `cell:` line of its own.
    if (!legend.char_of.count(-1)) {
        error = "legend has no character for the empty cell (-1)";
        return false;
    }
    return true;
}

// Reads in three steps: the title, the map by fixed line positions, then the loose lines in any
// order. The stage may be half filled when the answer is false.
bool parse_stage_text(const std::string &text, const Legend &legend, Stage &stage,
                      std::string &error) {
    stage = Stage{};
    std::vector<std::string> lines = split_lines(text);
    if (lines.empty() || !keyed(lines[0], "title", stage.title)) {
        error = "line 1: expected 'title: ...'";
        return false;
    }
    // The title and 19 rows make 20 lines at the least.
    if (lines.size() < 1 + kSize) {
        error = "the map needs 19 rows after the title";
        return false;
    }
    // True for a '#' cell still waiting for its `cell:` line; any left over at the end is an
    // error.
    bool explicit_cell[kCells] = {};
    for (int r = 0; r < kSize; ++r) {
        const std::string &row = lines[1 + r];
        std::string at = "line " + std::to_string(2 + r) + ": ";
        // Rows are not trimmed, so a trailing blank counts as a character and fails here.
        if (row.size() != kSize) {
            error = at + "a map row has 19 characters, this one " + std::to_string(row.size());
            return false;
        }
        for (int c = 0; c < kSize; ++c) {
            char ch = row[c];
            if (ch == kExplicitCell) {
                explicit_cell[cell(c, r)] = true;
                // Only a placeholder: either a `cell:` line replaces it or the whole parse fails.
                stage.grid[cell(c, r)] = 0;
                continue;
            }
            auto it = legend.code_of.find(ch);
            if (it == legend.code_of.end()) {
                error = at + "'" + std::string(1, ch) + "' is not in the legend";
                return false;
            }
            stage.grid[cell(c, r)] = it->second;
        }
    }
    bool has_speed = false, has_half_width = false;
    for (size_t i = 1 + kSize; i < lines.size(); ++i) {
        std::string line = trim(lines[i]);
        std::string at = "line " + std::to_string(i + 1) + ": ";
        std::string value;
        // Past the map '#' starts a note; inside the map the same character marks a cell.
        if (line.empty() || line[0] == '#') continue;
        if (keyed(line, "speed", value)) {
            // The range is not tested here, so a stage with an odd speed can still be read, then
            // reported by check_stage. If the line is repeated, the last one counts.
            if (!parse_int(value, stage.speed)) {
                error = at + "speed is not a number";
                return false;
            }
            has_speed = true;
        } else if (keyed(line, "half_width", value)) {
            if (!parse_int(value, stage.half_width)) {
                error = at + "half_width is not a number";
                return false;
            }
            has_half_width = true;
        } else if (keyed(line, "cell", value)) {
            std::istringstream in(value);
            std::string cs, rs, vs, rest;
            in >> cs >> rs >> vs;
            int32_t c = 0, r = 0, code = 0;
            // Missing words arrive as empty strings, which parse_int refuses, and `rest` catches a
            // fourth word. "cell: 3 5 70" sets column 3, row 5, at index 3 * 19 + 5 = 62.
            if (!parse_int(cs, c) || !parse_int(rs, r) || !parse_int(vs, code) || (in >> rest)) {
                error = at + "expected 'cell: COLUMN ROW CODE'";
                return false;
            }
            // The bounds are tested before the lookup, since cell() would turn a bad column or row
            // into a wrong index.
            if (c < 0 || c >= kSize || r < 0 || r >= kSize || !explicit_cell[cell(c, r)]) {
                error = at + "cell " + where(c, r) + " is not marked '#' in the map";
                return false;
            }
            stage.grid[cell(c, r)] = code;
            // Taking the mark away means that a second line for the same cell is refused as not
            // marked.
            explicit_cell[cell(c, r)] = false;
        } else {
            error = at + "expected 'speed:', 'half_width:', 'cell:' or a '#' note after the map";
            return false;
        }
    }
    for (int c = 0; c < kSize; ++c)
        for (int r = 0; r < kSize; ++r)
            if (explicit_cell[cell(c, r)]) {
                error = "cell " + where(c, r) + " is '#' but has no 'cell:' line";
                return false;
            }
    // The binary user stage stores both words, so one without the other has no file form. Having
    // both is what makes a text a user stage.
    if (has_speed != has_half_width) {
        error = "a user stage needs both 'speed:' and 'half_width:'";
        return false;
    }
    stage.user_stage = has_speed;
    return true;
}

// The `cell:` lines are gathered apart while the map is written and added last, because the parser
// expects the 19 rows directly after the title. The marker is not part of the text; a stage read
// back from it gets the default 1.
std::string format_stage_text(const Stage &stage, const Legend &legend) {
    std::string out = "title: " + stage.title + "\n";
    std::string cells;
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            int32_t code = stage.grid[cell(c, r)];
            auto it = legend.char_of.find(code);
            if (it != legend.char_of.end()) {
                out += it->second;
            } else {
                // A code the legend does not know keeps its exact number in a `cell:` line.
                out += kExplicitCell;
                cells += "cell: " + std::to_string(c) + " " + std::to_string(r) + " " +
                         std::to_string(code) + "\n";
            }
        }
        out += "\n";
    }
    if (stage.user_stage) {
        out += "speed: " + std::to_string(stage.speed) + "\n";
        out += "half_width: " + std::to_string(stage.half_width) + "\n";
    }
    return out + cells;
}

// The grid takes 361 * 4 = 1444 bytes; the marker brings that to 1448, speed and half-width to
// 1452. The grid's own order is the file's order, column by column.
std::vector<uint8_t> stage_bytes(const Stage &stage) {
    std::vector<uint8_t> out;
    out.reserve(kUserStageBytes);
    for (int32_t code : stage.grid)
        put_word(out, code);
    if (stage.user_stage) {
        put_word(out, stage.speed);
        put_word(out, stage.half_width);
    } else {
        put_word(out, stage.marker);
    }
    return out;
}

bool read_stage_bytes(const std::vector<uint8_t> &bytes, FileKind kind, Stage &stage,
                      std::string &error) {
    stage = Stage{};
    // Settled before the size test, which depends on the kind. A 1452-byte catalogue file with
    // trailing bytes needs an explicit kind to be read as one.
    if (kind == FileKind::Guess)
        kind = bytes.size() == kUserStageBytes ? FileKind::User : FileKind::Catalogue;
    size_t need = kind == FileKind::User ? kUserStageBytes : kStageFileBytes;
    // Every get_word below relies on this test. Longer files pass, and their extra bytes are not
    // read.
    if (bytes.size() < need) {
        error = "the file has " + std::to_string(bytes.size()) + " bytes, a " +
                (kind == FileKind::User ? "user stage" : "stage file") + " needs " +
                std::to_string(need);
        return false;
    }
    for (int i = 0; i < kCells; ++i)
        stage.grid[i] = get_word(bytes, 4 * i);
    if (kind == FileKind::User) {
        stage.user_stage = true;
        // 1444 is the first byte after the grid; a catalogue file has its marker at the same
        // offset.
        stage.speed = get_word(bytes, 1444);
        stage.half_width = get_word(bytes, 1448);
    } else {
        stage.marker = get_word(bytes, 1444);
    }
    return true;
}

bool placeable_code(int32_t code) {
    return code >= -1 && code <= 56;
}

// The codes listed here may stay on the board. All others have to go, including numbers outside
// the known ranges such as 58 or 71.
bool must_clear(int32_t code) {
    if (code == -1 || (code >= 10 && code <= 19) || (code >= 35 && code <= 57) || code == 70)
        return false;
    return true;
}

// Collects every problem instead of stopping at the first. A cell can appear twice, once for its
// code and once for its place.
std::vector<std::string> check_stage(const Stage &stage, bool catalogue_area) {
    std::vector<std::string> problems;
    if (!stage.user_stage && stage.marker != 1)
        problems.push_back("validity marker is " + std::to_string(stage.marker) + ", not 1");
    if (stage.user_stage) {
        if (stage.speed < 1 || stage.speed > 7)
            problems.push_back("speed " + std::to_string(stage.speed) + " is outside 1..7");
        if (stage.half_width < 0 || stage.half_width > 190)
            problems.push_back("half-width " + std::to_string(stage.half_width) +
                               " is outside 0..190");
    }
    // Row 17 is the only difference between the two areas.
    int last_row = catalogue_area ? 16 : 17;
    for (int c = 0; c < kSize; ++c)
        for (int r = 0; r < kSize; ++r) {
            int32_t code = stage.grid[cell(c, r)];
            if (!placeable_code(code))
                problems.push_back("cell " + where(c, r) + " holds code " + std::to_string(code) +
                                   ", which the editor cannot place");
            bool inside = c >= 1 && c <= 16 && r >= 1 && r <= last_row;
            if (code != -1 && !inside)
                problems.push_back(
                    "cell " + where(c, r) + " holds a block outside the area " +
                    (catalogue_area ? "of the catalogue stages" : "the editor keeps"));
        }
    return problems;
}

// A flood fill over the grid, taking each block that is not a wall as passable, since a ball can
// break its way through.
std::vector<std::string> unreachable_blocks(const Grid &grid) {
    auto wall = [](int32_t code) {
        return (code >= 10 && code <= 19) || (code >= 55 && code <= 57) || code == 44;
    };
    // Flood from the open row above the paddle through everything a ball can
    // pass or break; walls stop it.
    bool seen[kCells] = {};
    std::vector<int> todo;
    for (int c = 1; c <= 16; ++c) {
        int start = cell(c, 17);
        if (!wall(grid[start])) {
            // Marked when pushed, not when popped, so no cell enters the list twice and the loop
            // ends.
            seen[start] = true;
            todo.push_back(start);
        }
    }
    while (!todo.empty()) {
        int at = todo.back();
        todo.pop_back();
        // Undoes cell(): index 62 is column 3, row 5.
        int c = at / kSize, r = at % kSize;
        const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto &s : step) {
            int nc = c + s[0], nr = r + s[1];
            // The flood stays inside the area the editor keeps, so a must-clear block on the
            // border is never seen and gets reported.
            if (nc < 1 || nc > 16 || nr < 1 || nr > 17) continue;
            int next = cell(nc, nr);
            if (seen[next] || wall(grid[next])) continue;
            seen[next] = true;
            todo.push_back(next);
        }
    }
    // Walls are never seen either, but must_clear is false for each wall code, so they raise no
    // message. Code 42 needs its own test because must_clear is false for it too.
    std::vector<std::string> problems;
    for (int c = 0; c < kSize; ++c)
        for (int r = 0; r < kSize; ++r)
            if (!seen[cell(c, r)] && must_clear(grid[cell(c, r)]))
                problems.push_back("cell " + where(c, r) +
                                   " must be cleared but no ball reaches it");
            else if (!seen[cell(c, r)] && grid[cell(c, r)] == 42)
                problems.push_back("cell " + where(c, r) + " is a goal no ball reaches");
    return problems;
}

// `ok` tells whether the file could be opened, so an empty file, which gives "" with `ok` true,
// differs from a missing one.
std::string read_text_file(const std::string &path, bool &ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    if (!ok) return "";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Stream buffer iterators copy raw bytes, where formatted reading with >> would skip whitespace
// values.
bool read_binary_file(const std::string &path, std::vector<uint8_t> &bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Replaces any existing file of that name. It does not create missing directories; opening then
// fails and the answer is false.
bool write_binary_file(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace stagetext
