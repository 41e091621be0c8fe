// The real SDL window on the X display the suite runs under: what flip_screen
// shows is read back from the X server, and the pointer is moved and its buttons
// pressed through the X server, as a player's mouse would.
//
// Every check is in one test on purpose: the suite's tests run side by side on one
// display, and two game windows (both centred) would hide each other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/test_support.h"
#include "tests/wav_bytes.h"

// Last: Xlib's macros (None, Bool, Status...) would clash with the headers above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace fs = std::filesystem;

namespace {

int ignore_x_errors(Display *, XErrorEvent *) {
    return 0;
}

// The top-level window whose _NET_WM_PID is this process (SDL sets it).
Window find_own_window(Display *d, Window w) {
    Atom pid_atom = XInternAtom(d, "_NET_WM_PID", True);
    if (pid_atom != None) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            bool ours =
                count == 1 && format == 32 &&
                *reinterpret_cast<unsigned long *>(data) == static_cast<unsigned long>(getpid());
            XFree(data);
            if (ours) return w;
        }
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i)
            found = find_own_window(d, children[i]);
        if (children) XFree(children);
    }
    return found;
}

// The ways the picture can meet the screen: a 1x window, a window twice the
// picture's size, and the whole display.
struct Showing {
    const char *name;
    int scale;
    bool fullscreen;
};
const Showing showings[] = {
    {"window1x", 1, false}, {"window2x", 2, false}, {"fullscreen", 1, true}};

// A colour as the X server holds it in a pixel of the image's layout (SDL drops
// the low bits when it converts to a shallower one).
unsigned long x_pixel_of(uint32_t argb, const XImage *image) {
    auto pack = [](uint32_t c8, unsigned long mask) {
        if (!mask) return 0ul;
        int shift = __builtin_ctzl(mask);
        int bits = __builtin_popcountl(mask);
        return (static_cast<unsigned long>(c8 >> (8 - bits)) << shift) & mask;
    };
    return pack(argb >> 16 & 0xFF, image->red_mask) | pack(argb >> 8 & 0xFF, image->green_mask) |
           pack(argb & 0xFF, image->blue_mask);
}

// Opens the game's window with the real driver, its lock file in a folder of the
// test's own (a game running beside the suite keeps its lock), and an X
// connection of the test's own to look at it. Window tests on one display take
// turns: a window opening beside ours takes the focus, and a game without the
// focus stands still until it comes back, which in a test it never would.
class RealWindow : public testing::TestWithParam<Showing> {
  protected:
    Display *x = nullptr;
    int display_turn = -1;
    Window window = 0;
    fs::path lock_dir;
    std::optional<std::string> old_runtime_dir;
    DisplayChoice old_choice;

    void SetUp() override {
        const char *display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display";
        // The X server starts afresh when its last client leaves (the previous
        // test's window): it takes new connections again a moment later.
        for (int tries = 0; tries < 50 && !(x = XOpenDisplay(nullptr)); ++tries)
            usleep(100 * 1000);
        if (!x) GTEST_SKIP() << "cannot reach the X display " << display;
        XSetErrorHandler(ignore_x_errors);
        take_display_turn(display);

        lock_dir = fs::temp_directory_path() / ("zoruteka-window-" + std::to_string(getpid()));
        fs::create_directories(lock_dir);
        if (const char *old = std::getenv("XDG_RUNTIME_DIR")) old_runtime_dir = old;
        setenv("XDG_RUNTIME_DIR", lock_dir.c_str(), 1);

        old_choice = display_choice();
        int scale = GetParam().scale;
        if (fitting_scale(scale, DisplayWidth(x, DefaultScreen(x)),
                          DisplayHeight(x, DefaultScreen(x))) < scale)
            GTEST_SKIP() << "the display is too small for a window " << scale << " times as large";
        DisplayChoice choice;
        choice.scale = GetParam().scale;
        choice.fullscreen = GetParam().fullscreen;
        set_display_choice(choice);
        headless_disable();
        ASSERT_EQ(kit_init(), 0);
        ASSERT_EQ(set_draw_target(-2), 0);
        window = wait_until_shown();
        ASSERT_NE(window, 0u) << "the game window never appeared";
        if (GetParam().fullscreen) take_whole_display();
    }

