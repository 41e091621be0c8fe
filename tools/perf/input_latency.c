/* Input to screen: how long the game takes to show a pointer movement.
 *
 * Moves the X pointer with XTEST to a random point at a random moment and reads a
 * band of the game window (the rows of the paddle) through MIT-SHM until it
 * changes. Before each move it waits until the band has stood still for longer
 * than a pass, so that a paddle still sliding from the last move is not taken for
 * the answer to this one. The moves alternate between the left and the right half
 * of the band, so every move really displaces the paddle, and only a change of the
 * band's pixels around the pointer's new place counts: the paddle arriving there.
 *
 * Usage: input_latency WINDOW [MOVES] [BAND_TOP] [BAND_ROWS]
 *   WINDOW     the game window's X id (decimal or 0x hex), its drawing area at 0,0
 *   MOVES      default 120
 *   BAND_TOP   first row read, default 410 (the paddle is drawn around row 420)
 *   BAND_ROWS  default 20
 * Prints "name value" lines: moves, missed, median, 90th percentile, smallest and
 * largest in milliseconds.
 *
 * Build: cc -O2 -o input_latency input_latency.c -lX11 -lXext -lXtst
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#define MAX_MOVES 10000
#define GIVE_UP_MS 1000.0 /* a move the screen never shows counts as missed */
#define STILL_MS 100.0    /* the band unchanged this long counts as still */
#define NEAR 24           /* columns either side of the pointer that must change */
#define POLL_US 200       /* between reads: short against a pass of 16.7 ms */

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static void sleep_us(long us) {
    struct timespec t = {us / 1000000, (us % 1000000) * 1000};
    nanosleep(&t, NULL);
}

/* Whether the band differs from `before` in the columns x0 to x1. */
static int changed_near(const XImage *img, const char *before, const char *after, int x0, int x1) {
    int px = img->bits_per_pixel / 8;
    if (x0 < 0) x0 = 0;
    if (x1 > img->width) x1 = img->width;
    for (int y = 0; y < img->height; ++y) {
        size_t at = (size_t)y * (size_t)img->bytes_per_line + (size_t)x0 * (size_t)px;
        if (memcmp(before + at, after + at, (size_t)(x1 - x0) * (size_t)px) != 0) return 1;
    }
    return 0;
}

static int by_value(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

/* The band as it is on the screen now, into `copy`. */
static int read_band(Display *d, Window w, XImage *img, int top, char *copy, size_t bytes) {
    if (!XShmGetImage(d, w, img, 0, top, AllPlanes)) return 0;
    memcpy(copy, img->data, bytes);
    return 1;
}

/* Waits until the band has not changed for STILL_MS; leaves it in `still`. */
static int wait_until_still(Display *d, Window w, XImage *img, int top, char *still, char *scratch,
                            size_t bytes) {
    if (!read_band(d, w, img, top, still, bytes)) return 0;
    double since = now_ms(), give_up = since + 2000.0;
    while (now_ms() - since < STILL_MS) {
        if (now_ms() > give_up) return 1; /* something in the band keeps moving: go on */
        sleep_us(1000);
        if (!read_band(d, w, img, top, scratch, bytes)) return 0;
        if (memcmp(still, scratch, bytes) != 0) {
            memcpy(still, scratch, bytes);
            since = now_ms();
        }
    }
    return 1;
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s WINDOW [MOVES] [BAND_TOP] [BAND_ROWS]\n", argv[0]);
        return 2;
    }
    Window win = (Window)strtoul(argv[1], NULL, 0);
    int moves = argc > 2 ? atoi(argv[2]) : 120;
    int top = argc > 3 ? atoi(argv[3]) : 410;
    int rows = argc > 4 ? atoi(argv[4]) : 20;
    if (moves < 1 || moves > MAX_MOVES || rows < 1) {
        fprintf(stderr, "input_latency: bad move count or band\n");
        return 2;
    }
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "input_latency: no X display\n");
        return 1;
    }
    int ev, er, maj, min;
    if (!XShmQueryExtension(d) || !XTestQueryExtension(d, &ev, &er, &maj, &min)) {
        fprintf(stderr, "input_latency: the display has no MIT-SHM or no XTEST\n");
        return 1;
    }
    XWindowAttributes wa;
    if (!XGetWindowAttributes(d, win, &wa)) {
        fprintf(stderr, "input_latency: no such window\n");
        return 1;
    }
    if (top < 0 || top + rows > wa.height) {
        fprintf(stderr, "input_latency: band outside the window (%dx%d)\n", wa.width, wa.height);
        return 1;
    }
    int root_x, root_y;
    Window child;
    XTranslateCoordinates(d, win, wa.root, 0, 0, &root_x, &root_y, &child);

    XShmSegmentInfo shm;
    XImage *img = XShmCreateImage(d, wa.visual, (unsigned)wa.depth, ZPixmap, NULL, &shm,
                                  (unsigned)wa.width, (unsigned)rows);
    if (!img) {
        fprintf(stderr, "input_latency: no shared image\n");
        return 1;
    }
    size_t bytes = (size_t)img->bytes_per_line * (size_t)img->height;
    shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shm.shmid < 0) {
        fprintf(stderr, "input_latency: no shared memory\n");
        return 1;
    }
    shm.shmaddr = img->data = shmat(shm.shmid, NULL, 0);
    shm.readOnly = False;
    XShmAttach(d, &shm);
    XSync(d, False);
    shmctl(shm.shmid, IPC_RMID, NULL); /* gone once both sides detach */

    char *before = malloc(bytes), *after = malloc(bytes);
    static double took[MAX_MOVES];
    int measured = 0, missed = 0;
    srand((unsigned)time(NULL));
    int y = top + rows / 2;
    for (int i = 0; i < moves; ++i) {
        if (!wait_until_still(d, win, img, top, before, after, bytes)) break;
        /* A random moment against the game's passes. */
        sleep_us(5000 + rand() % 40000);
        if (!read_band(d, win, img, top, before, bytes)) break;
        int half = wa.width / 2;
        int x = (i % 2 ? half : 0) + half / 4 + rand() % (half / 2);
        double t0 = now_ms();
        XTestFakeMotionEvent(d, -1, root_x + x, root_y + y, CurrentTime);
        XFlush(d);
        int seen = 0;
        while (now_ms() - t0 < GIVE_UP_MS) {
            if (!read_band(d, win, img, top, after, bytes)) break;
            if (changed_near(img, before, after, x - NEAR, x + NEAR)) {
                seen = 1;
                break;
            }
            sleep_us(POLL_US);
        }
        if (seen)
            took[measured++] = now_ms() - t0;
        else
            ++missed;
    }
    XShmDetach(d, &shm);
    shmdt(shm.shmaddr);
    XCloseDisplay(d);

    printf("latency_moves %d\n", measured);
    printf("latency_missed %d\n", missed);
    if (measured == 0) return 1;
    qsort(took, (size_t)measured, sizeof took[0], by_value);
    int p90 = (int)((measured - 1) * 0.9 + 0.5);
    printf("latency_median_ms %.1f\n", took[(measured - 1) / 2]);
    printf("latency_p90_ms %.1f\n", took[p90]);
    printf("latency_min_ms %.1f\n", took[0]);
    printf("latency_max_ms %.1f\n", took[measured - 1]);
    free(before);
    free(after);
    return 0;
}
