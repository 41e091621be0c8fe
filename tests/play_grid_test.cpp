// The block grid: contact bands, the rule of every block kind, the pass order and
// the count of cells that need no clearing.
#include <gtest/gtest.h>

#include "play/ball_pool.h"
#include "play/contact_bands.h"
#include "play/grid_pass.h"
#include "play/run_state.h"
#include "shell/asset_table.h"
#include "stage/stage_files.h"
#include "tests/play_fixture.h"

using namespace play_test;

namespace {

// Each test starts from PlayTest's empty grid, with no ball placed. grid_pass does not move balls,
// apart from warps, so a ball put in a band is still there in the next pass.
class PlayGrid : public PlayTest {};

// The cell under test is (4, 4): top-left at (100, 100).
constexpr int C = 4, R = 4, X0 = 100, Y0 = 100;

struct Pos {
    int x, y;
};
// The offsets follow the edges that FaceBandEdges pins down: below the cell the thin band runs
// from 23 to 27 and the wide one from 20 to 27. So 23 lies in both, 21 in the wide one alone, and
// 28 is the first row outside.
constexpr Pos BOTTOM{X0 + 10, Y0 + 23};      // bottom face band
constexpr Pos WIDE_BOTTOM{X0 + 10, Y0 + 21}; // only the wide bottom band
constexpr Pos SQUARE{X0 + 10, Y0 + 10};      // cell square, no face band
constexpr Pos CORNER{X0 - 9, Y0 + 24};       // bottom and left bands (also wide)
constexpr Pos LEFT{X0 - 10, Y0 + 10};        // left face band only
constexpr Pos BELOW{X0 + 10, Y0 + 28};       // just below the bottom band

// Names for the sounds, not their handles: RULES is built at program start, before SetUp has
// loaded the assets, so sound_handle looks the handles up while the test runs.
enum Sfx { HANE, SPECIAL, BREAK };
// Stands for an expectation that a case leaves out. It has to differ from real results, and -1 and
// -2 are values that cells and fades do take.
constexpr int SAME = -9999;

struct RuleCase {
    const char *what;
    int code;
    Pos at;
    // Queued in the order the rule draws them. A bounce takes its pick first and the score second:
    // {1, 3} at a bottom face turns dir_y to 3 and adds 3. An empty list claims that the rule
    // draws nothing.
    std::vector<int> randoms;
    // Before the pass (the touching ball starts with codes (2, 0)).
    int pierce = 0, speed = 3, half_width = 50, score = 0, fade = 0;
    // After the pass.
    int cell = SAME;
    // The whole score after the pass, not the gain: a case that begins with a score of 7 and
    // doubles it wants 14. The cell code above is likewise compared as it stands, so a row has to
    // give it even when the block stays.
    int want_score = 0;
    std::vector<Sfx> sounds = {};
    // The defaults are the starting codes, so a row that names neither claims that the ball was
    // not turned.
    int dir_x = 2, dir_y = 0;
    // Balls in play afterwards, the touching one included: 0 when it is swallowed, 3 when a corner
    // releases two more.
    int balls = 1;
    // Left at SAME, these two are checked against the starting value, and so are the position and
    // the pierce mode below. Only want_fade differs: SAME switches its check off.
    int want_speed = SAME, want_half_width = SAME;
    int x = SAME, y = SAME;
    int want_fade = SAME;
    int want_pierce = SAME;
};

const int BIG = 99999; // a queued random this large is clamped to the rule's top value

// "hard corner" shows how to read a row. The ball is in the bottom and left bands and a hard block
// answers to both: 1 picks dir_y 3, 3 is scored, 0 picks dir_x 0, 4 is scored, which makes 7
// points and two sounds. A plain block at the same spot stops after the bottom band, so it draws
// two numbers and leaves dir_x alone. Warps add 25 to each draw, so 10 and 20 land at (35, 45).
// The last hole row shows that a swallowed ball's slot can still get new codes from the pull.
const RuleCase RULES[] = {
    // Plain blocks: first match, pierce-aware, up to 5200.
    {.what = "plain bottom",
     .code = 5,
     .at = BOTTOM,
     .randoms = {1, BIG},
     .cell = -1,
     .want_score = 5200,
     .sounds = {BREAK},
     .dir_y = 3},
    {.what = "plain pierced",
     .code = 0,
     .at = BOTTOM,
     .randoms = {BIG},
     .pierce = 1,
     .cell = -1,
     .want_score = 5200,
     .sounds = {BREAK}},
    {.what = "plain missed", .code = 9, .at = BELOW, .randoms = {}, .cell = 9},
    {.what = "plain corner: first match turns y only",
     .code = 3,
     .at = CORNER,
     .randoms = {0, 7},
     .cell = -1,
     .want_score = 7,
     .sounds = {BREAK},
     .dir_y = 2},
    {.what = "plain outside its thin band", .code = 3, .at = WIDE_BOTTOM, .randoms = {}, .cell = 3},
    // Hard blocks: wide bands, every band, never break, up to 200.
    {.what = "hard wide bottom",
     .code = 12,
     .at = WIDE_BOTTOM,
     .randoms = {0, BIG},
     .cell = 12,
     .want_score = 200,
     .sounds = {HANE},
     .dir_y = 2},
    {.what = "hard pierced still bounces",
     .code = 19,
     .at = WIDE_BOTTOM,
     .randoms = {1, 4},
     .pierce = 1,
     .cell = 19,
     .want_score = 4,
     .sounds = {HANE},
     .dir_y = 3},
    {.what = "hard corner: every band",
     .code = 10,
     .at = CORNER,
     .randoms = {1, 3, 0, 4},
     .cell = 10,
     .want_score = 7,
     .sounds = {HANE, HANE},
     .dir_x = 0,
     .dir_y = 3},
    // Soft blocks: never turn the ball, up to 2200.
    {.what = "soft",
     .code = 25,
     .at = BOTTOM,
     .randoms = {BIG},
     .cell = -1,
     .want_score = 2200,
     .sounds = {BREAK}},
    // Five-hit blocks.
    {.what = "five-hit first hit",
     .code = 30,
     .at = BOTTOM,
     .randoms = {0, BIG},
     .cell = 31,
     .want_score = 500,
     .sounds = {HANE},
     .dir_y = 2},
    {.what = "five-hit fourth hit",
     .code = 33,
     .at = BOTTOM,
     .randoms = {1, 3},
     .cell = 34,
     .want_score = 3,
     .sounds = {HANE},
     .dir_y = 3},
    {.what = "five-hit pierced at once",
     .code = 31,
     .at = BOTTOM,
     .randoms = {BIG},
     .pierce = 1,
     .cell = -1,
     .want_score = 2500,
     .sounds = {BREAK}},
    {.what = "five-hit last hit",
     .code = 34,
     .at = BOTTOM,
     .randoms = {1, BIG},
     .cell = -1,
     .want_score = 7200,
     .sounds = {BREAK},
     .dir_y = 3},
    {.what = "five-hit last hit pierced",
     .code = 34,
     .at = BOTTOM,
     .randoms = {BIG},
     .pierce = 1,
     .cell = -1,
     .want_score = 7200,
     .sounds = {BREAK}},
    // Arrows: cell square, one axis each.
    {.what = "right arrow", .code = 35, .at = SQUARE, .randoms = {}, .cell = 35, .dir_x = 3},
    {.what = "up arrow", .code = 36, .at = SQUARE, .randoms = {}, .cell = 36, .dir_y = 1},
    {.what = "left arrow", .code = 37, .at = SQUARE, .randoms = {}, .cell = 37, .dir_x = 1},
    {.what = "down arrow", .code = 38, .at = SQUARE, .randoms = {}, .cell = 38, .dir_y = 3},
    {.what = "arrow in pierce mode",
     .code = 36,
     .at = CORNER,
     .randoms = {},
     .pierce = 1,
     .cell = 36,
     .dir_y = 1},
    {.what = "arrow missed", .code = 35, .at = {X0 + 10, Y0 + 26}, .randoms = {}, .cell = 35},
    // Warp.
    {.what = "warp far corner",
     .code = 39,
     .at = BOTTOM,
     .randoms = {BIG, BIG},
     .cell = 39,
     .sounds = {SPECIAL},
     .x = 435,
     .y = 425},
    {.what = "warp near corner",
     .code = 39,
     .at = BOTTOM,
     .randoms = {0, 0},
     .cell = 39,
     .sounds = {SPECIAL},
     .x = 25,
     .y = 25},
    // Extra-ball block: every band, the ball not turned.
    {.what = "extra ball",
     .code = 40,
     .at = BOTTOM,
     .randoms = {BIG},
     .cell = -1,
     .want_score = 3200,
     .sounds = {SPECIAL},
     .balls = 2},
    {.what = "extra ball at a corner: two",
     .code = 40,
     .at = CORNER,
     .randoms = {5, 7},
     .cell = -1,
     .want_score = 12,
     .sounds = {SPECIAL, SPECIAL},
     .balls = 3},
    // Splitter, goal, warp splitter.
    {.what = "splitter",
     .code = 41,
     .at = SQUARE,
     .randoms = {3, 2},
     .cell = 41,
     .sounds = {SPECIAL},
     .balls = 2},
    {.what = "goal", .code = 42, .at = CORNER, .randoms = {}, .cell = 70, .sounds = {SPECIAL}},
    {.what = "warp splitter",
     .code = 43,
     .at = BOTTOM,
     .randoms = {10, 20},
     .cell = 43,
     .sounds = {SPECIAL},
     .balls = 2,
     .x = 35,
     .y = 45},
    // Black hole: swallows in its square, pulls from its lopsided bands.
    {.what = "hole swallows",
     .code = 44,
     .at = SQUARE,
     .randoms = {},
     .pierce = 1,
     .cell = 44,
     .balls = 0},
    {.what = "hole: 20 below is free",
     .code = 44,
     .at = {X0 + 10, Y0 + 45},
     .randoms = {},
     .cell = 44},
    {.what = "hole pulls from below",
     .code = 44,
     .at = {X0 + 10, Y0 + 41},
     .randoms = {3},
     .cell = 44,
     .dir_x = 3,
     .dir_y = 1},
    {.what = "hole pulls from above",
     .code = 44,
     .at = {X0 - 12, Y0 - 25},
     .randoms = {0},
     .cell = 44,
     .dir_x = 0,
     .dir_y = 3},
    {.what = "hole pulls from the left",
     .code = 44,
     .at = {X0 - 11, Y0 + 16},
     .randoms = {2},
     .cell = 44,
     .dir_x = 3,
     .dir_y = 2},
    {.what = "hole's left band is thin",
     .code = 44,
     .at = {X0 - 12, Y0 + 16},
     .randoms = {},
     .cell = 44},
    {.what = "hole pulls from the right",
     .code = 44,
     .at = {X0 + 41, Y0 - 15},
     .randoms = {2},
     .cell = 44,
     .dir_x = 1,
     .dir_y = 2},
    {.what = "hole swallows and pulls the free slot",
     .code = 44,
     .at = {X0, Y0 + 25},
     .randoms = {0},
     .cell = 44,
     .dir_x = 0,
     .dir_y = 1,
     .balls = 0},
    // Paddle width.
    {.what = "widener",
     .code = 45,
     .at = BOTTOM,
     .randoms = {0},
     .half_width = 50,
     .cell = -1,
     .sounds = {SPECIAL},
     .dir_y = 2,
     .want_half_width = 55},
    {.what = "widener stops at 190",
     .code = 45,
     .at = BOTTOM,
     .randoms = {0},
     .half_width = 188,
     .cell = -1,
     .sounds = {SPECIAL},
     .dir_y = 2,
     .want_half_width = 190},
    {.what = "narrower",
     .code = 46,
     .at = BOTTOM,
     .randoms = {0},
     .half_width = 50,
     .cell = -1,
     .sounds = {SPECIAL},
     .dir_y = 2,
     .want_half_width = 45},
    {.what = "narrower stops at 0",
     .code = 46,
     .at = BOTTOM,
     .randoms = {},
     .pierce = 1,
     .half_width = 3,
     .cell = -1,
     .sounds = {SPECIAL},
     .want_half_width = 0},
    {.what = "full width",
     .code = 51,
     .at = BOTTOM,
     .randoms = {1},
     .half_width = 20,
     .cell = -1,
     .sounds = {SPECIAL},
     .dir_y = 3,
     .want_half_width = 190},
    // All-up: the touching ball's bottom bounce is overridden, a side bounce kept.
    {.what = "all up from below",
     .code = 47,
     .at = BOTTOM,
     .randoms = {1},
     .cell = -1,
     .sounds = {SPECIAL},
     .dir_y = 1},
    {.what = "all up from the side",
     .code = 47,
     .at = LEFT,
     .randoms = {1},
     .cell = -1,
     .sounds = {SPECIAL},
     .dir_x = 1,
     .dir_y = 1},
    // Pierce block.
    {.what = "pierce",
     .code = 48,
     .at = BOTTOM,
     .randoms = {1},
     .cell = -1,
     .sounds = {SPECIAL},
     .dir_y = 3,
     .want_pierce = 1},
    // Speed.
    {.what = "speed up",
     .code = 49,
     .at = BOTTOM,
     .randoms = {0},
     .speed = 3,
     .cell = -1,
     .sounds = {SPECIAL},
     .dir_y = 2,
     .want_speed = 4},
    {.what = "speed up stops at 6",
     .code = 49,
     .at = BOTTOM,
     .randoms = {0},
     .speed = 6,
     .cell = -1,
     .sounds = {SPECIAL},
     .dir_y = 2,
     .want_speed = 6},
    {.what = "speed up keeps a user stage's 7",
     .code = 49,
     .at = BOTTOM,
     .randoms = {0},
     .speed = 7,
     .cell = -1,
     .sounds = {SPECIAL},
     .dir_y = 2,
     .want_speed = 7},
    {.what = "slow down",
     .code = 50,
     .at = BOTTOM,
     .randoms = {0},
     .speed = 4,
     .cell = -1,
     .sounds = {SPECIAL},
     .dir_y = 2,
     .want_speed = 3},
    {.what = "slow down stops at 1",
     .code = 50,
     .at = BOTTOM,
     .randoms = {0},
     .speed = 1,
     .cell = -1,
     .sounds = {SPECIAL},
     .dir_y = 2,
     .want_speed = 1},
    // Score blocks.
    {.what = "doubler",
     .code = 52,
     .at = BOTTOM,
     .randoms = {0},
     .score = 7,
     .cell = -1,
     .want_score = 14,
     .sounds = {SPECIAL},
     .dir_y = 2},
    {.what = "doubler on 0",
     .code = 52,
     .at = BOTTOM,
     .randoms = {},
     .pierce = 1,
     .score = 0,
     .cell = -1,
     .want_score = 0,
     .sounds = {SPECIAL}},
    {.what = "doubler stops at the top",
     .code = 52,
     .at = BOTTOM,
     .randoms = {0},
     .score = 2000000000,
     .cell = -1,
     .want_score = 2147483647,
     .sounds = {SPECIAL},
     .dir_y = 2},
    {.what = "tripler",
     .code = 53,
     .at = BOTTOM,
     .randoms = {0},
     .score = 7,
     .cell = -1,
     .want_score = 21,
     .sounds = {SPECIAL},
     .dir_y = 2},
    {.what = "tripler stops at the top",
     .code = 53,
     .at = BOTTOM,
     .randoms = {},
     .pierce = 1,
     .score = 1000000000,
     .cell = -1,
     .want_score = 2147483647,
     .sounds = {SPECIAL}},
    {.what = "halver",
     .code = 54,
     .at = BOTTOM,
     .randoms = {0},
     .score = 7,
     .cell = -1,
     .want_score = 3,
     .sounds = {SPECIAL},
     .dir_y = 2},
    {.what = "halver on 0",
     .code = 54,
     .at = BOTTOM,
     .randoms = {0},
     .score = 0,
     .cell = -1,
     .want_score = 0,
     .sounds = {SPECIAL},
     .dir_y = 2},
    // Hidden and ghost blocks: wide bands, every band, no score.
    {.what = "hidden hard",
     .code = 55,
     .at = WIDE_BOTTOM,
     .randoms = {0},
     .pierce = 1,
     .cell = 19,
     .sounds = {HANE},
     .dir_y = 2},
    {.what = "hidden hard at a corner",
     .code = 55,
     .at = CORNER,
     .randoms = {1, 0},
     .cell = 19,
     .sounds = {HANE, HANE},
     .dir_x = 0,
     .dir_y = 3},
    {.what = "hidden ghost",
     .code = 56,
     .at = WIDE_BOTTOM,
     .randoms = {1},
     .cell = 57,
     .sounds = {HANE},
     .dir_y = 3,
     .want_fade = 255},
    {.what = "ghost touched",
     .code = 57,
     .at = WIDE_BOTTOM,
     .randoms = {1},
     .fade = 100,
     .cell = 57,
     .sounds = {HANE},
     .dir_y = 3,
     .want_fade = 255},
    {.what = "ghost fading",
     .code = 57,
     .at = SQUARE,
     .randoms = {},
     .fade = 100,
     .cell = 57,
     .want_fade = 93},
    {.what = "ghost faded out",
     .code = 57,
     .at = SQUARE,
     .randoms = {},
     .fade = 5,
     .cell = 56,
     .want_fade = -2},
    // Codes without a rule.
    {.what = "goal marker", .code = 70, .at = SQUARE, .randoms = {}, .cell = 70},
    {.what = "code 58", .code = 58, .at = BOTTOM, .randoms = {}, .cell = 58},
    {.what = "code 99", .code = 99, .at = CORNER, .randoms = {}, .cell = 99},
    {.what = "code 100", .code = 100, .at = BOTTOM, .randoms = {}, .cell = 100},
    {.what = "code -2", .code = -2, .at = BOTTOM, .randoms = {}, .cell = -2},
};

int sound_handle(Sfx s) {
    switch (s) {
    case HANE:
        return asset.hane;
    case SPECIAL:
        return asset.koukaonn01;
    default:
        return asset.koukaonn05;
    }
}

TEST_F(PlayGrid, EveryBlockKindFollowsItsRule) {
    for (const RuleCase &c : RULES) {
        SCOPED_TRACE(c.what);
        // Comes first because it frees the balls and zeroes the score and fades left by the row
        // before; the values set below would be lost if it ran later.
        reset_run_state();
        clear_grid();
        headless_clear_log();
        grid_cell(C, R) = c.code;
        grid_state.fade_grid[cell_index(C, R)] = c.fade;
        run.pierce_mode = c.pierce;
        run.run_speed = c.speed;
        run.run_half_width = c.half_width;
        run.score = c.score;
        place_ball(0, c.at.x, c.at.y, 2, 0);
        // A queued value left over would show a rule drawing fewer randoms than it should.
        std::vector<int> randoms = c.randoms;
        // 77 ends the queue as a marker. If the rule drew just what its row lists, the get_random
        // at the end of the loop returns 77; one draw too few leaves a listed number in front of
        // it, and one too many uses 77 up.
        randoms.push_back(77);
        headless_queue_random(randoms);

        grid_pass();

        EXPECT_EQ(grid_cell(C, R), c.cell);
        EXPECT_EQ(run.score, c.want_score);
        std::vector<int> want_sounds;
        for (Sfx s : c.sounds)
            want_sounds.push_back(sound_handle(s));
        EXPECT_EQ(sounds_played(), want_sounds);
        EXPECT_EQ(ball_pool.dir_x[0], c.dir_x);
        EXPECT_EQ(ball_pool.dir_y[0], c.dir_y);
        EXPECT_EQ(ball_pool.balls_on_screen, c.balls);
        EXPECT_EQ(run.run_speed, c.want_speed == SAME ? c.speed : c.want_speed);
        EXPECT_EQ(run.run_half_width, c.want_half_width == SAME ? c.half_width : c.want_half_width);
        EXPECT_EQ(ball_pool.x[0], c.x == SAME ? c.at.x : c.x);
        EXPECT_EQ(ball_pool.y[0], c.y == SAME ? c.at.y : c.y);
        if (c.want_fade != SAME) {
            EXPECT_EQ(grid_state.fade_grid[cell_index(C, R)], c.want_fade);
        }
        EXPECT_EQ(run.pierce_mode, c.want_pierce == SAME ? c.pierce : c.want_pierce);
        EXPECT_EQ(get_random(1000), 77) << "randoms drawn do not match the rule";
    }
}

struct BandCase {
    int dx, dy;     // ball position relative to the cell's top-left
    unsigned faces; // bits by Face: thin face bands holding
    unsigned wide;  // wide face bands holding
    bool square;
};

constexpr unsigned B = 1u << FACE_BOTTOM, T = 1u << FACE_TOP, L = 1u << FACE_LEFT,
                   Rt = 1u << FACE_RIGHT;

// The rows sit on either side of the edges. With dx 10, dy 27 is in both bottom bands and 28 in
// neither; 23 is thin and wide, 22 and 20 are wide only, 19 is in none. The left side mirrors this
// at -7 and -6, then at -4 and -3. Bands also end along the face: at dy 24, dx -9 is in the bottom
// and left bands, while -10 has left the bottom band and the square.
TEST_F(PlayGrid, FaceBandEdges) {
    const BandCase cases[] = {
        {10, 23, B, B, true},         {10, 27, B, B, false},  {10, 28, 0, 0, false},
        {10, 22, 0, B, true},         {10, 20, 0, B, true},   {10, 19, 0, 0, true},
        {-9, 24, B | L, B | L, true}, {-10, 24, L, L, false}, {25, -11, T, T, false},
        {26, -11, 0, 0, false},       {10, -7, T, T, true},   {10, -6, 0, T, true},
        {10, -4, 0, T, true},         {10, -3, 0, 0, true},   {-11, -9, L, L, false},
        {-11, -10, 0, 0, false},      {-7, 10, L, L, true},   {-6, 10, 0, L, true},
        {-4, 10, 0, L, true},         {-3, 10, 0, 0, true},   {27, 25, Rt, Rt, false},
        {23, 10, Rt, Rt, true},       {22, 10, 0, Rt, true},  {20, 10, 0, Rt, true},
        {19, 10, 0, 0, true},         {27, 26, 0, 0, false},  {24, -8, T | Rt, T | Rt, true},
    };
    for (const BandCase &c : cases) {
        unsigned faces = 0, wide = 0;
        for (int face = FACE_BOTTOM; face <= FACE_RIGHT; ++face) {
            if (in_face_band(face, X0 + c.dx, Y0 + c.dy, X0, Y0)) faces |= 1u << face;
            if (in_wide_face_band(face, X0 + c.dx, Y0 + c.dy, X0, Y0)) wide |= 1u << face;
        }
        EXPECT_EQ(faces, c.faces) << c.dx << "," << c.dy;
        EXPECT_EQ(wide, c.wide) << c.dx << "," << c.dy;
        EXPECT_EQ(in_cell_square(X0 + c.dx, Y0 + c.dy, X0, Y0), c.square) << c.dx << "," << c.dy;
    }
}

// At each corner a first-match block turns only the vertical axis, an every-band
// block turns both.
TEST_F(PlayGrid, FirstMatchAndEveryBandAtTheFourCorners) {
    const Pos corners[] = {
        {X0 - 9, Y0 + 24}, {X0 + 24, Y0 + 24}, {X0 - 9, Y0 - 8}, {X0 + 24, Y0 - 8}};
    for (Pos at : corners) {
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
        bool bottom = at.y > Y0;
        bool left = at.x < X0;
        // The queued picks give codes that differ from the starting ones.
        int start = bottom ? 1 : 2;

        grid_cell(C, R) = 4;
        place_ball(0, at.x, at.y, start, start);
        // 1 picks the second code of the pair, 3 for a bottom face or 1 for a top face; 0 is the
        // score. No pick for the side is queued, since a plain block stops at its first match.
        headless_queue_random({1, 0});
        grid_pass();
        EXPECT_EQ(ball_pool.dir_x[0], start) << "plain: the side stays";
        EXPECT_EQ(ball_pool.dir_y[0], bottom ? 3 : 1);

        grid_cell(C, R) = 15;
        place_ball(0, at.x, at.y, start, start);
        // The vertical pick and its score come first, then the side's pick and score. At the left
        // 0 gives dir_x 0 and at the right 1 gives 3, neither of them the starting 1 or 2.
        headless_queue_random({1, 0, left ? 0 : 1, 0});
        grid_pass();
        EXPECT_EQ(ball_pool.dir_y[0], bottom ? 3 : 1) << "hard: both turn";
        EXPECT_EQ(ball_pool.dir_x[0], left ? 0 : 3);
    }
}

TEST_F(PlayGrid, NewBallsTakeTheirPlaceAndCodes) {
    // Extra-ball block: at the cell's corner, with the slot's old codes.
    ball_pool.dir_x[1] = 3;
    // Slot 1 is free, but codes stay in a slot without a ball, and the extra-ball rule leaves them
    // for the new one.
    ball_pool.dir_y[1] = 2;
    grid_cell(C, R) = 40;
    place_ball(0, BOTTOM.x, BOTTOM.y, 2, 0);
    grid_pass();
    EXPECT_EQ(ball_pool.active[1], 1);
    EXPECT_EQ(ball_pool.x[1], X0);
    EXPECT_EQ(ball_pool.y[1], Y0);
    EXPECT_EQ(ball_pool.dir_x[1], 3);
    EXPECT_EQ(ball_pool.dir_y[1], 2);

    // Splitter: at the touching ball, with fresh random codes.
    reset_run_state();
    grid_cell(C, R) = 41;
    place_ball(0, SQUARE.x, SQUARE.y, 2, 0);
    // The reset has freed slot 1 again, so the new ball lands there once more. Its codes come from
    // the two queued draws: 3 for dir_x, then 1 for dir_y.
    headless_queue_random({3, 1});
    grid_pass();
    EXPECT_EQ(ball_pool.x[1], SQUARE.x);
    EXPECT_EQ(ball_pool.y[1], SQUARE.y);
    EXPECT_EQ(ball_pool.dir_x[1], 3);
    EXPECT_EQ(ball_pool.dir_y[1], 1);

    // Warp splitter: at the warped ball, codes as never used (0, 0).
    reset_run_state();
    grid_cell(C, R) = 43;
    place_ball(0, BOTTOM.x, BOTTOM.y, 2, 0);
    // The touching ball is warped to (25 + 100, 25 + 200), and the new one appears at that spot
    // rather than at the cell. No code is drawn for it, so it has the (0, 0) that the reset left
    // in slot 1.
    headless_queue_random({100, 200});
    grid_pass();
    EXPECT_EQ(ball_pool.x[1], 125);
    EXPECT_EQ(ball_pool.y[1], 225);
    EXPECT_EQ(ball_pool.dir_x[1], 0);
    EXPECT_EQ(ball_pool.dir_y[1], 0);
}

// The slots lie on both sides of the touching one, so the rule has to sweep the whole table and
// not only the slots still to come. No number is queued: ball 7's own bounce takes a random code
// that the sweep then overwrites. Horizontal codes are left alone.
TEST_F(PlayGrid, AllUpSendsEveryBallUp) {
    grid_cell(C, R) = 47;
    place_ball(0, 300, 300, 2, 3);
    place_ball(7, BOTTOM.x, BOTTOM.y, 2, 0);
    place_ball(9, 200, 400, 1, 2);
    grid_pass();
    EXPECT_EQ(ball_pool.dir_y[0], 1);
    EXPECT_EQ(ball_pool.dir_y[7], 1);
    EXPECT_EQ(ball_pool.dir_y[9], 1);
    EXPECT_EQ(ball_pool.dir_x[9], 1);
}

TEST_F(PlayGrid, PierceBlockStartsTheTimerFromNow) {
    headless_set_time_ms(4242);
    grid_cell(C, R) = 48;
    place_ball(0, BOTTOM.x, BOTTOM.y, 2, 0);
    grid_pass();
    EXPECT_EQ(run.pierce_mode, 1);
    EXPECT_EQ(run.pierce_start, 4242u);
}

// The code itself counts the hits, 30 to 34, so nothing else needs to be kept between passes. The
// fifth hit empties the cell and plays the breaking sound instead of the bounce.
TEST_F(PlayGrid, FiveHitBlockTakesFiveHits) {
    grid_cell(C, R) = 30;
    const int after[] = {31, 32, 33, 34, -1};
    for (int hit = 0; hit < 5; ++hit) {
        place_ball(0, BOTTOM.x, BOTTOM.y, 2, 0);
        grid_pass();
        EXPECT_EQ(grid_cell(C, R), after[hit]) << "hit " << hit;
    }
    std::vector<int> want(4, asset.hane);
    want.push_back(asset.koukaonn05);
    EXPECT_EQ(sounds_played(), want);
}

// There is no memory of an earlier contact: a ball that stays in the wide band is hit again in the
// next pass. Three passes at 10 points make 30.
TEST_F(PlayGrid, HardBlockScoresOnEveryFrameABallLingers) {
    grid_cell(C, R) = 11;
    for (int frame = 0; frame < 3; ++frame) {
        place_ball(0, WIDE_BOTTOM.x, WIDE_BOTTOM.y, 2, 0);
        headless_queue_random({0, 10});
        grid_pass();
    }
    EXPECT_EQ(run.score, 30);
}

// At 24 below the row's top the ball is level with the bottom bands, and steps of 4 from x 30 to
// 186 cross all five columns without skipping a band. A bounce would show: a bottom face gives
// dir_y 2 or 3 and a left face dir_x 0 or 1, while the ball starts with dir_x 3 and dir_y 1.
TEST_F(PlayGrid, PierceModeBreaksARowWithoutTurning) {
    for (int c = 2; c <= 6; ++c)
        grid_cell(c, 4) = c % 10;
    run.pierce_mode = 1;
    place_ball(0, 30, Y0 + 24, 3, 1);
    for (int frame = 0; frame < 40; ++frame) {
        grid_pass();
        ball_pool.x[0] += 4;
    }
    for (int c = 2; c <= 6; ++c)
        EXPECT_EQ(grid_cell(c, 4), -1) << c;
    EXPECT_EQ(ball_pool.dir_x[0], 3);
    EXPECT_EQ(ball_pool.dir_y[0], 1);
}

// Ghost touched once: 36 ever fainter frames, then invisible (56) after the 37th.
TEST_F(PlayGrid, GhostFadesOutOverThirtySevenFrames) {
    grid_cell(C, R) = 56;
    place_ball(0, WIDE_BOTTOM.x, WIDE_BOTTOM.y, 2, 0);
    grid_pass();
    ASSERT_EQ(grid_cell(C, R), 57);
    // The ghost is drawn and faded out only while a ball is in play, so the ball is moved away and
    // not taken off.
    ball_pool.x[0] = 300; // far from the ghost, still in play
    ball_pool.y[0] = 300;
    for (int frame = 1; frame <= 37; ++frame) {
        headless_clear_log();
        grid_pass();
        // The fade falls before the draw: frame 1 shows 248 and frame 36 shows 3. Frame 37 reaches
        // -4, which is drawn at opacity 0, and by the end of that pass the code is 56 again.
        int fade = 255 - 7 * frame;
        std::vector<LogEntry> draws = draws_of(asset.burokku01[57]);
        ASSERT_EQ(draws.size(), 1u) << frame;
        EXPECT_EQ(draws[0].x, X0);
        EXPECT_EQ(draws[0].y, Y0);
        std::vector<LogEntry> blends = headless_log_of(LogKind::blend);
        ASSERT_EQ(blends.size(), 2u);
        EXPECT_EQ(blends[0].blend_mode, 1);
        EXPECT_EQ(blends[0].blend_opacity, fade < 0 ? 0 : fade) << frame;
        EXPECT_EQ(blends[1].blend_mode, 0); // left off for the rest of the frame
        EXPECT_EQ(grid_cell(C, R), frame < 37 ? 57 : 56) << frame;
    }
    // Once at or below 0 a fade is no longer lowered, so it rests at 255 - 7 * 37 = -4.
    EXPECT_EQ(grid_state.fade_grid[cell_index(C, R)], -4);
    headless_clear_log();
    grid_pass();
    EXPECT_TRUE(draws_of(asset.burokku01[57]).empty());
    EXPECT_EQ(grid_state.fade_grid[cell_index(C, R)], -4);
}

// The drawing depends on the balls, even on those nowhere near the cell: three in scattered slots
// give three draws in one pass.
TEST_F(PlayGrid, GhostIsDrawnOncePerBallInPlay) {
    grid_cell(C, R) = 57;
    grid_state.fade_grid[cell_index(C, R)] = 200;
    headless_clear_log();
    grid_pass();
    EXPECT_TRUE(draws_of(asset.burokku01[57]).empty()); // no ball: not drawn, not faded out
    EXPECT_EQ(grid_cell(C, R), 57);
    place_ball(0, 300, 300, 0, 0);
    place_ball(5, 300, 350, 0, 0);
    place_ball(8, 350, 300, 0, 0);
    headless_clear_log();
    grid_pass();
    EXPECT_EQ(draws_of(asset.burokku01[57]).size(), 3u);
}

TEST_F(PlayGrid, HiddenBlocksAreNotDrawnUntilTheyTurn) {
    grid_cell(C, R) = 55;
    grid_cell(C, R + 2) = 56;
    grid_cell(C, R + 4) = 7;
    grid_pass();
    std::vector<LogEntry> draws = images_drawn();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].handle, asset.burokku01[7]);
    EXPECT_EQ(draws[0].x, X0);
    EXPECT_EQ(draws[0].y, Y0 + 100);
    EXPECT_EQ(draws[0].transparent, 1);

    place_ball(0, WIDE_BOTTOM.x, WIDE_BOTTOM.y, 2, 0);
    // This pass turns 55 into 19. The log is then cleared, so the one draw counted belongs to the
    // pass after the turn.
    grid_pass();
    headless_clear_log();
    grid_pass();
    EXPECT_EQ(draws_of(asset.burokku01[19]).size(), 1u);
}