    void TearDown() override {
        if (!x) return;
        kit_end();
        headless_enable();
        set_display_choice(old_choice);
        if (old_runtime_dir)
            setenv("XDG_RUNTIME_DIR", old_runtime_dir->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        fs::remove_all(lock_dir, ec);
        XCloseDisplay(x);
        if (display_turn >= 0) close(display_turn); // the next window test's turn
    }

    // Waits until no other window test of this machine runs on this display.
    void take_display_turn(const std::string &display) {
        std::string name = "zoruteka-window-tests-" + display;
        for (char &c : name)
            if (c == '/' || c == ':') c = '_';
        display_turn = open((fs::temp_directory_path() / name).c_str(), O_RDWR | O_CREAT, 0600);
        if (display_turn >= 0) flock(display_turn, LOCK_EX);
    }

    // Passes of the loop (events handled, a frame shown) until the window is on
    // the screen, at most about five seconds of them.
    Window wait_until_shown() {
        for (int pass = 0; pass < 300; ++pass) {
            EXPECT_EQ(process_messages(), 0);
            flip_screen();
            XSync(x, False);
            Window w = find_own_window(x, DefaultRootWindow(x));
            XWindowAttributes a;
            if (w && XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable) return w;
        }
        return 0;
    }

    // The whole display for the window. A window manager does this when the game
    // asks for full screen; the bare X server of the tests has none, so the test
    // moves the window as one would, and lets the game see its new size.
    void take_whole_display() {
        int w = DisplayWidth(x, DefaultScreen(x)), h = DisplayHeight(x, DefaultScreen(x));
        XWindowAttributes a;
        if (XGetWindowAttributes(x, window, &a) && a.width == w && a.height == h) return;
        XMoveResizeWindow(x, window, 0, 0, unsigned(w), unsigned(h));
        XSync(x, False);
        for (int pass = 0; pass < 60; ++pass) {
            EXPECT_EQ(process_messages(), 0);
            flip_screen();
        }
    }

    // Where the drawing area's top-left corner is on the screen.
    void window_origin(int *ox, int *oy) {
        Window child;
        XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, ox, oy, &child);
    }

    // Where the picture lands in the window, as the window's size makes it.
    PictureFit window_fit() {
        XWindowAttributes a;
        if (!XGetWindowAttributes(x, window, &a)) return PictureFit{};
        return fit_picture(a.width, a.height);
    }

