// Shared ground for the stage-play tests: a game folder holding small stand-ins for
// the play pictures and sounds, loaded into the asset table, and helpers to set up
// balls, grids and keys.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "tests/test_support.h"

namespace play_test {

// Passes the clear and failure sounds last in the fixture's asset folder.
constexpr int CLEAR_SOUND_PASSES = 30;
constexpr int FAILURE_SOUND_PASSES = 20;

// Writes every picture, sound and music play uses into "プログラム/protect" under
// their game names (small pictures, silent sounds of known length).
void write_play_assets(const GameFolder &folder);

// A fresh game, headless, with the play assets loaded, the clock frozen and an
// empty grid; the paddle parked far from the balls.
class PlayTest : public ::testing::Test {
  protected:
    GameFolder folder;
    void SetUp() override;
};

// The whole grid empty.
void clear_grid();
// Cell (c, r) of play_grid.
int &grid_cell(int column, int row);
// Puts a ball in play in the slot, counted in balls_on_screen.
void place_ball(int slot, int x, int y, int dir_x, int dir_y);

// Live keys held from now on (is_key_down); also opens a new pass.
void hold_keys(const std::vector<int> &scan_codes);

// Sound handles played since the log was last cleared, in order.
std::vector<int> sounds_played();
// Image draws since the log was last cleared.
std::vector<LogEntry> images_drawn();
// Draws of one picture.
std::vector<LogEntry> draws_of(int image);
// Texts drawn, by their y.
const LogEntry *text_at(int y);

// One frame of play followed by a flip (which moves the sounds' pass counter on).
void play_frames(int frames, int speed, int half_width, int stage_number);

} // namespace play_test
