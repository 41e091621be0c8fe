// Automated play of the catalogue stages: the real game, headless, through its own
// main loop and play frame, with the paddle controller at the keys and mouse.
//
// Every call runs game_main in the working folder, which must be a game folder
// (its "プログラム" holding the catalogue stage files and, for the real sounds'
// lengths, protect.pack). Each run starts from program start: reset_game_state,
// headless_enable, the game's random seeded, drawing skipped unless asked for.
#pragma once

#include <cstdint>
#include <functional>

#include "tools/playtest/controller.h"

namespace playtest {

// Sixty minutes of game time: a run still going then is counted as hung (balls
// trapped bouncing between blocks for ever) and not cleared.
constexpr int PASS_CAP = 216000;

struct RunOptions {
    bool skip_drawing = true;
    int pass_cap = PASS_CAP;
    ControllerSettings controller;
    // Called at the start of every pass with the pass number (for tests: hashes,
    // limits); may be empty.
    std::function<void(int pass)> watch;
};

// One attempt at one stage.
struct StageRun {
    int stage = 0;
    uint32_t seed = 0;
    bool cleared = false;
    bool hung = false; // the pass cap ended it
    int passes = 0;    // to the clear (the first pass with the grid cleared), else to the end
    int launched = 0;  // balls fired from the stock
    int lost = 0;      // balls that fell past the paddle before the clear
    // The balls fired from the stock, followed from their launch to the clear: how
    // often the paddle sent one back up, let one fall past, or a black hole took
    // one. Extra balls made by blocks cost nothing and are left out.
    int caught = 0, missed = 0, swallowed = 0;
    int banked = 0; // balls in play at the clear, given back to the stock
    int score = 0;
    int stock_start = 0, stock_end = 0;
    // Balls the attempt cost the stock: launched minus banked.
    int balls_used() const { return launched - banked; }
    // Every time a fired ball came down to the paddle it was caught or missed.
    int meetings() const { return caught + missed; }
};

// Plays catalogue stage n (1..50) once, opened as the stage select opens it, from a
// stock of 15.
StageRun play_stage(int stage, uint32_t seed, const RunOptions &options = {});

struct CampaignStage {
    int attempts = 0;
    int failures = 0; // attempts that ended without the clear (hung ones too)
    int hangs = 0;
    bool cleared = false;
    bool skipped = false; // given up after too many failures and unlocked by hand
    int passes = 0;       // over all attempts, up to the clear
    int launched = 0;
    int lost = 0;
    int caught = 0, missed = 0, swallowed = 0;
    int stock_before = 0, stock_after = 0;
};

struct Campaign {
    uint32_t seed = 0;
    CampaignStage stages[50];
    bool reached_staff_roll = false;
    long long passes = 0; // the whole game, stage select passes left out
};

// Plays stages 1 to 50 in one game, carrying the stock from stage to stage as the
// game does (a failure gives 15 again and the stage is tried again, up to
// `max_attempts` times; a hung attempt is left with Space, which gives the stock
// back as it was).
Campaign play_campaign(uint32_t seed, const RunOptions &options = {}, int max_attempts = 20);

} // namespace playtest