// The piece lookup has to be guarded at both ends: 100 and -2 draw nothing. 99 and 70 are drawn
// although no rule answers to them, and the log shows them in the order of their rows.
TEST_F(PlayGrid, CodesWithoutAPieceAreNotDrawn) {
    grid_cell(0, 0) = 100;
    grid_cell(0, 1) = -2;
    grid_cell(0, 2) = 99;
    grid_cell(0, 3) = 70;
    grid_pass();
    std::vector<LogEntry> draws = images_drawn();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].handle, asset.burokku01[99]);
    EXPECT_EQ(draws[1].handle, asset.burokku01[70]);
}

// A lower slot breaks the block; the higher slot in the same band finds it empty.
TEST_F(PlayGrid, BallsMeetWhatLowerSlotsLeft) {
    grid_cell(C, R) = 2;
    place_ball(3, BOTTOM.x, BOTTOM.y, 2, 0);
    place_ball(4, BOTTOM.x + 1, BOTTOM.y, 2, 0);
    // Enough for one bounce and one score only: slot 3 takes both, and slot 4 keeps its dir_y of 0
    // because the cell is already -1.
    headless_queue_random({1, 50});
    grid_pass();
    EXPECT_EQ(ball_pool.dir_y[3], 3);
    EXPECT_EQ(ball_pool.dir_y[4], 0);
    EXPECT_EQ(run.score, 50);
    EXPECT_EQ(sounds_played(), std::vector<int>{asset.koukaonn05});
}