    // Counts the pixels of the picture, as far as it is on the screen, that differ
    // from the back buffer pixel they should show (colour only: the window has no
    // alpha; in the display's own depth). -1 when nothing could be read.
    int pixels_unlike_back_buffer() {
        XSync(x, False);
        PictureFit fit = window_fit();
        int ox = 0, oy = 0;
        window_origin(&ox, &oy);
        int x0 = std::max(ox + fit.x, 0), y0 = std::max(oy + fit.y, 0);
        int x1 = std::min(ox + fit.x + fit.w, DisplayWidth(x, DefaultScreen(x)));
        int y1 = std::min(oy + fit.y + fit.h, DisplayHeight(x, DefaultScreen(x)));
        if (x1 <= x0 || y1 <= y0) return -1;
        XImage *image =
            XGetImage(x, DefaultRootWindow(x), x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
        if (!image) return -1;
        unsigned long colour = image->red_mask | image->green_mask | image->blue_mask;
        const uint32_t *back = headless_back_buffer();
        int differ = 0;
        for (int sy = y0; sy < y1; ++sy)
            for (int sx = x0; sx < x1; ++sx) {
                int px = 0, py = 0;
                window_to_picture(fit, sx - ox, sy - oy, &px, &py);
                unsigned long want = x_pixel_of(back[py * 640 + px], image);
                if ((XGetPixel(image, sx - x0, sy - y0) & colour) != want) ++differ;
            }
        XDestroyImage(image);
        return differ;
    }
};

// Starting SDL hands the input method an empty Compose table for the while; the
// player's own setting, or its absence, is what the game leaves behind.
TEST_P(RealWindow, StartingLeavesTheComposeSettingAsItWas) {
    std::optional<std::string> saved;
    if (const char *v = std::getenv("XCOMPOSEFILE")) saved = v;
    for (const char *chosen : {static_cast<const char *>(nullptr), "/tmp/players-own-compose"}) {
        kit_end();
        if (chosen)
            setenv("XCOMPOSEFILE", chosen, 1);
        else
            unsetenv("XCOMPOSEFILE");
        ASSERT_EQ(kit_init(), 0);
        const char *now = std::getenv("XCOMPOSEFILE");
        if (chosen) {
            ASSERT_NE(now, nullptr);
            EXPECT_STREQ(now, chosen);
        } else {
            EXPECT_EQ(now, nullptr) << now;
        }
    }
    if (saved)
        setenv("XCOMPOSEFILE", saved->c_str(), 1);
    else
        unsetenv("XCOMPOSEFILE");
}

// The kit opened again and again with a sound device (SDL's silent one) and a
// music playing: the device starts on its worker (at once: the music is asked for
// before the first picture) while the window is shown and the gamepads start, and
// the music renders on the audio thread. The thread sanitizer build runs this to
// see that none of them touch the same thing unguarded.
TEST_P(RealWindow, OpensAgainWithSoundAndMusicPlaying) {
    if (GetParam().scale != 1 || GetParam().fullscreen) GTEST_SKIP() << "one showing is enough";
    // The environment changes only once the fixture's kit has ended: its device
    // worker, set off by the first picture, reads it.
    kit_end();
    EnvironmentVariable silent("SDL_AUDIODRIVER", "dummy");
    GameFolder folder;
    const std::vector<uint8_t> midi = {
        'M', 'T', 'h', 'd', 0,  0, 0,    6,  0,   0,    0,    1,  0, 96,   'M',  'T',  'r',
        'k', 0,   0,   0,   12, 0, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    write_bytes(folder.data() / "protect" / "title.mid", midi);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        kit_end();
        ASSERT_EQ(kit_init(), 0);
        MusicHandle m = load_music("プログラム\\protect\\title.mid");
        ASSERT_GE(m, 0);
        EXPECT_EQ(play_music(m, 3), 0);
        for (int pass = 0; pass < 30; ++pass) {
            EXPECT_EQ(process_messages(), 0);
            flip_screen();
        }
    }
}

// With no sound device at all, a sound lasts its length counted in passes, so a
// screen that waits for one to end goes on (the window counts its passes too).
TEST_P(RealWindow, WithoutAnySoundDeviceASoundStillEnds) {
    if (GetParam().scale != 1 || GetParam().fullscreen) GTEST_SKIP() << "one showing is enough";
    kit_end(); // before the environment changes, as above
    EnvironmentVariable no_device("SDL_AUDIODRIVER", "no-such-driver");
    GameFolder folder;
    // 0.1 s of silence at 8000 Hz, 8-bit mono (800 bytes): six passes.
    std::vector<uint8_t> wav = wav_bytes(8000, 800, 1, 8);
    write_bytes(folder.data() / "protect" / "kuria.wav", wav);
    testing::internal::CaptureStderr();
    ASSERT_EQ(kit_init(), 0);
    SoundHandle h = load_sound("プログラム\\protect\\kuria.wav", 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(play_sound(h, 1, 1), 0);
    EXPECT_EQ(is_sound_playing(h), 1);
    for (int pass = 0; pass < 20; ++pass) {
        EXPECT_EQ(process_messages(), 0);
        flip_screen();
    }
    EXPECT_EQ(is_sound_playing(h), 0);
    testing::internal::GetCapturedStderr();
}

// A remembered scale too large for the display (here the config file asks for six
// times, 3840x2880) opens the largest window that fits, and that is remembered.
TEST_P(RealWindow, AScaleTooLargeForTheDisplayIsLoweredAndRemembered) {
    if (GetParam().scale != 1 || GetParam().fullscreen) GTEST_SKIP() << "one showing is enough";
    kit_end();
    std::optional<std::string> old_config;
    if (const char *v = std::getenv("XDG_CONFIG_HOME")) old_config = v;
    setenv("XDG_CONFIG_HOME", (lock_dir / "config").c_str(), 1);
    ASSERT_TRUE(write_display_config(display_config_path(), DisplayChoice{6, false, false}));
    DisplayChoice asked;
    ASSERT_TRUE(read_display_config(display_config_path(), asked));
    set_display_choice(asked);

    ASSERT_EQ(kit_init(), 0);
    window = wait_until_shown();
    ASSERT_NE(window, 0u);
    const int want =
        fitting_scale(6, DisplayWidth(x, DefaultScreen(x)), DisplayHeight(x, DefaultScreen(x)));
    ASSERT_LT(want, 6) << "the test display is too large to show the fitting";
    EXPECT_EQ(display_choice().scale, want);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(x, window, &a));
    EXPECT_EQ(a.width, 640 * want);
    EXPECT_EQ(a.height, 480 * want);
    DisplayChoice remembered;
    ASSERT_TRUE(read_display_config(display_config_path(), remembered));
    EXPECT_EQ(remembered.scale, want);

    set_display_choice(DisplayChoice{});
    if (old_config)
        setenv("XDG_CONFIG_HOME", old_config->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_P(RealWindow, ShowsTheBackBufferAndAnswersThePointer) {
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(x, window, &a));
    if (GetParam().fullscreen) {
        EXPECT_EQ(a.width, DisplayWidth(x, DefaultScreen(x)));
        EXPECT_EQ(a.height, DisplayHeight(x, DefaultScreen(x)));
    } else {
        EXPECT_EQ(a.width, 640 * GetParam().scale);
        EXPECT_EQ(a.height, 480 * GetParam().scale);
    }

    // Presenting: two different frames, each seen whole on the server after its
    // flip (the second proves the first was not simply left there).
    struct Frame {
        const char *name;
        int r, g, b;
    };
    const Frame frames[] = {{"red and corners", 200, 30, 10}, {"green stripes", 10, 220, 90}};
    for (const Frame &f : frames) {
        SCOPED_TRACE(f.name);
        ASSERT_EQ(process_messages(), 0);
        clear_screen();
        draw_box(0, 0, 640, 480, make_color(f.r, f.g, f.b), 1);
        for (int k = 0; k < 8; ++k)
            draw_box(k * 80, k * 60, k * 80 + 40, k * 60 + 30,
                     make_color(k * 30, 255 - k * 30, (k * 77) & 0xFF), 1);
        draw_box(0, 0, 1, 1, make_color(255, 255, 255), 1);
        draw_box(639, 479, 640, 480, make_color(1, 2, 3), 1);
        flip_screen();
        EXPECT_EQ(pixels_unlike_back_buffer(), 0);
        EXPECT_EQ(headless_back_buffer()[0] & 0xFFFFFF, 0xFFFFFFu);
    }

    // Passes in which only small parts change (only those parts are presented):
    // still every pixel right, the old places of what moved included.
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(testing::Message() << "small change " << k);
        ASSERT_EQ(process_messages(), 0);
        clear_screen();
        draw_box(0, 0, 640, 480, make_color(10, 220, 90), 1);
        for (int i = 0; i < 8; ++i)
            draw_box(i * 80, i * 60, i * 80 + 40, i * 60 + 30,
                     make_color(i * 30, 255 - i * 30, (i * 77) & 0xFF), 1);
        draw_box(50 + k * 37, 300 + k * 5, 90 + k * 37, 331 + k * 5, make_color(255, k * 40, 0), 1);
        if (k % 2) draw_box(600, 10 + k, 640, 20 + k, make_color(255, 255, 255), 0);
        set_blend_mode(1, 40 * k);
        draw_box(620, 460, 640, 480, make_color(0, 0, 255), 1);
        set_blend_mode(0, 0);
        flip_screen();
        EXPECT_EQ(pixels_unlike_back_buffer(), 0);
    }

    // The pointer, moved through the X server: positions are in the picture's own
    // pixels, relative to its top-left corner and not clamped to it.
    PictureFit fit = window_fit();
    // The first window pixel that shows picture pixel p (ceiling division).
    auto window_at = [](int p, int size, int picture_size) {
        long n = long(p) * size;
        return int(n >= 0 ? (n + picture_size - 1) / picture_size : -(-n / picture_size));
    };
    int ox = 0, oy = 0;
    window_origin(&ox, &oy);
    int screen_w = DisplayWidth(x, DefaultScreen(x));
    int screen_h = DisplayHeight(x, DefaultScreen(x));
    struct Place {
        int x, y;
    };
    const Place places[] = {{0, 0}, {123, 45}, {639, 479}, {-30, -20}, {700, 500}};
    for (const Place &p : places) {
        int sx = ox + fit.x + window_at(p.x, fit.w, 640);
        int sy = oy + fit.y + window_at(p.y, fit.h, 480);
        if (sx < 0 || sy < 0 || sx >= screen_w || sy >= screen_h) continue; // off this screen
        SCOPED_TRACE(testing::Message() << "pointer at " << p.x << "," << p.y);
        XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, sx, sy);
        XSync(x, False);
        int mx = -9999, my = -9999;
        EXPECT_EQ(get_mouse_position(&mx, &my), 0);
        EXPECT_EQ(mx, p.x);
        EXPECT_EQ(my, p.y);
    }

