// The player's progress: the exact image of the save file "プログラム\save.pack".
// Owned by shell/progress.cpp (load, save, reset); play reads and raises it.
#pragma once

#include <cstdint>

struct ProgressRecord {
    int32_t ball_stock;      // balls the player may still launch, carried between stages
    int32_t reserved;        // kept as read, never used
    int32_t overall_best;    // best score of any run or test play
    int32_t high_scores[50]; // best score of stage k + 1
    int32_t unlocked[50];    // 1 = stage k + 1 may be started; anything else locks it
};
static_assert(sizeof(ProgressRecord) == 412);

extern ProgressRecord progress;