// The extra ball of (2, 5) appears in slot 1 at (50, 125), inside the upper pull
// band of the black hole at (2, 6), which is tested later in the same pass.
TEST_F(PlayGrid, ExtraBallInAHigherSlotIsTestedInTheSamePass) {
    grid_cell(2, 5) = 40;
    grid_cell(2, 6) = 44;
    place_ball(0, 60, 114, 2, 0); // top face of (2, 5)
    // 0 is the extra-ball block's score, as that block does not turn the ball; 2 is the hole's
    // pick for dir_x. The pull itself sets dir_y to 3 without a draw.
    headless_queue_random({0, 2});
    grid_pass();
    ASSERT_EQ(ball_pool.active[1], 1);
    EXPECT_EQ(ball_pool.dir_y[1], 3);
    EXPECT_EQ(ball_pool.dir_x[1], 2);
}

// The first ball in a splitter's square splits and ends the cell's loop: the new
// ball in slot 0 splits only in the next frame.
TEST_F(PlayGrid, SplitterMakesOneBallPerFrame) {
    grid_cell(C, R) = 41;
    place_ball(1, SQUARE.x, SQUARE.y, 2, 0);
    place_ball(2, SQUARE.x + 1, SQUARE.y, 2, 0);
    place_ball(3, SQUARE.x + 2, SQUARE.y, 2, 0);
    // The new ball takes the lowest free slot, here 0, which the loop has already passed. Its x
    // equals that of slot 1, which shows who split.
    grid_pass();
    EXPECT_EQ(ball_pool.balls_on_screen, 4);
    EXPECT_EQ(ball_pool.active[0], 1);
    EXPECT_EQ(ball_pool.x[0], SQUARE.x);
    EXPECT_EQ(sounds_played(), std::vector<int>{asset.koukaonn01});
    grid_pass();
    EXPECT_EQ(ball_pool.balls_on_screen, 5);
    EXPECT_EQ(ball_pool.active[4], 1);
}

