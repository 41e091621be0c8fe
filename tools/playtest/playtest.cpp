#include "tools/playtest/playtest.h"

#include <algorithm>
#include <memory>

#include "play/ball_pass.h"
#include "shell/game.h"
#include "shell/screens.h"
#include "state/ball_pool.h"
#include "state/loop_state.h"
#include "state/progress_record.h"
#include "state/run_state.h"

namespace playtest {

namespace {

// The controller's own noise differs per stage and attempt, from the one seed.
uint64_t controller_seed(uint32_t seed, int stage, int attempt) {
    return (uint64_t(seed) << 32) ^ (uint64_t(stage) << 16) ^ uint64_t(attempt);
}

// Follows one attempt from the outside, pass by pass, on the state each pass left.
class Attempt {
  public:
    Attempt(int stage, uint32_t seed, int attempt, const ControllerSettings &settings)
        : controller_(controller_seed(seed, stage, attempt), settings) {
        result_.stage = stage;
        result_.seed = seed;
    }

    // Opens the stage as the stage select does, in the pass `pass` (before the
    // game's own work in that pass, so its first play frame runs in it).
    void open(int pass, int stage) {
        start_pass_ = pass;
        run.pierce_mode = 0; // the stage select turns piercing off in every pass it takes input
        open_stage(stage);
        result_.stock_start = progress.ball_stock;
        previous_stock_ = progress.ball_stock;
        std::copy(std::begin(ball_pool.active), std::end(ball_pool.active), previous_active_);
        std::copy(std::begin(ball_pool.y), std::end(ball_pool.y), previous_y_);
        std::copy(std::begin(ball_pool.dir_y), std::end(ball_pool.dir_y), previous_dir_y_);
    }

    // Passes of the run done before pass `pass` begins.
    int done(int pass) const { return pass - start_pass_; }

    // Looks at what the last pass of the run did.
    void observe(int pass) {
        bool cleared_now = run.clear_count >= GRID_CLEARED;
        int stock = progress.ball_stock;
        if (!result_.cleared && cleared_now) {
            result_.cleared = true;
            result_.passes = done(pass);
            // The clear frame refuses launches and banks the balls in play.
            result_.banked = std::max(0, stock - previous_stock_);
        } else if (!result_.cleared && stock < previous_stock_) {
            result_.launched += previous_stock_ - stock;
        }
        previous_stock_ = stock;
        for (int slot = 0; slot < BALL_SLOTS; ++slot) {
            bool was_active = previous_active_[slot] == 1, active = ball_pool.active[slot] == 1;
            int y = ball_pool.y[slot];
            // Below the paddle band a ball can only fall on; when it goes out of
            // play (or its slot is refilled by a launch) it was lost.
            bool was_falling = was_active && previous_y_[slot] > PADDLE_BAND_BOTTOM;
            bool refilled = was_falling && active && y < previous_y_[slot];
            bool fell = was_falling && (!active || refilled);
            if (!result_.cleared) {
                if (fell) ++result_.lost;
                if (fell && fired_[slot]) ++result_.missed;
                // Taken out of play above the paddle: only a black hole does that.
                if (was_active && !active && !was_falling && fired_[slot]) ++result_.swallowed;
                // Turned from falling to rising in the paddle band: the paddle took
                // it (no block reaches that low, so nothing else turns a ball there).
                bool caught = was_active && active && !refilled && previous_dir_y_[slot] >= 2 &&
                              ball_pool.dir_y[slot] == 1 && y >= PADDLE_BAND_TOP &&
                              y <= PADDLE_BAND_BOTTOM;
                if (caught && fired_[slot]) ++result_.caught;
            }
            // A ball new in its slot was fired when it stands where a launch puts
            // it (blocks make their balls at the blocks, far above the paddle).
            if (active && (!was_active || refilled))
                fired_[slot] = y == PADDLE_BAND_TOP && ball_pool.dir_y[slot] == 1;
            if (!active) fired_[slot] = false;
            previous_active_[slot] = ball_pool.active[slot];
            previous_y_[slot] = y;
            previous_dir_y_[slot] = ball_pool.dir_y[slot];
        }
        result_.score = run.score;
    }

    void finish(int pass, bool hung) {
        result_.hung = hung;
        if (!result_.cleared) result_.passes = done(pass);
        result_.stock_end = progress.ball_stock;
    }

    void play(int pass, HeadlessInput &input) { controller_.play_pass(pass, input); }

    const StageRun &result() const { return result_; }

