// The SDL video backend: the game window, opening it, presenting the back buffer
// into it, its size (a scale, or the whole display), and where the pointer is in
// the picture. The event loop (sdl_life.cpp) hands it the window's events.
//
// The back buffer is copied into the window's own surface (no GL): it is quicker
// per frame and the window appears sooner. Only the tiles drawn since the last
// present are copied and handed to the X server, unless the surface is new or was
// spoiled (a resize, an expose, the switch to the whole display). Main thread only.
#include "platform/video/sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <SDL_ttf.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "platform/backends.h"
#include "platform/display.h"
#include "platform/input/alt_enter.h"
#include "platform/life/life.h"
#include "platform/life/session_bus.h"
#include "platform/video/draw_list.h"
#include "platform/video/picture_decode.h"
#include "platform/video/video.h"

namespace kit {

SDL_Surface *make_window_icon();

namespace {

// XQueryPointer, taken from the X library SDL has already loaded: it answers the
// pointer relative to our window wherever it is on the screen, which SDL's own
// global mouse state does not keep up to date on every X server.
using QueryPointer = int (*)(Display *, ::Window, ::Window *, ::Window *, int *, int *, int *,
                             int *, unsigned int *);

struct WindowState {
    SDL_Window *window = nullptr;
    Display *x_display = nullptr;
    ::Window x_window = 0;
    QueryPointer query_pointer = nullptr;
    bool exposed = false;
    int frames_shown = 0;

    // Scaled presenting: where the picture lands in the window's surface.
    bool fullscreen = false;
    int surface_w = 0, surface_h = 0; // the surface the fit below was made for
    PictureFit fit;
    SDL_Surface *picture = nullptr; // the back buffer seen as a surface, for smooth scaling
    // A window surface of another pixel layout (a 16-bit display, say): the picture
    // is scaled into this surface of the back buffer's own layout first, and SDL
    // converts it into the window's.
    SDL_Surface *staging = nullptr;

