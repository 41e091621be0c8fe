#include "tools/playtest/controller.h"

#include <algorithm>
#include <cstdlib>

#include "play/ball_pass.h"
#include "play/block_rules.h"
#include "state/ball_pool.h"
#include "state/loop_state.h"
#include "state/progress_record.h"
#include "state/run_state.h"
#include "state/stage_records.h"

namespace playtest {

namespace {

constexpr int FIELD_CELL = 25;
constexpr int LAUNCH_Y = 441;
constexpr int LOWER_HALF_Y = 240;
constexpr int LAUNCH_WAIT_LIMIT = 90; // passes a person takes at most to line up a shot

// The paddle centre range the clamp of the paddle control allows.
int paddle_low(int half_width) {
    return half_width + 25;
}
int paddle_high(int half_width) {
    return 410 - half_width;
}

} // namespace

bool must_clear(int code) {
    return (code >= 0 && code <= 9) || (code >= 20 && code <= 34);
}

bool meet_paddle_row(const BallSeen &ball, Meeting &out, int horizon) {
    int x = ball.x, y = ball.y, sx = ball.step_x, sy = ball.step_y;
    if (sx == 0 || sy == 0 || y > PADDLE_BAND_BOTTOM) return false;
    for (int k = 1; k <= horizon; ++k) {
        x += sx;
        y += sy;
        if (x >= RIGHT_WALL_X) sx = -std::abs(sx);
        if (x <= LEFT_WALL_X) sx = std::abs(sx);
        if (y <= TOP_WALL_Y) sy = std::abs(sy);
        if (sy > 0 && y >= PADDLE_BAND_TOP) {
            out.x = x;
            out.passes = k;
            out.step_x = sx;
            return true;
        }
    }
    return false;
}

int line_value(const int32_t grid[361], int x, int y, int step_x, int step_y) {
    auto code_at = [&](int c, int r) {
        return c < 0 || c > 18 || r < 0 || r > 18 ? -1 : grid[c * 19 + r];
    };
    for (int k = 0; k < 400 && y <= PADDLE_BAND_TOP; ++k) {
        x += step_x;
        y += step_y;
        if (x >= RIGHT_WALL_X) step_x = -std::abs(step_x);
        if (x <= LEFT_WALL_X) step_x = std::abs(step_x);
        if (y <= TOP_WALL_Y) step_y = std::abs(step_y);
        // The cell under the middle of the ball picture's bright part.
        int c = (x + 8) / FIELD_CELL, r = (y + 8) / FIELD_CELL;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr)
                if (code_at(c + dc, r + dr) == BLACK_HOLE) return -5;
        int code = code_at(c, r);
        if (code == GOAL_BLOCK) return 5;
        if (must_clear(code)) return 2;
        if (code != EMPTY_CELL) return 0;
    }
    return 0;
}

int launch_point_for(int column, int row, bool fire_left) {
    // The ball leaves from paddle_x - 5 at y 441 on a diagonal and meets the
    // block's bottom face band about 25 pixels under the block's top.
    int x0 = FIELD_CELL * column, y0 = FIELD_CELL * row;
    int rise = LAUNCH_Y - (y0 + FIELD_CELL);
    return fire_left ? x0 + 13 + rise : x0 + 13 - rise;
}

PaddleController::PaddleController(uint64_t seed, ControllerSettings settings)
    : settings_(settings), random_state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull),
      sights_(size_t(std::max(settings.reaction_passes, 0) + 1)) {}