  private:
    PaddleController controller_;
    StageRun result_;
    int start_pass_ = 0;
    int previous_stock_ = 0;
    int32_t previous_active_[BALL_SLOTS] = {};
    int32_t previous_y_[BALL_SLOTS] = {};
    int32_t previous_dir_y_[BALL_SLOTS] = {};
    bool fired_[BALL_SLOTS] = {};
};

void start_game_headless(uint32_t seed, const RunOptions &options) {
    reset_game_state();
    headless_enable();
    headless_skip_drawing(options.skip_drawing);
    headless_seed_random(seed);
}

// Every pass: nobody reads the log, so it is not left to grow over an hour of play.
void begin_pass(int pass, const RunOptions &options) {
    headless_clear_log();
    if (options.watch) options.watch(pass);
}

void clear_keys(HeadlessInput &input) {
    std::fill(std::begin(input.keys), std::end(input.keys), uint8_t(0));
}

} // namespace

StageRun play_stage(int stage, uint32_t seed, const RunOptions &options) {
    start_game_headless(seed, options);
    Attempt attempt(stage, seed, 0, options.controller);
    bool ended = false;
    headless_set_script([&](int pass, HeadlessInput &input) {
        begin_pass(pass, options);
        if (ended) {
            input.end_program = true;
            return;
        }
        if (pass == 1) {
            progress.ball_stock = FRESH_STOCK;
            progress.unlocked[stage - 1] = 1;
            attempt.open(pass, stage);
        } else {
            attempt.observe(pass);
            bool over = loop.screen_state != SCREEN_STAGE_RUN;
            bool hung = !over && attempt.done(pass) >= options.pass_cap;
            if (over || hung) {
                attempt.finish(pass, hung);
                ended = true;
                input.end_program = true;
                return;
            }
        }
        attempt.play(pass, input);
    });
    game_main();
    headless_set_script(nullptr);
    return attempt.result();
}

Campaign play_campaign(uint32_t seed, const RunOptions &options, int max_attempts) {
    start_game_headless(seed, options);
    Campaign campaign;
    campaign.seed = seed;
    int stage = 1;
    std::unique_ptr<Attempt> attempt;
    bool leaving = false; // Space pressed on a hung attempt
    bool done = false;

    auto open_next = [&](int pass) {
        CampaignStage &cs = campaign.stages[stage - 1];
        if (cs.attempts == 0) cs.stock_before = progress.ball_stock;
        attempt = std::make_unique<Attempt>(stage, seed, cs.attempts, options.controller);
        ++cs.attempts;
        progress.unlocked[stage - 1] = 1;
        attempt->open(pass, stage);
        leaving = false;
    };

    headless_set_script([&](int pass, HeadlessInput &input) {
        begin_pass(pass, options);
        clear_keys(input);
        if (done) {
            input.end_program = true;
            return;
        }
        if (pass == 1) {
            progress.ball_stock = FRESH_STOCK;
            open_next(pass);
            attempt->play(pass, input);
            return;
        }
        attempt->observe(pass);
        ++campaign.passes;
        if (loop.screen_state == SCREEN_STAGE_RUN) {
            if (!leaving && attempt->done(pass) >= options.pass_cap) {
                // A person gives up on a run that never ends.
                input.keys[KEY_SPACE] = 1;
                leaving = true;
                return;
            }
            if (!leaving) attempt->play(pass, input);
            return;
        }
        // The attempt has ended.
        attempt->finish(pass, leaving);
        const StageRun &r = attempt->result();
        CampaignStage &cs = campaign.stages[stage - 1];
        cs.passes += r.passes;
        cs.launched += r.launched;
        cs.lost += r.lost;
        cs.caught += r.caught;
        cs.missed += r.missed;
        cs.swallowed += r.swallowed;
        if (r.cleared) {
            cs.cleared = true;
            cs.stock_after = progress.ball_stock;
        } else {
            ++cs.failures;
            if (r.hung) ++cs.hangs;
        }
        if (loop.screen_state == SCREEN_STAFF_ROLL) {
            campaign.reached_staff_roll = true;
            done = true;
            input.end_program = true;
            return;
        }
        if (!r.cleared && cs.attempts >= max_attempts) {
            cs.skipped = true;
            cs.stock_after = progress.ball_stock;
            if (stage == LAST_STAGE) {
                done = true;
                input.end_program = true;
                return;
            }
        }
        if (r.cleared || cs.skipped) ++stage;
        open_next(pass);
        attempt->play(pass, input);
    });
    game_main();
    headless_set_script(nullptr);
    return campaign;
}

} // namespace playtest
