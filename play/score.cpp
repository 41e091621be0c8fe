/*
 * Changes run.score through saturating arithmetic, so it cannot wrap.
 */
#include "play/score.h"

#include "play/run_state.h"

void add_score(int32_t gain) {
    run.score = saturated_sum(run.score, gain);
}

void multiply_score(int32_t factor) {
    run.score = saturated_product(run.score, factor);
}
