// Score and stock arithmetic of a run. The score only ever grows from 0 by gains
// and multipliers; it stops at the largest 32-bit value instead of wrapping
// negative. The ball stock, which a hand-edited save may set to anything, goes
// through the same saturating sum when a launch takes a ball or a clear banks some.
#pragma once

#include <cstdint>

constexpr int32_t SCORE_LIMIT = INT32_MAX;

inline int32_t saturated_sum(int32_t a, int32_t b) {
    int64_t sum = int64_t(a) + int64_t(b);
    if (sum > SCORE_LIMIT) return SCORE_LIMIT;
    if (sum < INT32_MIN) return INT32_MIN;
    return int32_t(sum);
}

inline int32_t saturated_product(int32_t a, int32_t factor) {
    int64_t product = int64_t(a) * int64_t(factor);
    if (product > SCORE_LIMIT) return SCORE_LIMIT;
    if (product < INT32_MIN) return INT32_MIN;
    return int32_t(product);
}

// Adds a block's gain to the run's score.
void add_score(int32_t gain);
// Doubles or triples the run's score.
void multiply_score(int32_t factor);
