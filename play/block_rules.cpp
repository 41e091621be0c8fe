/*
 * Applies one grid cell's rule to one ball: apply_block_rule reads the cell's code and picks a
 * handler, which tests the ball's position against the cell and then changes the ball, the cell,
 * the run or the ghost's fade. The grid pass calls it for the balls in turn, so what one ball does
 * to a cell is what the next ball meets. Handlers that ask for the first touched face act once per
 * call, while those that loop over the faces can act twice at a corner.
 */
#include "play/block_rules.h"

#include <algorithm>

#include "platform/platform.h"
#include "play/ball_pool.h"
#include "play/contact_bands.h"
#include "play/grid_pass.h"
#include "play/run_state.h"
#include "play/score.h"
#include "play/sound_effects.h"
#include "stage/stage_files.h"
#include "state/asset_table.h"

namespace {

// Cells are numbered column by column, 25 pixels apart: cell GRID_SIZE + 2 is column 1, row 2,
// with its corner at (25, 50).
int cell_x0(int cell) {
    return 25 * (cell / GRID_SIZE);
}
int cell_y0(int cell) {
    return 25 * (cell % GRID_SIZE);
}

// A reference into the play grid, so assigning to it changes the cell at once; the `code` handed
// to a handler is a copy from before.
int &cell_code(int cell) {
    return stages.play_grid[cell];
}

// The first face band of the cell the ball lies in, or NO_FACE.
int touched_face(int cell, int slot) {
    return first_face_band(ball_pool.x[slot], ball_pool.y[slot], cell_x0(cell), cell_y0(cell));
}

// Tests one face by itself, so a corner can hold for two: a ball at (x0 + 24, y0 + 24) lies in
// both the bottom and the right band, where touched_face answers the bottom alone.
bool touches_face(int face, int cell, int slot) {
    return in_face_band(face, ball_pool.x[slot], ball_pool.y[slot], cell_x0(cell), cell_y0(cell));
}

bool touches_wide_face(int face, int cell, int slot) {
    return in_wide_face_band(face, ball_pool.x[slot], ball_pool.y[slot], cell_x0(cell),
                             cell_y0(cell));
}

bool inside_cell_square(int cell, int slot) {
    return in_cell_square(ball_pool.x[slot], ball_pool.y[slot], cell_x0(cell), cell_y0(cell));
}

// In pierce mode the breakable blocks let the ball fly straight on.
void bounce_unless_pierce(int slot, int face) {
    if (run.pierce_mode != 1) bounce_off_face(slot, face);
}

// An empty cell has no contact rule, so the grid pass stops testing the remaining balls against
// it.
void break_cell(int cell) {
    cell_code(cell) = EMPTY_CELL;
}

// A new ball in the lowest free slot at (x, y); it keeps its slot's old direction
// codes. Answers the slot, or BALL_SLOTS when the pool is full.
int create_extra_ball(int x, int y) {
    int slot = first_free_slot();
    if (slot != BALL_SLOTS) put_ball_in_play(slot, x, y);
    return slot;
}

// Moves the ball but keeps its direction codes. x may land past RIGHT_WALL_X, in which case the
// next ball pass turns it left.
void warp_ball(int slot) {
    ball_pool.x[slot] = 25 + get_random(410);
    ball_pool.y[slot] = 25 + get_random(400);
}

// Works from a single face, so a corner hit turns one axis and scores once.
void plain_block(int cell, int slot) {
    int face = touched_face(cell, slot);
    if (face == NO_FACE) return;
    bounce_unless_pierce(slot, face);
    break_cell(cell);
    add_score(get_random(5200));
    play_effect(asset.koukaonn05);
}

// Tests all four wide bands, so a ball at (x0 + 22, y0 + 22) is turned on both axes and scores
// twice. Pierce mode is not asked: these blocks turn a piercing ball too, and they never break.
void hard_block(int cell, int slot) {
    for (int face = FACE_BOTTOM; face <= FACE_RIGHT; ++face) {
        if (!touches_wide_face(face, cell, slot)) continue;
        bounce_off_face(slot, face);
        add_score(get_random(200));
        play_effect(asset.hane);
    }
}

// Soft blocks break under the ball without turning it.
void soft_block(int cell, int slot) {
    if (touched_face(cell, slot) == NO_FACE) return;
    break_cell(cell);
    add_score(get_random(2200));
    play_effect(asset.koukaonn05);
}

// The code itself counts the hits: 30 becomes 31, then 32, 33 and 34, and the fifth hit breaks the
// block. A frame of contact is a hit, whichever ball makes it.
void five_hit_block(int cell, int slot, int code) {
    int face = touched_face(cell, slot);
    if (face == NO_FACE) return;
    // Tested before pierce mode, so a piercing ball that finishes a worn block draws from the
    // larger score range.
    if (code == LAST_HIT_OF_FIVE) {
        bounce_unless_pierce(slot, face);
        break_cell(cell);
        add_score(get_random(7200));
        play_effect(asset.koukaonn05);
    } else if (run.pierce_mode != 1) {
        bounce_off_face(slot, face);
        cell_code(cell) = code + 1;
        add_score(get_random(500));
        play_effect(asset.hane);
    } else {
        // A piercing ball breaks the block in one touch, however many hits were left.
        break_cell(cell);
        play_effect(asset.koukaonn05);
        add_score(get_random(2500));
    }
}

// Arrows steer one axis on every frame the ball overlaps them.
void arrow(int cell, int slot, int code) {
    if (!inside_cell_square(cell, slot)) return;
    switch (code) {
    case RIGHT_ARROW:
        ball_pool.dir_x[slot] = DIR_ON_FAST;
        break;
    case UP_ARROW:
        ball_pool.dir_y[slot] = DIR_BACK_FAST;
        break;
    case LEFT_ARROW:
        ball_pool.dir_x[slot] = DIR_BACK_FAST;
        break;
    // apply_block_rule sends just the four arrow codes here, so this is DOWN_ARROW.
    default:
        ball_pool.dir_y[slot] = DIR_ON_FAST;
        break;
    }
}

// The block stays in the grid. The ball has its new position at once, so the cells still to come
// in this grid pass test it there.
void warp_block(int cell, int slot) {
    if (touched_face(cell, slot) == NO_FACE) return;
    warp_ball(slot);
    play_effect(asset.koukaonn01);
}

// One new ball at the cell's corner for every face band the ball lies in.
void extra_ball_block(int cell, int slot) {
    for (int face = FACE_BOTTOM; face <= FACE_RIGHT; ++face) {
        if (!touches_face(face, cell, slot)) continue;
        // Breaking the cell does not end the loop, because the bands depend on the ball's position
        // alone: a corner touch gives two scores and, with room in the pool, two balls.
        break_cell(cell);
        add_score(get_random(3200));
        play_effect(asset.koukaonn01);
        create_extra_ball(cell_x0(cell), cell_y0(cell));
    }
}

// At most one new ball per splitter and frame: the first ball in its square splits
// and no later slot is tested against it in this frame.
void splitter(int cell, int slot) {
    if (!inside_cell_square(cell, slot)) return;
    int fresh = first_free_slot();
    // With a full pool nothing happens, not even the sound, and the later balls are still tested.
    if (fresh == BALL_SLOTS) return;
    play_effect(asset.koukaonn01);
    ball_pool.active[fresh] = 1;
    ball_pool.x[fresh] = ball_pool.x[slot];
    ball_pool.y[fresh] = ball_pool.y[slot];
    // Both codes are picked from all four values, so the new ball may part from the old one, which
    // keeps its own direction.
    ball_pool.dir_x[fresh] = get_random(3);
    ball_pool.dir_y[fresh] = get_random(3);
    ++ball_pool.balls_on_screen;
    // Ends the ball loop of the grid pass for this cell; without it the new ball, standing in the
    // same square, could split again in the same frame.
    grid_state.ball_index = BALL_SLOTS;
}

void goal_block(int cell, int slot) {
    if (!inside_cell_square(cell, slot)) return;
    play_effect(asset.koukaonn01);
    // The marker has no contact rule, so the remaining balls skip it, and the count that follows
    // for this cell sets clear_count to GRID_CLEARED.
    cell_code(cell) = GOAL_MARKER;
}

void warp_splitter(int cell, int slot) {
    if (touched_face(cell, slot) == NO_FACE) return;
    warp_ball(slot);
    play_effect(asset.koukaonn01);
    // Uses the position after the warp, so both balls start from the same place; with a full pool
    // the ball is merely warped.
    create_extra_ball(ball_pool.x[slot], ball_pool.y[slot]);
}

// The pull bands are lopsided: the left one is 5 pixels wide, the right one 17.
void pull_towards_hole(int slot, int x0, int y0) {
    // The bands overlap at the corners and the first match wins, below and above before left and
    // right: a ball at (x0 + 25, y0 - 10) is in the upper and the right band and is sent down. The
    // other axis gets a random code.
    int x = ball_pool.x[slot];
    int y = ball_pool.y[slot];
    if (in_range(x, x0 - 12, x0 + 25) && in_range(y, y0 + 25, y0 + 41)) {
        ball_pool.dir_y[slot] = DIR_BACK_FAST;
        ball_pool.dir_x[slot] = get_random(3);
    } else if (in_range(x, x0 - 12, x0 + 25) && in_range(y, y0 - 25, y0 - 9)) {
        ball_pool.dir_y[slot] = DIR_ON_FAST;
        ball_pool.dir_x[slot] = get_random(3);
    } else if (in_range(x, x0 - 11, x0 - 7) && in_range(y, y0 - 25, y0 + 16)) {
        ball_pool.dir_y[slot] = get_random(3);
        ball_pool.dir_x[slot] = DIR_ON_FAST;
    } else if (in_range(x, x0 + 25, x0 + 41) && in_range(y, y0 - 15, y0 + 16)) {
        ball_pool.dir_y[slot] = get_random(3);
        ball_pool.dir_x[slot] = DIR_BACK_FAST;
    }
}

// A swallowed ball may still be pulled: that only rewrites its free slot's codes.
void black_hole(int cell, int slot) {
    // The grid pass skips slots out of play, so a swallowed ball is counted off once and meets no
    // later cell.
    if (inside_cell_square(cell, slot)) take_ball_out_of_play(slot);
    pull_towards_hole(slot, cell_x0(cell), cell_y0(cell));
}

void paddle_width_block(int cell, int slot, int code) {
    int face = touched_face(cell, slot);
    if (face == NO_FACE) return;
    bounce_unless_pierce(slot, face);
    if (code == WIDENER) {
        run.run_half_width = saturated_sum(run.run_half_width, 5);
    } else if (code == NARROWER) {
        run.run_half_width = saturated_sum(run.run_half_width, -5);
    } else {
        run.run_half_width = WIDEST_HALF_WIDTH;
    }
    break_cell(cell);
    play_effect(asset.koukaonn01);
    // Brings the width back into 0 to WIDEST_HALF_WIDTH: 188 widens to 193 and ends at 190, 3
    // narrows to -2 and ends at 0. Even at 0 the paddle still catches balls, through its fixed
    // reach of 8 and 15 pixels.
    if (code == WIDENER) run.run_half_width = std::min(run.run_half_width, WIDEST_HALF_WIDTH);
    if (code == NARROWER) run.run_half_width = std::max(run.run_half_width, 0);
}

void all_up_block(int cell, int slot) {
    int face = touched_face(cell, slot);
    if (face == NO_FACE) return;
    bounce_unless_pierce(slot, face);
    // Includes the touching ball and runs after its bounce, so a vertical bounce is overwritten
    // while a sideways one is kept.
    for (int i = 0; i < BALL_SLOTS; ++i) {
        if (ball_pool.active[i] == 1) ball_pool.dir_y[i] = DIR_BACK_FAST;
    }
    break_cell(cell);
    play_effect(asset.koukaonn01);
}

void pierce_block(int cell, int slot) {
    int face = touched_face(cell, slot);
    if (face == NO_FACE) return;
    // Must come before pierce_mode is set, or the ball that switches the mode on would not be
    // turned.
    bounce_unless_pierce(slot, face);
    run.pierce_mode = 1;
    run.pierce_start = get_time_ms();
    break_cell(cell);
    play_effect(asset.koukaonn01);
}

// The speed-up block never slows a run that already goes faster than it would make
// it (a user stage may be set to 7).
void speed_block(int cell, int slot, int code) {
    int face = touched_face(cell, slot);
    if (face == NO_FACE) return;
    bounce_unless_pierce(slot, face);
    int before = run.run_speed;
    run.run_speed = saturated_sum(run.run_speed, code == SPEED_UP_BLOCK ? 1 : -1);
    break_cell(cell);
    play_effect(asset.koukaonn01);
    if (code == SPEED_UP_BLOCK) {
        // The cap is the larger of 6 and the speed before the touch: 5 rises to 6, 6 stays at 6,
        // and 7 goes to 8 and back to 7.
        run.run_speed = std::min(run.run_speed, std::max(FASTEST_BLOCK_SPEED, before));
    } else {
        run.run_speed = std::max(run.run_speed, 1);
    }
}

void score_block(int cell, int slot, int code) {
    int face = touched_face(cell, slot);
    if (face == NO_FACE) return;
    bounce_unless_pierce(slot, face);
    if (code == SCORE_DOUBLER) {
        multiply_score(2);
    } else if (code == SCORE_TRIPLER) {
        multiply_score(3);
    } else {
        // Whole-number halving drops the remainder, so 5 becomes 2.
        run.score /= 2;
    }
    break_cell(cell);
    play_effect(asset.koukaonn01);
}

void hidden_hard_block(int cell, int slot) {
    for (int face = FACE_BOTTOM; face <= FACE_RIGHT; ++face) {
        if (!touches_wide_face(face, cell, slot)) continue;
        bounce_off_face(slot, face);
        // From here on the cell is an ordinary hard block: the next ball meets it as one, and the
        // grid draws it from the next frame. The loop still finishes, so a corner turns both axes.
        cell_code(cell) = LAST_HARD_BLOCK;
        play_effect(asset.hane);
    }
}

void hidden_ghost_block(int cell, int slot) {
    for (int face = FACE_BOTTOM; face <= FACE_RIGHT; ++face) {
        if (!touches_wide_face(face, cell, slot)) continue;
        bounce_off_face(slot, face);
        cell_code(cell) = GHOST_BLOCK;
        // Set together with the code, because a ghost left with a fade of 0 would be hidden again
        // by the next ball's ghost rule.
        grid_state.fade_grid[cell] = GHOST_FRESH_FADE;
        play_effect(asset.hane);
    }
}

// A ghost is drawn once for every ball in play, at its fade; drawing it leaves
// blending off for whatever the frame draws next.
void ghost_block(int cell, int slot) {
    set_blend_mode(1, grid_state.fade_grid[cell]);
    draw_image(cell_x0(cell), cell_y0(cell), asset.burokku01[GHOST_BLOCK], 1);
    set_blend_mode(0, 0);
    for (int face = FACE_BOTTOM; face <= FACE_RIGHT; ++face) {
        if (!touches_wide_face(face, cell, slot)) continue;
        bounce_off_face(slot, face);
        // The picture above was drawn with the old fade; the fresh one shows at the next draw.
        grid_state.fade_grid[cell] = GHOST_FRESH_FADE;
        play_effect(asset.hane);
    }
    // Comes after the touch test, so a touched ghost stays. Left alone, a fresh ghost loses 7 a
    // frame: 255 is down to 3 after 36 frames, and the 37th takes it to -4 and hides it.
    if (grid_state.fade_grid[cell] <= 0) cell_code(cell) = HIDDEN_GHOST_BLOCK;
}

} // namespace

