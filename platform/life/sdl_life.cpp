// The SDL life cycle: the instance lock and SDL itself at kit_init and kit_end,
// and the event loop of process_messages, which hands each event to the window
// (video/sdl_window.cpp) and the input (input/sdl_input.cpp) and pauses the game
// while another window has the focus.
#include <SDL.h>

#include "platform/backends.h"
#include "platform/clock/sdl_clock.h"
#include "platform/input/sdl_input.h"
#include "platform/life/life.h"
#include "platform/life/sdl_subsystems.h"
#include "platform/video/sdl_window.h"

namespace kit {

namespace {

struct Events {
    bool closed = false;      // the player closed the window: reported once
    bool told_to_end = false; // SDL_QUIT on its own: a signal, the session ending
    bool focused = false;
    bool ever_focused = false;
};
Events events;

void handle_event(const SDL_Event &e) {
    // Closing the last window also sends SDL_QUIT, right after the close itself.
    if (e.type == SDL_QUIT && !events.closed) events.told_to_end = true;
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            events.closed = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            events.focused = events.ever_focused = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            events.focused = false;
            break;
        default:
            break;
        }
    }
    bool taken = sdl_window_event(e);
    sdl_input_event(e, taken);
}

struct SdlLife : LifeBackend {
    int start() override {
        if (!take_lock_file(lock_path())) return -1;
        if (sdl_init_video() != 0) {
            release_lock();
            return -1;
        }
        events = Events{};
        return 0;
    }

    void end() override {
        // A sound worker still hanging in SDL (the game went on without it) is not
        // pulled out from under: SDL then ends with the process.
        std::unique_lock<std::mutex> subsystems(sdl_subsystem_lock(), std::try_to_lock);
        if (subsystems.owns_lock()) SDL_Quit();
        release_lock();
    }

    int process_messages() override {
        sdl_input_pass_begins();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            handle_event(e);
        // Another window has the focus: the game stands still until it comes back.
        // A window that never had the focus yet counts as the active one.
        if (events.ever_focused && !events.focused && !events.closed && !events.told_to_end) {
            while (!events.closed && !events.told_to_end && !events.focused &&
                   !end_signal_arrived())
                if (SDL_WaitEventTimeout(&e, 250)) handle_event(e);
            sdl_clock_restart_pace();
        }
        if (events.told_to_end || end_signal_arrived()) return 2;
        // The game may ask the player and go on: a later close is a new one.
        bool closed = events.closed;
        events.closed = false;
        return closed ? 1 : 0;
    }

    std::string lock_path() override { return lock_file_path(""); }
    // The game's own lock file stays: removing it could let two copies lock two files.
    void release_lock() override { release_lock_file(lock_path(), false); }
};

SdlLife life;

} // namespace

LifeBackend &sdl_life() {
    return life;
}

} // namespace kit