TEST_F(PlayGrid, SplitterWithAFullPoolDoesNothing) {
    grid_cell(C, R) = 41;
    for (int i = 0; i < BALL_SLOTS; ++i)
        place_ball(i, SQUARE.x, SQUARE.y, 2, 0);
    // With no free slot the rule ends before any direction code is drawn, so both numbers stay
    // queued and the last check gets the first of them.
    headless_queue_random({1, 1});
    grid_pass();
    EXPECT_EQ(ball_pool.balls_on_screen, BALL_SLOTS);
    EXPECT_TRUE(sounds_played().empty());
    EXPECT_EQ(get_random(1000), 1) << "no random drawn";
}

TEST_F(PlayGrid, ExtraBallBlockWithAFullPoolStillBreaksAndScores) {
    grid_cell(C, R) = 40;
    for (int i = 0; i < BALL_SLOTS; ++i)
        place_ball(i, 300, 300, 0, 0);
    // Only slot 250 touches the block; the others are far off. The block is spent and scored even
    // though no slot is free, where a splitter would do nothing.
    ball_pool.x[250] = BOTTOM.x;
    ball_pool.y[250] = BOTTOM.y;
    headless_queue_random({9});
    grid_pass();
    EXPECT_EQ(grid_cell(C, R), -1);
    EXPECT_EQ(run.score, 9);
    EXPECT_EQ(ball_pool.balls_on_screen, BALL_SLOTS);
}

