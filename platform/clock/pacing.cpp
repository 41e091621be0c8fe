// The pace of the main loop (see pacing.h).
#include "platform/clock/pacing.h"

#include <cerrno>
#include <ctime>

namespace kit {

int64_t pace_due(const Pace &pace, int64_t n) {
    // n * 10^9 stays far inside 64 bits for centuries of passes.
    return pace.start_ns + n * pace_ns_per_second / pace_passes_per_second;
}

void pace_restart(Pace &pace, int64_t now_ns) {
    pace.start_ns = now_ns;
    pace.passes = 0;
}

int64_t pace_after_pass(Pace &pace, int64_t now_ns) {
    int64_t due = pace_due(pace, pace.passes + 1);
    int64_t limit = pace_resync_passes * pace_ns_per_second / pace_passes_per_second;
    if (now_ns > due + limit) {
        pace_restart(pace, now_ns);
        return now_ns;
    }
    ++pace.passes;
    return due;
}

int64_t monotonic_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * pace_ns_per_second + t.tv_nsec;
}

// An absolute deadline: the kernel wakes us within tens of microseconds of it,
// without the drift of relative sleeps and without spinning.
void sleep_until_ns(int64_t deadline_ns) {
    timespec t;
    t.tv_sec = time_t(deadline_ns / pace_ns_per_second);
    t.tv_nsec = long(deadline_ns % pace_ns_per_second);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

} // namespace kit