// Sets the direction instead of reversing it, so a ball still inside the band on the next frame
// keeps heading away. Codes 0 and 1 lead up or left, 2 and 3 down or right; NO_FACE changes
// nothing.
void bounce_off_face(int slot, int face) {
    switch (face) {
    case FACE_BOTTOM:
        ball_pool.dir_y[slot] = 2 + get_random(1);
        break;
    case FACE_TOP:
        ball_pool.dir_y[slot] = get_random(1);
        break;
    case FACE_LEFT:
        ball_pool.dir_x[slot] = get_random(1);
        break;
    case FACE_RIGHT:
        ball_pool.dir_x[slot] = 2 + get_random(1);
        break;
    default:
        break;
    }
}

// The code is read once, so a cell changed by its handler gets its new rule from the next ball on.
// The grid pass asks has_contact_rule first, so a rule for a code outside 0 to 57 also needs that
// range widened.
void apply_block_rule(int cell, int slot) {
    int code = cell_code(cell);
    if (code >= 0 && code <= 9) {
        plain_block(cell, slot);
    } else if (code >= FIRST_HARD_BLOCK && code <= LAST_HARD_BLOCK) {
        hard_block(cell, slot);
    } else if (code >= 20 && code <= 29) {
        soft_block(cell, slot);
    } else if (code >= FIRST_FIVE_HIT_BLOCK && code <= LAST_HIT_OF_FIVE) {
        five_hit_block(cell, slot, code);
    } else if (code >= RIGHT_ARROW && code <= DOWN_ARROW) {
        arrow(cell, slot, code);
    } else {
        switch (code) {
        case WARP_BLOCK:
            warp_block(cell, slot);
            break;
        case EXTRA_BALL_BLOCK:
            extra_ball_block(cell, slot);
            break;
        case SPLITTER:
            splitter(cell, slot);
            break;
        case GOAL_BLOCK:
            goal_block(cell, slot);
            break;
        case WARP_SPLITTER:
            warp_splitter(cell, slot);
            break;
        case BLACK_HOLE:
            black_hole(cell, slot);
            break;
        case WIDENER:
        case NARROWER:
        case FULL_WIDTH_BLOCK:
            paddle_width_block(cell, slot, code);
            break;
        case ALL_UP_BLOCK:
            all_up_block(cell, slot);
            break;
        case PIERCE_BLOCK:
            pierce_block(cell, slot);
            break;
        case SPEED_UP_BLOCK:
        case SLOW_DOWN_BLOCK:
            speed_block(cell, slot, code);
            break;
        case SCORE_DOUBLER:
        case SCORE_TRIPLER:
        case SCORE_HALVER:
            score_block(cell, slot, code);
            break;
        case HIDDEN_HARD_BLOCK:
            hidden_hard_block(cell, slot);
            break;
        case HIDDEN_GHOST_BLOCK:
            hidden_ghost_block(cell, slot);
            break;
        case GHOST_BLOCK:
            ghost_block(cell, slot);
            break;
        default:
            break; // the goal marker and the codes without a family touch nothing
        }
    }
}