// Swallowed by the hole at (2, 5), the ball no longer meets the hard block below.
TEST_F(PlayGrid, SwallowedBallIsSkippedByLaterCells) {
    // The first half proves the contact without the hole: the ball is 10 above the hard block's
    // top, the pick 0 turns it to dir_y 0 and 5 is scored. Without that proof, a score of 0 in the
    // second half would say nothing about the hole.
    grid_cell(2, 6) = 10;
    place_ball(0, 60, 140, 2, 2);
    headless_queue_random({0, 5});
    grid_pass();
    ASSERT_EQ(run.score, 5) << "the hard block alone scores";
    ASSERT_EQ(ball_pool.dir_y[0], 0);

    reset_run_state();
    // The hole's cell is handled before the hard block's, and the ball is 10 across and 15 down
    // from its corner, inside the square. dir_y stays 2 because the freed slot is skipped from
    // then on.
    grid_cell(2, 5) = 44;
    place_ball(0, 60, 140, 2, 2);
    headless_queue_random({0, 5});
    grid_pass();
    EXPECT_EQ(ball_pool.active[0], 0);
    EXPECT_EQ(ball_pool.balls_on_screen, 0);
    EXPECT_EQ(run.score, 0);
    EXPECT_EQ(ball_pool.dir_y[0], 2);
}