int PaddleController::next_random(int n) {
    // splitmix64: the same numbers on every machine.
    uint64_t z = (random_state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return int(z % uint64_t(n + 1));
}

int PaddleController::judgement_error(int spread) {
    // The sum of three uniform numbers in -1..1 has a standard deviation of 1.
    int sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += next_random(2000) - 1000;
    return sum * spread / 1000;
}

Sight PaddleController::look(int pass) const {
    Sight s;
    s.pass = pass;
    s.speed = run.run_speed;
    s.half_width = run.run_half_width;
    s.paddle_x = loop.paddle_x;
    s.stock = progress.ball_stock;
    s.cleared = run.clear_count >= GRID_CLEARED;
    for (int slot = 0; slot < BALL_SLOTS; ++slot) {
        if (ball_pool.active[slot] != 1) continue;
        s.balls.push_back({slot, ball_pool.x[slot], ball_pool.y[slot],
                           direction_step(ball_pool.dir_x[slot], run.run_speed),
                           direction_step(ball_pool.dir_y[slot], run.run_speed)});
    }
    std::copy(std::begin(stages.play_grid), std::end(stages.play_grid), s.grid);
    return s;
}

const Sight &PaddleController::seen() const {
    // Before the reaction time has passed the player acts on the first look.
    int age = std::min(looks_ - 1, settings_.reaction_passes);
    int n = int(sights_.size());
    return sights_[size_t(((looks_ - 1 - age) % n + n) % n)];
}

void PaddleController::choose_launch_point(const Sight &s) {
    std::vector<int> goals, blocks;
    for (int cell = 0; cell < 361; ++cell) {
        if (s.grid[cell] == GOAL_BLOCK) goals.push_back(cell);
        if (must_clear(s.grid[cell])) blocks.push_back(cell);
    }
    const std::vector<int> &from =
        !goals.empty() && (blocks.empty() || next_random(1) == 0) ? goals : blocks;
    int low = paddle_low(s.half_width), high = paddle_high(s.half_width);
    if (from.empty()) {
        launch_x_ = std::clamp(s.paddle_x, low, high);
        launch_left_ = next_random(1) == 0;
        return;
    }
    // A few blocks looked at in turn; the first whose line, as the ball will fly
    // it, meets a block to clear (or the goal) first is taken, else the best seen.
    int best_value = -1000;
    for (int tries = 0; tries < 12 && best_value < 2; ++tries) {
        int cell = from[size_t(next_random(int(from.size()) - 1))];
        int left = launch_point_for(cell / 19, cell % 19, true);
        int right = launch_point_for(cell / 19, cell % 19, false);
        bool left_fits = left >= low && left <= high;
        bool right_fits = right >= low && right <= high;
        bool fire_left;
        if (left_fits && right_fits) {
            fire_left = next_random(1) == 0;
        } else if (left_fits != right_fits) {
            fire_left = left_fits;
        } else {
            // Neither line reaches it straight: fire towards it off the nearer wall.
            fire_left = cell / 19 < 9;
        }
        int x = std::clamp(fire_left ? left : right, low, high);
        int step = s.speed + 1;
        int value = line_value(s.grid, x - 5, LAUNCH_Y, fire_left ? -step : step, -step);
        if (value > best_value) {
            best_value = value;
            launch_x_ = x;
            launch_left_ = fire_left;
        }
    }
}

// The paddle centre wanted for catching: under the ball that will reach the
// paddle row first, by its straight line; a ball going up is only followed when
// none comes down.
int PaddleController::follow_target(const Sight &s) {
    const BallSeen *best = nullptr;
    Meeting best_meeting;
    bool best_down = false;
    for (const BallSeen &b : s.balls) {
        Meeting m;
        if (!meet_paddle_row(b, m)) continue;
        bool down = b.step_y > 0;
        if (best && (best_down && !down)) continue;
        if (best && best_down == down && m.passes >= best_meeting.passes) continue;
        best = &b;
        best_meeting = m;
        best_down = down;
    }
    if (!best) return hand_x_;
    // A new ball or a new line: the player judges its slope afresh, never quite right.
    if (best->slot != tracked_slot_ || (best->step_x > 0) != (tracked_step_x_ > 0) ||
        (best->step_y > 0) != (tracked_step_y_ > 0)) {
        slope_error_ = judgement_error(settings_.judgement);
        tracked_slot_ = best->slot;
        // Where to send it: straight on, or steered with an arrow held as it
        // meets the paddle (fast left or fast right), whichever line looks best.
        int up = -(s.speed + 1);
        int keep = line_value(s.grid, best_meeting.x, PADDLE_BAND_TOP, best_meeting.step_x, up);
        int right = line_value(s.grid, best_meeting.x, PADDLE_BAND_TOP, s.speed + 1, up);
        int left = line_value(s.grid, best_meeting.x, PADDLE_BAND_TOP, -(s.speed + 1), up);
        steer_ = 0;
        if (right > keep && right >= left) steer_ = 1;
        if (left > keep && left > right) steer_ = -1;
        if (left > keep && left == right) steer_ = next_random(1) == 0 ? -1 : 1;
    }
    meet_pass_ = s.pass + best_meeting.passes;
    tracked_step_x_ = best->step_x;
    tracked_step_y_ = best->step_y;
    // The height still to fall, on the way down (a ball going up first climbs to
    // the top wall and falls the whole field).
    int fall = best_meeting.passes * std::abs(best->step_y);
    // The paddle takes a ball whose x lies in paddle_x - h - 8 .. paddle_x + h + 15.
    return best_meeting.x - 3 + guess_error(slope_error_, fall);
}

void PaddleController::play_pass(int pass, HeadlessInput &input) {
    if (looks_ == 0) {
        // Take the paddle with the mouse: a hand that moves is a mouse that moved.
        hand_x_ = input.mouse_x < 320 ? input.mouse_x + 1 : input.mouse_x - 1;
        input.mouse_y = 400;
    }
    sights_[size_t(looks_ % int(sights_.size()))] = look(pass);
    ++looks_;
    const Sight &s = seen();

    for (const BallSeen &b : s.balls)
        if (b.y >= LOWER_HALF_Y) last_low_pass_ = pass;
    if (s.balls.empty()) last_low_pass_ = pass;

    bool stuck = !s.balls.empty() && pass - last_low_pass_ > settings_.patience_passes;
    bool may_fire = s.stock > 0 && !s.cleared && !fire_held_ &&
                    pass - last_fire_pass_ > settings_.reaction_passes + 2;
    bool want_launch = may_fire && (s.balls.empty() || stuck);

    int target;
    if (want_launch) {
        if (launch_x_ < 0) {
            choose_launch_point(s);
            launch_wait_ = 0;
        }
        target = launch_x_;
        ++launch_wait_;
    } else {
        target = follow_target(s);
    }
    target = std::clamp(target, 0, 639);
    int step = std::clamp(target - hand_x_, -settings_.mouse_step, settings_.mouse_step);
    hand_x_ += step;
    input.mouse_x = hand_x_;

    // Steering: the arrow is held from just before the ball meets the paddle until
    // it has left it; the hand keeps the paddle on the mouse meanwhile.
    bool steering_now = steer_ != 0 && pass >= meet_pass_ - 1 && pass <= meet_pass_ + 3;
    input.keys[KEY_RIGHT] = steering_now && steer_ > 0;
    input.keys[KEY_LEFT] = steering_now && steer_ < 0;
    if (steering_now && step == 0) {
        hand_x_ += steer_;
        input.mouse_x = hand_x_;
    }

    input.keys[KEY_Z] = 0;
    input.keys[KEY_X] = 0;
    fire_held_ = false;
    if (want_launch) {
        int low = paddle_low(s.half_width), high = paddle_high(s.half_width);
        int paddle_will_be = std::clamp(hand_x_, low, high);
        if (std::abs(paddle_will_be - launch_x_) <= 2 || launch_wait_ > LAUNCH_WAIT_LIMIT) {
            input.keys[launch_left_ ? KEY_Z : KEY_X] = 1;
            fire_held_ = true;
            last_fire_pass_ = pass;
            last_low_pass_ = pass;
            launch_x_ = -1;
            ++launches_pressed_;
        }
    }
}

} // namespace playtest