    // Buttons held, as the bit values the game reads (1 left, 2 right, 4 middle).
    XWarpPointer(x, None, window, 0, 0, 0, 0, fit.x + fit.w / 2, fit.y + fit.h / 2);
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(x, &event_base, &error_base, &major, &minor)) {
        GTEST_SKIP() << "the X server has no XTEST: buttons not checked";
    }
    struct Press {
        unsigned int x_button;
        int bit;
    };
    const Press presses[] = {{1, 1}, {3, 2}, {2, 4}};
    int held = 0;
    for (const Press &p : presses) {
        XTestFakeButtonEvent(x, p.x_button, True, CurrentTime);
        XSync(x, False);
        held |= p.bit;
        EXPECT_EQ(get_mouse_buttons(), held) << "after pressing X button " << p.x_button;
    }
    for (const Press &p : presses) {
        XTestFakeButtonEvent(x, p.x_button, False, CurrentTime);
        XSync(x, False);
        held &= ~p.bit;
        EXPECT_EQ(get_mouse_buttons(), held) << "after releasing X button " << p.x_button;
    }
    // The game goes on running after all this (the button events reach its queue).
    EXPECT_EQ(process_messages(), 0);
}

INSTANTIATE_TEST_SUITE_P(Showings, RealWindow, testing::ValuesIn(showings),
                         [](const testing::TestParamInfo<Showing> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
