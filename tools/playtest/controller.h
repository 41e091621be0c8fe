// A paddle controller that plays a stage as a capable person would, for the
// automated playtest of the catalogue stages.
//
// It sees only what is on the screen, and late: the balls, the blocks, the paddle,
// the stock, as they stood a reaction time ago (14 passes, 233 ms). It plays only
// through the game's own inputs: it moves the mouse (no faster than a hand moves
// it), holds an arrow to steer a ball as it meets the paddle, and presses Z or X
// for one pass to fire. It guesses where a ball will meet the paddle row by
// following the ball's straight line with the wall bounces, as a person does, and
// never looks further: not at the blocks a ball will meet, not at the random
// numbers. Its guess is off by a misjudged slope: an error that grows with the way
// the ball still has to fall when it was seen, so it shrinks as the ball comes
// down but never below what the ball falls in one reaction time, and fast balls
// are caught less surely. A bounce off a low block leaves it too little time to
// get there. Its own slips (the misjudged slope, which block it fires at) come
// from its own generator, seeded by the caller, so a run is repeatable.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/headless.h"

namespace playtest {

struct ControllerSettings {
    int reaction_passes = 14; // what the player sees is this many passes old (233 ms)
    int mouse_step = 20;      // most pixels the hand moves the mouse in one pass
    // How well the player judges where a ball will come down: for each line a ball
    // is seen on, the player misjudges its slope; the error in pixels is that slope
    // error times the height the ball still has to fall, as the player saw it. The
    // slope error has a spread (one standard deviation) of this many thousandths.
    int judgement = 300;
    // Balls kept up high this long (trapped between hard blocks): fire another.
    int patience_passes = 1800;
};

// A ball as the player sees it.
struct BallSeen {
    int slot;   // which ball it is, as a person tells balls apart by following them
    int x, y;   // top-left of the ball picture
    int step_x; // pixels per pass, signed (right and down are positive)
    int step_y;
};

// One look at the screen.
struct Sight {
    int pass = 0;
    int speed = 1;
    int half_width = 0;
    int paddle_x = 0;
    int stock = 0;
    bool cleared = false;
    std::vector<BallSeen> balls;
    int32_t grid[361] = {};
};

// Where a ball's straight line meets the paddle row, following it through the
// left, right and top walls as the ball pass turns it there (the turn keeps the
// speed seen; a person cannot know the random one). `passes` is how many passes
// from now; false when the line does not come down within `horizon` passes.
struct Meeting {
    int x = 0;
    int passes = 0;
    int step_x = 0; // the ball's x step as it meets the row
};
bool meet_paddle_row(const BallSeen &ball, Meeting &out, int horizon = 600);

// Where to stand to fire at a block: the paddle centre from which a ball fired
// with Z (up-left) or with X (up-right) meets the block's bottom face.
int launch_point_for(int column, int row, bool fire_left);

// True for the codes a stage needs cleared (plain, soft and five-hit blocks).
bool must_clear(int code);

// What a ball leaving (x, y) on a straight line is worth by the first block it
// meets on that line (walls turn it): a goal most, a block to clear some, a line
// into a black hole's reach less than nothing, anything else nothing.
int line_value(const int32_t grid[361], int x, int y, int step_x, int step_y);

class PaddleController {
  public:
    PaddleController(uint64_t seed, ControllerSettings settings = {});

    // Called at the start of every pass of a run (before the game's own work),
    // with the state the previous pass left: takes its look, decides, and sets the
    // mouse and the fire keys of this pass.
    void play_pass(int pass, HeadlessInput &input);

    int launches_pressed() const { return launches_pressed_; }

    // The error of the player's guess for a ball seen `fall` pixels above the
    // paddle row on a line misjudged by `slope_error` thousandths.
    static int guess_error(int slope_error, int fall) { return slope_error * fall / 1000; }

    // The arrow held to steer a ball as it meets the paddle: +1 Right, -1 Left, 0 none.
    int steering() const { return steer_; }

  private:
    Sight look(int pass) const;
    const Sight &seen() const; // the look the player acts on (reaction_passes old)
    void choose_launch_point(const Sight &s);
    int follow_target(const Sight &s);
    int next_random(int n);          // 0..n
    int judgement_error(int spread); // about normal, spread = one standard deviation

    ControllerSettings settings_;
    uint64_t random_state_;
    std::vector<Sight> sights_; // ring of the last reaction_passes + 1 looks
    int looks_ = 0;
    int hand_x_ = 320;       // where the mouse is
    bool fire_held_ = false; // a fire key was down in the last pass
    int last_fire_pass_ = -1000;
    int last_low_pass_ = 0; // last pass a ball was seen in the lower half
    int launch_x_ = -1;     // where to stand for the next launch (-1: not chosen)
    bool launch_left_ = true;
    int launch_wait_ = 0;
    int tracked_slot_ = -1; // the ball being caught, and the line it was on
    int tracked_step_x_ = 0, tracked_step_y_ = 0;
    int slope_error_ = 0;   // thousandths, drawn afresh for every new line
    int meet_pass_ = -1000; // when the tracked ball should meet the paddle
    int steer_ = 0;         // the arrow to hold then
    int launches_pressed_ = 0;
};

} // namespace playtest
