// The kit behind platform.h: seven kinds of backend, each with one interface.
//
// Every entry point of platform.h lives in its kind's folder and hands its call
// to the chosen backend of that kind, once. The drawing into the back buffer, the
// picture table and the random generator are shared code the backends build on.
//
//   kind     folder    SDL backend (the game)    headless backend (platform/headless/)
//   life     life/     sdl_life.cpp              headless_life.cpp
//   video    video/    sdl_window.cpp            headless_video.cpp, and a null video
//                                                that draws nothing
//   audio    audio/    sdl_audio.cpp             headless_audio.cpp: no device, sounds
//                                                counted off in passes
//   input    input/    sdl_input.cpp             headless_input.cpp
//   clock    clock/    sdl_clock.cpp             headless_clock.cpp
//   boxes    boxes/    sdl_boxes.cpp             headless_boxes.cpp
//   files    files/    game_files.cpp: the same disk for both
//
// The game executable runs on the SDL set, which stands until another is
// installed: the headless library (platform/headless.h, linked by tests and tools,
// never by the game) installs its own set, and wraps it in the draw, sound and box
// log the tests read. While a replay records or plays back,
// replay/replay_backends.cpp wraps the installed set: it passes every answer the
// game could not have guessed (passes, keys, mouse, clock, random start, sound
// state, loads, boxes, the player's files) through the replay.
//
// Only platform/ includes this header. Backends are called on the main thread.
#pragma once

#include <cstdarg>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace kit {

// Start, passes and end: kit_init, process_messages, flip_screen, kit_end.
struct LifeBackend {
    virtual ~LifeBackend() = default;
    // kit_init, first: the instance lock and the system under the other backends.
    // -1 when another copy runs or there is no display; nothing is left held then.
    virtual int start() = 0;
    // kit_init, last, once every backend is open (the replay begins here).
    virtual void started() {}
    // kit_end, first, while every backend is still open (the replay ends here).
    virtual void ending() {}
    // kit_end, last, after the other backends closed: the system, then the lock.
    virtual void end() = 0;
    // process_messages, once the drawing is finished and the pass counted: 1 when the window has
    // been closed since the last call, 2 once the program is told to end from outside (a signal,
    // the session ending), else 0. May pause while another window has the focus.
    virtual int process_messages() = 0;
    // flip_screen, after the picture is presented and the pass counted.
    virtual void pass_ends() {}
    // The instance lock's file (instance_lock_path), and letting go of it.
    virtual std::string lock_path() = 0;
    virtual void release_lock() = 0;
};

// The window the back buffer is shown in, and the pictures' loaders.
struct VideoBackend {
    virtual ~VideoBackend() = default;
    // kit_init: the window (0) or -1; kit_end: the window and the font closed.
    virtual int open() = 0;
    virtual void close() = 0;
    virtual void set_title(const char *title) = 0;
    // flip_screen: the finished back buffer to the screen.
    virtual void present() = 0;
    // Whether pictures are decoded on the worker thread (picture_decode.cpp).
    virtual bool decodes_in_background() = 0;
    // load_image and load_tile_sheet; both backends load the same way (pictures.cpp).
    virtual ImageHandle load_image(const char *path);
    virtual int load_tile_sheet(const char *path, int pieces, int columns, int rows, int w, int h,
                                ImageHandle *handles);
    // The drawing operations (clear_screen, set_blend_mode, draw_image, draw_box,
    // draw_text), with the entry points' answers. The window and the headless back
    // buffer draw alike (back_buffer.cpp, pictures.cpp, text.cpp); the null video
    // draws nothing and answers the same.
    virtual int clear();
    virtual int set_blend(int mode, int opacity);
    virtual int draw_image(int x, int y, ImageHandle image, int transparent);
    virtual int draw_box(int x1, int y1, int x2, int y2, ColorValue colour, int fill);
    virtual int draw_text(int x, int y, const char *text, ColorValue colour);
    // draw_text_format: the text made from `format` and `args`, then drawn as
    // draw_text draws it. The null video makes no text it would not show.
    virtual int draw_formatted_text(int x, int y, ColorValue colour, const char *format,
                                    va_list args);
};

// Sounds and music, with the entry points' answers. Both backends read and check
// the files alike (audio/audio.h), so they give the same handles and refusals.
struct AudioBackend {
    virtual ~AudioBackend() = default;
    // kit_init (must not hold it up) and kit_end.
    virtual void open() = 0;
    virtual void close() = 0;
    virtual SoundHandle load_sound(const char *path, int voices) = 0;
    virtual int play_sound(SoundHandle sound) = 0;
    virtual int sound_playing(SoundHandle sound) = 0;
    virtual MusicHandle load_music(const char *path) = 0;
    virtual int play_music(MusicHandle music, int play_type) = 0;
    virtual int stop_music(MusicHandle music) = 0;
    // flip_screen, once the picture is presented.
    virtual void pass_ends() {}
};

// Keys, mouse and gamepad, as the game reads them.
struct InputBackend {
    virtual ~InputBackend() = default;
    // The 256-byte snapshot by DirectInput scan code (get_all_key_states).
    virtual void key_states(uint8_t keys[256]) = 0;
    // is_key_down, scan_code already in 0..255.
    virtual int key_down(int scan_code) = 0;
    virtual void mouse_position(int &x, int &y) = 0;
    virtual int mouse_buttons() = 0;
    virtual void show_cursor(bool visible) = 0;
    // kit_end, before the video closes.
    virtual void close() {}
};

