/* Preloaded into the game by measure.sh: when the first frame reaches the
 * screen, prints the milliseconds since PROBE_T0 (the launcher's clock reading
 * in nanoseconds, taken just before exec) and the CPU time the process has
 * used so far, and ends the process. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static void report_and_exit(void) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char *t0 = getenv("PROBE_T0");
    long long start = t0 ? atoll(t0) : 0;
    long long ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
    fprintf(stderr, "first-present-ms %.3f\n", (double)(ns - start) / 1e6);
    /* CPU of every thread of the process since exec. */
    struct timespec cpu;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    fprintf(stderr, "first-present-cpu-ms %.3f\n",
            (double)cpu.tv_sec * 1e3 + (double)cpu.tv_nsec / 1e6);
    _exit(0);
}

int SDL_UpdateWindowSurface(void *window) {
    int (*real)(void *) = (int (*)(void *))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    int result = real(window);
    report_and_exit();
    return result;
}

void SDL_RenderPresent(void *renderer) {
    void (*real)(void *) = (void (*)(void *))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    report_and_exit();
}
