// The replay's wrapping of the chosen backends: every answer the game could not
// have guessed goes through the session's hooks (replay_hooks.h) here, in one
// place; everything else goes straight to the wrapped backend.
#include <cstring>

#include "platform/backends.h"
#include "platform/replay.h"
#include "platform/replay/replay_hooks.h"

namespace kit {

namespace {

// Puts each backend behind a wrapper that gives the replay hooks a say in what the game is told.
// In most wrappers the real backend answers first, its result goes through a hook, and the game
// gets what the hook returns; boxes and files ask the hook first, since a real box or file
// operation may have to be left out. Calls without a hook are forwarded untouched. The wrappers
// hold only pointers set by replay_around, which must run before any of them is used.
struct ReplayLife : LifeBackend {
    LifeBackend *inner = nullptr;
    bool headless = false;
    int start() override { return inner->start(); }
    void started() override {
        inner->started();
        replay_kit_started(headless);
    }
    void ending() override {
        replay_kit_ending();
        inner->ending();
    }
    void end() override { inner->end(); }
    // The wrapped call is evaluated before the hook is entered, so the platform's messages are
    // handled whatever value the hook returns.
    int process_messages() override { return replay_process_messages(inner->process_messages()); }
    void pass_ends() override { inner->pass_ends(); }
    std::string lock_path() override { return inner->lock_path(); }
    void release_lock() override { inner->release_lock(); }
};

struct ReplayVideo : VideoBackend {
    VideoBackend *inner = nullptr;
    int open() override { return inner->open(); }
    void close() override { inner->close(); }
    void set_title(const char *title) override { inner->set_title(title); }
    void present() override { inner->present(); }
    bool decodes_in_background() override { return inner->decodes_in_background(); }
    ImageHandle load_image(const char *path) override {
        // Images, sheets, sounds and music share this one hook, which is not told the kind. A
        // single handle is the answer itself, hence no array and a count of 0.
        return replay_load(inner->load_image(path), nullptr, 0);
    }
    int load_tile_sheet(const char *path, int pieces, int columns, int rows, int w, int h,
                        ImageHandle *handles) override {
        int answer = inner->load_tile_sheet(path, pieces, columns, rows, w, h, handles);
        // The hook gets the array only after the wrapped backend has had it. With no array, or a
        // count of 0 or less, it gets null but still the original count: null handles and 4 pieces
        // arrive as null and 4.
        return replay_load(answer, handles && pieces > 0 ? handles : nullptr, pieces);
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
};

struct ReplayAudio : AudioBackend {
    AudioBackend *inner = nullptr;
    void open() override { inner->open(); }
    void close() override { inner->close(); }
    SoundHandle load_sound(const char *path, int voices) override {
        return replay_load(inner->load_sound(path, voices), nullptr, 0);
    }
    int play_sound(SoundHandle sound) override { return inner->play_sound(sound); }
    int sound_playing(SoundHandle sound) override {
        return replay_sound_playing(sound, inner->sound_playing(sound));
    }
    MusicHandle load_music(const char *path) override {
        return replay_load(inner->load_music(path), nullptr, 0);
    }
    int play_music(MusicHandle music, int play_type) override {
        return inner->play_music(music, play_type);
    }
    int stop_music(MusicHandle music) override { return inner->stop_music(music); }
    void pass_ends() override { inner->pass_ends(); }
};

struct ReplayInput : InputBackend {
    InputBackend *inner = nullptr;
    void key_states(uint8_t keys[256]) override {
        inner->key_states(keys);
        // Must follow the wrapped call: both use the same array, and the other order would let the
        // real keys overwrite what the hook leaves there.
        replay_key_states(keys);
    }
    int key_down(int scan_code) override {
        return replay_key_down(scan_code, inner->key_down(scan_code));
    }
    void mouse_position(int &x, int &y) override {
        inner->mouse_position(x, y);
        replay_mouse_position(x, y);
    }
    int mouse_buttons() override { return replay_mouse_buttons(inner->mouse_buttons()); }
    void show_cursor(bool visible) override { inner->show_cursor(visible); }
    void close() override { inner->close(); }
};

struct ReplayClock : ClockBackend {
    ClockBackend *inner = nullptr;
    void start() override { inner->start(); } // the random start: ReplayLife::started
    uint32_t now_ms() override { return replay_time(inner->now_ms()); }
    // get_random: the generator alone, whose start the replay holds (never values a
    // test queued in the wrapped clock).
    void pass_ends() override { inner->pass_ends(); }
};

struct ReplayBoxes : BoxBackend {
    BoxBackend *inner = nullptr;
    bool headless = false;
    void show(const char *text, const char *caption, int icon) override {
        // The hooks take caption before text, the backend text before caption. Both are plain
        // strings, so a swap would compile unnoticed.
        if (replay_message_box(caption, text, headless)) inner->show(text, caption, icon);
    }
    int choose(const char *text, const char *caption, const char *const *choices, int count,
               int default_choice) override {
        // Starting from the default keeps the returned value defined even if the hook claims the
        // question without setting an answer.
        int answer = default_choice;
        if (replay_choice_answer(caption, text, answer, headless)) return answer;
        answer = inner->choose(text, caption, choices, count, default_choice);
        // Reached only when the wrapped backend was really asked, so a choice supplied by the hook
        // is not reported back to it.
        replay_choice_taken(caption, text, answer);
        return answer;
    }
};

bool writing_mode(const char *mode) {
    // A plus anywhere counts as writing: "rb" gives false, "rb+" and "wb" give true.
    return mode[0] == 'w' || mode[0] == 'a' || std::strchr(mode, '+') != nullptr;
}

struct ReplayFiles : FileBackend {
    FileBackend *inner = nullptr;
    FILE *open(const char *game_path, const char *mode) override {
        FILE *served = nullptr;
        // When the hook takes the call, its result is final even if null, and the wrapped backend
        // opens nothing.
        if (replay_open_file(game_path, mode, served)) return served;
        FILE *file = inner->open(game_path, mode);
        // A file opened for reading passes through the hook even when the open failed and the
        // pointer is null; one opened for writing is returned as it is.
        return writing_mode(mode) ? file : replay_opened_file(game_path, file);
    }
    bool write(const char *game_path, const void *data, size_t size) override {
        bool ok = false;
        if (replay_write_file(game_path, data, size, ok)) return ok;
        ok = inner->write(game_path, data, size);
        // Told of failed writes too, through ok.
        replay_wrote_file(game_path, data, size, ok);
        return ok;
    }
    bool exists(const char *game_path) override {
        bool present = false;
        if (replay_file_present(game_path, present)) return present;
        return inner->exists(game_path);
    }
    // A playback never touches the player's files.
    bool move_aside(const char *game_path, const char *copy_path) override {
        // During playback the && stops before the wrapped call and the game gets false.
        return !replay_playing() && inner->move_aside(game_path, copy_path);
    }
};

// One set of wrappers for the whole program, local to this namespace block, so the pointers handed
// out by replay_around stay valid and a later call rewires the same objects.
ReplayLife life;
ReplayVideo video;
ReplayAudio audio;
ReplayInput input;
ReplayClock clock_backend;
ReplayBoxes boxes;
ReplayFiles files;

} // namespace

// Copies the pointers out of base, so the backends behind them must outlive the wrapping. Base
// must not be an earlier result of this function: life.inner would then point at life itself and
// every forwarded call would recurse without end.
Backends replay_around(const Backends &base) {
    life.inner = base.life;
    life.headless = base.headless;
    video.inner = base.video;
    audio.inner = base.audio;
    input.inner = base.input;
    clock_backend.inner = base.clock;
    boxes.inner = base.boxes;
    boxes.headless = base.headless;
    files.inner = base.files;
    return Backends{base.headless, &life, &video, &audio, &input, &clock_backend, &boxes, &files};
}

} // namespace kit