    // The next present shows the whole picture; the surface it went into last.
    bool present_whole = true;
    SDL_Surface *presented_to = nullptr;
};

constexpr int max_present_rects = 64;

WindowState ws;

const char *title_or_default() {
    return window_title.empty() ? "ゾルテカ" : window_title.c_str();
}

// The back buffer into a surface of the same 32-bit layout, row by row.
void copy_unscaled(SDL_Surface *surface) {
    int w = surface->w < screen_w ? surface->w : screen_w;
    int h = surface->h < screen_h ? surface->h : screen_h;
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t *>(surface->pixels) + size_t(y) * surface->pitch,
                    back_buffer + size_t(y) * screen_w, size_t(w) * 4);
}

// A new surface size: fit the picture again, black borders, fresh lookup tables.
// `target` is what the picture is scaled into: the window's surface itself, or the
// staging surface when the window's layout is not the back buffer's.
SDL_Surface *refit(SDL_Surface *surface, bool same_layout) {
    ws.surface_w = surface->w;
    ws.surface_h = surface->h;
    ws.fit = fit_picture(surface->w, surface->h);
    if (ws.staging) SDL_FreeSurface(ws.staging);
    ws.staging = same_layout ? nullptr
                             : SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                              SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface *target = same_layout ? surface : ws.staging;
    if (ws.picture) SDL_FreeSurface(ws.picture);
    ws.picture = nullptr;
    if (!target) return nullptr;
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    ws.picture = SDL_CreateRGBSurfaceWithFormatFrom(back_buffer, screen_w, screen_h, 32,
                                                    screen_w * 4, target->format->format);
    return target;
}

// The surface the scaled picture goes into, fitted to the window's surface.
SDL_Surface *scaling_target(SDL_Surface *surface, bool same_layout) {
    bool fitted = surface->w == ws.surface_w && surface->h == ws.surface_h && ws.picture &&
                  (same_layout ? !ws.staging : ws.staging != nullptr);
    if (!fitted) return refit(surface, same_layout);
    return same_layout ? surface : ws.staging;
}

// The rectangles of the back buffer drawn since the last present, as rectangles of
// the window's surface; false when the whole picture has to go.
bool changed_rects(SDL_Surface *surface, bool same_layout, SDL_Rect *out, int *count) {
    ClipRect rects[max_present_rects];
    int n = take_changed_rects(rects, max_present_rects);
    bool whole = ws.present_whole || surface != ws.presented_to || n < 0 || !same_layout;
    bool one_to_one = surface->w == screen_w && surface->h == screen_h;
    if (!one_to_one) {
        if (surface->w != ws.surface_w || surface->h != ws.surface_h || !ws.picture) whole = true;
        if (display_choice().smooth) whole = true; // filtering reaches across the edges
    }
    ws.present_whole = false;
    ws.presented_to = surface;
    if (whole) return false;
    uint32_t *pixels = static_cast<uint32_t *>(surface->pixels);
    int pitch = surface->pitch / 4;
    int shown = 0;
    for (int i = 0; i < n; ++i) {
        const ClipRect &r = rects[i];
        if (one_to_one) {
            for (int y = r.y0; y < r.y1; ++y)
                std::memcpy(pixels + size_t(y) * pitch + r.x0,
                            back_buffer + size_t(y) * screen_w + r.x0, size_t(r.x1 - r.x0) * 4);
            out[shown++] = SDL_Rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
        } else {
            PictureRect p{r.x0, r.y0, r.x1, r.y1};
            PictureRect o = scale_picture_sharp_part(back_buffer, pixels, pitch, ws.fit, p);
            // A picture shrunk below 640 by 480 may show a thin part in no pixel at all.
            if (o.x1 > o.x0 && o.y1 > o.y0)
                out[shown++] = SDL_Rect{o.x0, o.y0, o.x1 - o.x0, o.y1 - o.y0};
        }
    }
    *count = shown;
    return true;
}

void present_picture() {
    if (!ws.window) return;
    SDL_Surface *surface = SDL_GetWindowSurface(ws.window);
    if (!surface) return;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    bool same_layout = surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                       surface->format->format == SDL_PIXELFORMAT_RGB888;
    SDL_Rect parts[max_present_rects];
    int part_count = 0;
    if (changed_rects(surface, same_layout, parts, &part_count)) {
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        // Nothing changed: the window already shows this very picture.
        if (part_count > 0) SDL_UpdateWindowSurfaceRects(ws.window, parts, part_count);
        return;
    }
    if (surface->w == screen_w && surface->h == screen_h) {
        ws.fit = PictureFit{};
        ws.surface_w = screen_w;
        ws.surface_h = screen_h;
        if (same_layout)
            copy_unscaled(surface);
        else
            SDL_ConvertPixels(screen_w, screen_h, SDL_PIXELFORMAT_ARGB8888, back_buffer,
                              screen_w * 4, surface->format->format, surface->pixels,
                              surface->pitch);
    } else if (SDL_Surface *target = scaling_target(surface, same_layout)) {
        if (display_choice().smooth && ws.picture) {
            SDL_Rect to{ws.fit.x, ws.fit.y, ws.fit.w, ws.fit.h};
            if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
            SDL_SoftStretchLinear(ws.picture, nullptr, target, &to);
            if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        } else {
            scale_picture_sharp(back_buffer, static_cast<uint32_t *>(target->pixels),
                                target->pitch / 4, ws.fit);
        }
        if (target != surface)
            SDL_ConvertPixels(target->w, target->h, target->format->format, target->pixels,
                              target->pitch, surface->format->format, surface->pixels,
                              surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(ws.window);
}

// Shows the whole picture at the next present.
void spoil_window() {
    ws.present_whole = true;
}

// The window's whole picture again, now: while a box is open the loop stands
// still and nobody answers the window's expose events, so a box closed just
// before another opens would otherwise stay printed on the game under the next.
void repaint_window() {
    spoil_window();
    present_picture();
}

// The window at its chosen scale, or the whole display.
void apply_window_size() {
    DisplayChoice choice = display_choice();
    if (ws.fullscreen) {
        SDL_SetWindowFullscreen(ws.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(ws.window, 0);
        SDL_SetWindowSize(ws.window, screen_w * choice.scale, screen_h * choice.scale);
        SDL_SetWindowPosition(ws.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    ws.surface_w = ws.surface_h = 0; // fit again at the next present
    spoil_window();
}

// F11 and Alt+Enter: between the window and the whole display; remembered.
void toggle_fullscreen() {
    ws.fullscreen = !ws.fullscreen;
    apply_window_size();
    DisplayChoice choice = display_choice();
    choice.fullscreen = ws.fullscreen;
    set_display_choice(choice);
    write_display_config(display_config_path(), choice);
}

} // namespace

void sdl_apply_display_choice() {
    if (!ws.window) return;
    ws.fullscreen = display_choice().fullscreen;
    apply_window_size();
}

namespace {

void find_x_pointer_query() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(ws.window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void *lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return;
    ws.query_pointer = reinterpret_cast<QueryPointer>(dlsym(lib, "XQueryPointer"));
    ws.x_display = info.info.x11.display;
    ws.x_window = info.info.x11.window;
}

// Opening the X display makes SDL open an input method, and Xlib's own reads the
// locale's whole Compose table then (thousands of lines: a good part of the time
// before the first picture). Compose sequences only make typed text, and the game
// reads keys, never typed text; so unless the player named a table of their own,
// the input method gets an empty one. Only for SDL_Init: the environment is as it
// was afterwards.
int init_sdl_without_compose_table() {
    const bool chosen = SDL_getenv("XCOMPOSEFILE") != nullptr;
    if (!chosen) setenv("XCOMPOSEFILE", "/dev/null", 1);
    int result = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    if (!chosen) unsetenv("XCOMPOSEFILE");
    return result;
}

// A remembered or asked-for scale too large for this display is lowered, and the
// lowered one is remembered in its place.
void fit_window_to_display() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    DisplayChoice choice = display_choice();
    if (!fit_choice_to_display(choice, usable.w, usable.h, stderr)) return;
    set_display_choice(choice);
    write_display_config(display_config_path(), choice);
}

} // namespace

// F11 and Alt+Enter switch between the window and the whole display, and are no
// taps; a new size or an uncovered window shows the whole picture again.
bool sdl_window_event(const SDL_Event &e) {
    if (e.type == SDL_KEYDOWN && !e.key.repeat &&
        (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
         (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
        if (e.key.keysym.scancode == SDL_SCANCODE_RETURN) alt_enter_went_down();
        toggle_fullscreen();
        return true; // nor is it a tap: the key snapshots hide this Enter until it comes up
    }
    if (e.type == SDL_KEYUP && e.key.keysym.scancode == SDL_SCANCODE_RETURN) enter_came_up();
    if (e.type != SDL_WINDOWEVENT) return false;
    switch (e.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        ws.surface_w = ws.surface_h = 0;
        spoil_window();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // Without a window manager nobody hands the new window the focus: take it.
        if (!ws.exposed) {
            ws.exposed = true;
            SDL_RaiseWindow(ws.window);
            SDL_SetWindowInputFocus(ws.window);
        }
        spoil_window();
        present_picture();
        break;
    default:
        break;
    }
    return false;
}

int sdl_init_video() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    go_without_a_bus_where_there_is_none();
    if (init_sdl_without_compose_table() != 0) return -1;
    // With no display SDL falls back to drawing off screen: a game nobody can see
    // should not start unless that was asked for by name.
    const char *driver = SDL_GetCurrentVideoDriver();
    const char *asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!SDL_strcmp(driver, "offscreen") || !SDL_strcmp(driver, "dummy")) &&
        !(asked && !SDL_strcmp(asked, driver))) {
        SDL_Quit();
        return -1;
    }
    return 0;
}

int sdl_passes_shown() {
    return ws.frames_shown;
}

namespace {

struct SdlVideo : VideoBackend {
    int open() override {
        ws = WindowState{};
        fit_window_to_display();
        DisplayChoice choice = display_choice();
        ws.fullscreen = choice.fullscreen;
        ws.window = SDL_CreateWindow(
            title_or_default(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
            screen_w * choice.scale, screen_h * choice.scale,
            SDL_WINDOW_SHOWN | (ws.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
        if (!ws.window || !SDL_GetWindowSurface(ws.window)) {
            if (ws.window) SDL_DestroyWindow(ws.window);
            ws.window = nullptr;
            return -1;
        }
        if (SDL_Surface *icon = make_window_icon()) {
            SDL_SetWindowIcon(ws.window, icon);
            SDL_FreeSurface(icon);
        }
        find_x_pointer_query();
        hold_picture_worker();
        return 0;
    }

    void close() override {
        release_picture_worker();
        close_font();
        if (TTF_WasInit()) TTF_Quit();
        if (ws.picture) SDL_FreeSurface(ws.picture);
        ws.picture = nullptr;
        if (ws.staging) SDL_FreeSurface(ws.staging);
        ws.staging = nullptr;
        if (ws.window) SDL_DestroyWindow(ws.window);
        ws.window = nullptr;
    }

    void set_title(const char *title) override {
        if (ws.window) SDL_SetWindowTitle(ws.window, title);
    }

    void present() override {
        ++ws.frames_shown;
        present_picture();
        // Only now, with the first picture on the screen, may slower preparations begin.
        if (ws.frames_shown == 1) {
            release_picture_worker();
            start_font_lookup();
        }
    }

    bool decodes_in_background() override { return true; }
};

SdlVideo video;

} // namespace

VideoBackend &sdl_video() {
    return video;
}

void sdl_mouse(int *x, int *y, int *buttons) {
    int mx = 0, my = 0, b = 0;
    ::Window root, child;
    int root_x, root_y;
    unsigned int mask = 0;
    if (ws.query_pointer && ws.query_pointer(ws.x_display, ws.x_window, &root, &child, &root_x,
                                             &root_y, &mx, &my, &mask)) {
        b = (mask & Button1Mask ? 1 : 0) | (mask & Button3Mask ? 2 : 0) |
            (mask & Button2Mask ? 4 : 0);
    } else {
        Uint32 state;
        if (!ws.window || SDL_GetMouseFocus() == ws.window) {
            state = SDL_GetMouseState(&mx, &my);
        } else {
            int wx = 0, wy = 0;
            state = SDL_GetGlobalMouseState(&mx, &my);
            SDL_GetWindowPosition(ws.window, &wx, &wy);
            mx -= wx;
            my -= wy;
        }
        b = (state & SDL_BUTTON_LMASK ? 1 : 0) | (state & SDL_BUTTON_RMASK ? 2 : 0) |
            (state & SDL_BUTTON_MMASK ? 4 : 0);
    }
    // In a scaled window or on the whole display the pointer is answered in the
    // picture's own pixels, as in a 1x window.
    if (ws.surface_w != 0 && (ws.surface_w != screen_w || ws.surface_h != screen_h))
        window_to_picture(ws.fit, mx, my, &mx, &my);
    if (x) *x = mx;
    if (y) *y = my;
    if (buttons) *buttons = b;
}

// A box over the whole display could hide behind the game: the window steps back
// while it is open.
void sdl_message_box_opens() {
    if (ws.window && ws.fullscreen) SDL_SetWindowFullscreen(ws.window, 0);
    repaint_window();
}

void sdl_message_box_closed() {
    if (ws.window && ws.fullscreen) apply_window_size();
    repaint_window();
}

} // namespace kit
