// The headless driver's log of what the game drew, played and asked: a set of
// backends wrapped around the driver's own (and around the replay's, when one
// runs), which writes each call down and passes it on unchanged. Draws are logged
// only while drawing is not skipped: then the video is not wrapped at all.
#include <string>

#include "platform/audio/audio.h"
#include "platform/headless/driver.h"
#include "platform/life/life.h"
#include "platform/video/video.h"

namespace kit {

namespace {

// The files the sounds and musics came from, by handle, as the loads answered.
struct Names {
    std::string sounds[max_sounds];
    std::string musics[max_music];
};
Names names;

LogEntry drawing_entry(LogKind kind, int x, int y) {
    LogEntry e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.blend_mode = blend.mode;
    e.blend_opacity = blend.opacity;
    return e;
}

struct LoggedVideo : VideoWrapper {
    int set_blend(int mode, int opacity) override {
        int answer = inner->set_blend(mode, opacity);
        log_entry(drawing_entry(LogKind::blend, 0, 0));
        return answer;
    }
    int draw_image(int x, int y, ImageHandle image, int transparent) override {
        int answer = inner->draw_image(x, y, image, transparent);
        if (answer != 0) return answer; // an unknown picture is not logged
        LogEntry e = drawing_entry(LogKind::image, x, y);
        e.handle = image;
        e.transparent = transparent;
        int w = 0, h = 0;
        if (const std::string *path = image_file(image, w, h)) e.text = *path;
        e.x2 = x + w;
        e.y2 = y + h;
        log_entry(std::move(e));
        return answer;
    }
    int draw_box(int x1, int y1, int x2, int y2, ColorValue colour, int fill) override {
        LogEntry e = drawing_entry(LogKind::box, x1, y1);
        e.x2 = x2;
        e.y2 = y2;
        e.transparent = fill;
        e.colour = colour;
        log_entry(std::move(e));
        return inner->draw_box(x1, y1, x2, y2, colour, fill);
    }
    int draw_text(int x, int y, const char *text, ColorValue colour) override {
        if (text) {
            LogEntry e = drawing_entry(LogKind::text, x, y);
            e.colour = colour;
            e.text = text;
            log_entry(std::move(e));
        }
        return inner->draw_text(x, y, text, colour);
    }
    // Made here, so that the text is logged as drawn.
    int draw_formatted_text(int x, int y, ColorValue colour, const char *format,
                            va_list args) override {
        return VideoBackend::draw_formatted_text(x, y, colour, format, args);
    }
};

void log_sound(LogKind kind, int handle, const std::string &path) {
    LogEntry e;
    e.kind = kind;
    e.handle = handle;
    e.text = path;
    log_entry(std::move(e));
}

struct LoggedAudio : AudioWrapper {
    SoundHandle load_sound(const char *path, int voices) override {
        SoundHandle sound = inner->load_sound(path, voices);
        if (sound >= 0 && sound < max_sounds) names.sounds[sound] = path;
        return sound;
    }
    int play_sound(SoundHandle sound) override {
        int answer = inner->play_sound(sound);
        if (answer == 0) log_sound(LogKind::sound, sound, names.sounds[sound]);
        return answer;
    }
    MusicHandle load_music(const char *path) override {
        MusicHandle music = inner->load_music(path);
        if (music >= 0 && music < max_music) names.musics[music] = path;
        return music;
    }
    int play_music(MusicHandle music, int play_type) override {
        int answer = inner->play_music(music, play_type);
        if (answer == 0) log_sound(LogKind::music_play, music, names.musics[music]);
        return answer;
    }
    int stop_music(MusicHandle music) override {
        int answer = inner->stop_music(music);
        if (answer == 0) log_sound(LogKind::music_stop, music, names.musics[music]);
        return answer;
    }
};

struct LoggedBoxes : BoxBackend {
    BoxBackend *inner = nullptr;
    void show(const char *text, const char *caption, int icon) override {
        LogEntry e;
        e.kind = LogKind::message_box;
        e.text = std::string(caption) + "\n" + text;
        e.icon = icon;
        log_entry(std::move(e));
        inner->show(text, caption, icon);
    }
    // Logged as show_choice_box answers it: an answer out of range is the default.
    int choose(const char *text, const char *caption, const char *const *choices, int count,
               int default_choice) override {
        int answer = inner->choose(text, caption, choices, count, default_choice);
        LogEntry e;
        e.kind = LogKind::choice_box;
        e.text = std::string(caption) + "\n" + text;
        e.handle = answer >= 0 && answer < count ? answer : default_choice;
        e.x = default_choice;
        for (int i = 0; i < count; ++i)
            e.choices.push_back(choices[i] ? choices[i] : "");
        log_entry(std::move(e));
        return answer;
    }
};

LoggedVideo video;
LoggedAudio audio;
LoggedBoxes boxes;

} // namespace

Backends log_around(const Backends &inner) {
    Backends logged = inner;
    if (!driver.skip_drawing) {
        video.inner = inner.video;
        logged.video = &video;
    }
    audio.inner = inner.audio;
    logged.audio = &audio;
    boxes.inner = inner.boxes;
    logged.boxes = &boxes;
    return logged;
}

void reset_log_names() {
    names = Names{};
}

void log_entry(LogEntry entry) {
    entry.pass = current_pass();
    if (driver.log.size() >= driver.log_limit)
        driver.log.erase(driver.log.begin(),
                         driver.log.begin() + long(driver.log.size() - driver.log_limit / 2));
    driver.log.push_back(std::move(entry));
}

} // namespace kit