// The millisecond clock, the pace of the passes and the random numbers.
struct ClockBackend {
    virtual ~ClockBackend() = default;
    // kit_init: seeds the random generator and starts the pace.
    virtual void start() = 0;
    virtual uint32_t now_ms() = 0;
    // get_random: uniform over 0..n, 0 for n <= 0 (by default from the one
    // generator, clock/random.cpp).
    virtual int random(int n);
    // flip_screen, last: holds the loop to 60 passes per second (or counts the pass).
    virtual void pass_ends() = 0;
};

// Message boxes, once the kit has logged them (show_message_box), and choice boxes
// (show_choice_box), whose arguments the entry point has checked.
struct BoxBackend {
    virtual ~BoxBackend() = default;
    virtual void show(const char *text, const char *caption, int icon) = 0;
    // The index of the choice taken (the entry point brings it into range).
    virtual int choose(const char *text, const char *caption, const char *const *choices, int count,
                       int default_choice) = 0;
};

// The save file and the stage files (open_game_file, write_game_file); the game
// path is checked by the entry point.
struct FileBackend {
    virtual ~FileBackend() = default;
    virtual FILE *open(const char *game_path, const char *mode) = 0;
    virtual bool write(const char *game_path, const void *data, size_t size) = 0;
    // game_file_exists: whether the game path names anything.
    virtual bool exists(const char *game_path) = 0;
    // keep_game_file_copy, for a file it cannot read: the file itself renamed to
    // the copy's name, so that the fresh one written next is not the only copy.
    virtual bool move_aside(const char *game_path, const char *copy_path) = 0;
};

struct Backends {
    bool headless = false; // the set replays note down as the driver
    LifeBackend *life = nullptr;
    VideoBackend *video = nullptr;
    AudioBackend *audio = nullptr;
    InputBackend *input = nullptr;
    ClockBackend *clock = nullptr;
    BoxBackend *boxes = nullptr;
    FileBackend *files = nullptr;
};

// A video or audio standing around another, passing every call on unchanged: the
// log, the recorder and the player start from these and override only the calls
// they write down or answer themselves.
struct VideoWrapper : VideoBackend {
    VideoBackend *inner = nullptr;
    int open() override { return inner->open(); }
    void close() override { inner->close(); }
    void set_title(const char *title) override { inner->set_title(title); }
    void present() override { inner->present(); }
    bool decodes_in_background() override { return inner->decodes_in_background(); }
    ImageHandle load_image(const char *path) override { return inner->load_image(path); }
    int load_tile_sheet(const char *path, int pieces, int columns, int rows, int w, int h,
                        ImageHandle *handles) override {
        return inner->load_tile_sheet(path, pieces, columns, rows, w, h, handles);
    }
    int clear() override { return inner->clear(); }
    int set_blend(int mode, int opacity) override { return inner->set_blend(mode, opacity); }
    int draw_image(int x, int y, ImageHandle image, int transparent) override {
        return inner->draw_image(x, y, image, transparent);
    }
    int draw_box(int x1, int y1, int x2, int y2, ColorValue colour, int fill) override {
        return inner->draw_box(x1, y1, x2, y2, colour, fill);
    }
    int draw_text(int x, int y, const char *text, ColorValue colour) override {
        return inner->draw_text(x, y, text, colour);
    }
    int draw_formatted_text(int x, int y, ColorValue colour, const char *format,
                            va_list args) override {
        return inner->draw_formatted_text(x, y, colour, format, args);
    }
};

struct AudioWrapper : AudioBackend {
    AudioBackend *inner = nullptr;
    void open() override { inner->open(); }
    void close() override { inner->close(); }
    SoundHandle load_sound(const char *path, int voices) override {
        return inner->load_sound(path, voices);
    }
    int play_sound(SoundHandle sound) override { return inner->play_sound(sound); }
    int sound_playing(SoundHandle sound) override { return inner->sound_playing(sound); }
    MusicHandle load_music(const char *path) override { return inner->load_music(path); }
    int play_music(MusicHandle music, int play_type) override {
        return inner->play_music(music, play_type);
    }
    int stop_music(MusicHandle music) override { return inner->stop_music(music); }
    void pass_ends() override { inner->pass_ends(); }
};

// A set standing around another: given the inner set, the one the game calls.
using BackendWrapper = Backends (*)(const Backends &inner);

// The set every entry point asks: read in place, since every call of the game
// passes through here (backends.cpp chooses it).
extern Backends chosen_backends;
inline const Backends &backends() {
    return chosen_backends;
}
// Installs the set the kit runs on (the SDL set until then) and the wrapper that
// stands outside the replay (nullptr: none), then chooses again.
void install_backends(const Backends &set, BackendWrapper outermost);
// The SDL set, the game's.
Backends sdl_backends();
// Chooses the set again: the installed one, wrapped by the replay while one
// records or plays back (or an input override is set), and by the outermost
// wrapper. Called by install_backends, the replay's start and stop, and kit_init.
void choose_backends();

// Each SDL backend, defined in its kind's folder.
LifeBackend &sdl_life();
VideoBackend &sdl_video();
AudioBackend &sdl_audio();
InputBackend &sdl_input();
ClockBackend &sdl_clock();
BoxBackend &sdl_boxes();
FileBackend &disk_files();

// The replay's wrapping of a set (replay/replay_backends.cpp).
Backends replay_around(const Backends &inner);
// Whether the replay wants to stand between the game and the backends.
bool replay_wraps();

} // namespace kit
