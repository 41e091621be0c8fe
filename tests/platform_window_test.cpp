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

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/display.h"
#include "platform/headless.h"
#include "platform/platform.h"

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

// Opens the game's window with the real driver, its lock file in a folder of the
// test's own (a game running beside the suite keeps its lock), and an X
// connection of the test's own to look at it. Window tests on one display take
// turns: a window opening beside ours takes the focus, and a game without the
// focus stands still until it comes back, which in a test it never would.
class RealWindow : public testing::Test {
  protected:
    Display *x = nullptr;
    int display_turn = -1;
    Window window = 0;
    fs::path lock_dir;
    std::optional<std::string> old_runtime_dir;

    void SetUp() override {
        const char *display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display";
        x = XOpenDisplay(nullptr);
        if (!x) GTEST_SKIP() << "cannot reach the X display " << display;
        XSetErrorHandler(ignore_x_errors);
        take_display_turn(display);

        lock_dir = fs::temp_directory_path() / ("zoruteka-window-" + std::to_string(getpid()));
        fs::create_directories(lock_dir);
        if (const char *old = std::getenv("XDG_RUNTIME_DIR")) old_runtime_dir = old;
        setenv("XDG_RUNTIME_DIR", lock_dir.c_str(), 1);

        headless_disable();
        ASSERT_EQ(kit_init(), 0);
        ASSERT_EQ(set_draw_target(-2), 0);
        window = wait_until_shown();
        ASSERT_NE(window, 0u) << "the game window never appeared";
    }

    void TearDown() override {
        if (!x) return;
        kit_end();
        headless_enable();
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

    // Where the drawing area's top-left corner is on the screen.
    void window_origin(int *ox, int *oy) {
        Window child;
        XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, ox, oy, &child);
    }

    // Counts the pixels of the drawing area on the X server that differ from the
    // back buffer (colour only: the window has no alpha).
    int pixels_unlike_back_buffer() {
        XSync(x, False);
        XImage *image = XGetImage(x, window, 0, 0, 640, 480, AllPlanes, ZPixmap);
        if (!image) return -1;
        const uint32_t *back = headless_back_buffer();
        int differ = 0;
        for (int py = 0; py < 480; ++py)
            for (int px = 0; px < 640; ++px)
                if ((XGetPixel(image, px, py) & 0xFFFFFF) != (back[py * 640 + px] & 0xFFFFFF))
                    ++differ;
        XDestroyImage(image);
        return differ;
    }
};

// Starting SDL hands the input method an empty Compose table for the while; the
// player's own setting, or its absence, is what the game leaves behind.
TEST_F(RealWindow, StartingLeavesTheComposeSettingAsItWas) {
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

// A remembered scale too large for the display (here the config file asks for six
// times, 3840x2880) opens the largest window that fits, and that is remembered.
TEST_F(RealWindow, AScaleTooLargeForTheDisplayIsLoweredAndRemembered) {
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

TEST_F(RealWindow, ShowsTheBackBufferAndAnswersThePointer) {
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(x, window, &a));
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 480);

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

    // The pointer, moved through the X server: positions are relative to the
    // drawing area and not clamped to it.
    int ox = 0, oy = 0;
    window_origin(&ox, &oy);
    int screen_w = DisplayWidth(x, DefaultScreen(x));
    int screen_h = DisplayHeight(x, DefaultScreen(x));
    struct Place {
        int x, y;
    };
    const Place places[] = {{0, 0}, {123, 45}, {639, 479}, {-30, -20}, {700, 500}};
    for (const Place &p : places) {
        int sx = ox + p.x, sy = oy + p.y;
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
    XWarpPointer(x, None, window, 0, 0, 0, 0, 320, 240);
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

} // namespace