// Two neighbouring cells touched in one frame: both rules, in column order.
TEST_F(PlayGrid, BallTouchingTwoCellsGetsBothInColumnOrder) {
    grid_cell(3, 4) = 1;
    grid_cell(4, 4) = 2;
    place_ball(0, 92, 124, 2, 0); // bottom bands of both
    // Column 3 takes 0 and 1, giving dir_y 2 and one point; column 4 takes 1 and 2, giving dir_y 3
    // and two points. The ball is in column 4's left band as well, but a plain block stops at the
    // bottom one.
    headless_queue_random({0, 1, 1, 2});
    grid_pass();
    EXPECT_EQ(ball_pool.dir_y[0], 3); // the later cell's draw
    EXPECT_EQ(run.score, 3);
}

// Cells not listed are empty, and empty cells count too, which is why the base is 361, the whole
// 19 by 19 grid.
struct CountCase {
    const char *what;
    std::vector<std::pair<int, int>> cells; // (cell index, code)
    int want;
};

// No ball is in play, so the codes are counted just as placed. The goal marker sets the count to
// 361 instead of adding to it. With the marker at cell 100 and a plain block at 101, the 259 other
// cells after it are added on top, which makes 620; at cell 360 nothing follows and the count
// stays 361.
TEST_F(PlayGrid, CountsTheCellsThatNeedNoClearing) {
    std::vector<std::pair<int, int>> keepers;
    for (int code = 10; code <= 19; ++code)
        keepers.push_back({code, code});
    for (int code = 35; code <= 57; ++code)
        keepers.push_back({code, code});
    const CountCase cases[] = {
        {"empty grid", {}, 361},
        {"only keepers", keepers, 361},
        {"one plain block", {{200, 4}}, 360},
        {"a soft and a five-hit block", {{0, 20}, {360, 34}}, 359},
        {"no family", {{5, 58}, {6, 69}, {7, 71}, {8, 99}}, 357},
        {"outside the codes", {{5, 100}, {6, -2}}, 359},
        {"goal marker among blocks", {{3, 1}, {100, 70}, {101, 2}}, 620},
        {"goal marker last", {{0, 1}, {360, 70}}, 361},
    };
    for (const CountCase &c : cases) {
        clear_grid();
        for (auto [cell, code] : c.cells)
            stages.play_grid[cell] = code;
        run.clear_count = 0;
        grid_pass();
        EXPECT_EQ(run.clear_count, c.want) << c.what;
    }
}

// Fades belong to the cell, not to a ghost in it: they fall by 7 a pass even with an empty grid
// and no ball. 3 becomes -4 and then rests there. begin_stage_run keeps them, while
// reset_run_state sets them to 0.
TEST_F(PlayGrid, FadesKeepFallingAndAreNotResetByANewRun) {
    grid_state.fade_grid[cell_index(0, 0)] = 255;
    grid_state.fade_grid[cell_index(1, 0)] = 3;
    begin_stage_run();
    grid_pass();
    EXPECT_EQ(grid_state.fade_grid[cell_index(0, 0)], 248);
    EXPECT_EQ(grid_state.fade_grid[cell_index(1, 0)], -4);
    grid_pass();
    EXPECT_EQ(grid_state.fade_grid[cell_index(1, 0)], -4);
    reset_run_state();
    EXPECT_EQ(grid_state.fade_grid[cell_index(0, 0)], 0);
}

} // namespace
