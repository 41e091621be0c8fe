// The player's settings file: "key value" lines under a first line that names it.
#include "shell/player_settings.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/display.h"
#include "platform/platform.h"
#include "platform/replay.h"
#include "platform/safe_write.h"
#include "state/loop_state.h"

// Keeps one set of choices in memory and carries it between a text file, the platform's volumes
// and key bindings, and the display choice. Loading starts from the display configuration, lays
// the file's lines over it, then stores and applies the result and marks the file as in use. Until
// that mark is set, remember_player_settings writes nothing. From then on the per-pass function
// picks up mute presses and window changes and writes them back. Reader and writer share one
// table, so names and ranges are stated once.
PlayerSettings player_settings;

namespace {

// The leading # makes the reader skip this line like any other comment; its wording is not
// checked.
constexpr const char *first_line = "# ゾルテカ settings";

// Set by load_player_settings: tests and tools that never load the file never
// write it either.
bool file_in_use = false;

// The member pointer lets one loop read and write every row, which is why on/off choices are ints
// too. Both bounds are inclusive.
struct Setting {
    const char *name;
    int PlayerSettings::*field;
    int lowest, highest;
    bool is_key;
};

// A choice without a row here is neither read nor written. Row order is the order of lines in the
// file.
const Setting settings_table[] = {
    {"music_volume", &PlayerSettings::music_volume, 0, VOLUME_STEPS, false},
    {"sound_volume", &PlayerSettings::sound_volume, 0, VOLUME_STEPS, false},
    {"mute", &PlayerSettings::muted, 0, 1, false},
    {"scale", &PlayerSettings::scale, DISPLAY_SCALE_MIN, DISPLAY_SCALE_MAX, false},
    {"fullscreen", &PlayerSettings::fullscreen, 0, 1, false},
    {"fire_left", &PlayerSettings::fire_left, 1, 255, true},
    {"fire_right", &PlayerSettings::fire_right, 1, 255, true},
    {"move_left", &PlayerSettings::move_left, 1, 255, true},
    {"move_right", &PlayerSettings::move_right, 1, 255, true},
};

const Setting *setting_named(const std::string &name) {
    for (const Setting &s : settings_table)
        if (name == s.name) return &s;
    return nullptr;
}

void report_line(std::FILE *err, const std::string &path, int number, const char *why) {
    if (err) std::fprintf(err, "ゾルテカ: %s line %d: %s (ignored)\n", path.c_str(), number, why);
}

// One "key value" line: false with why when it cannot be taken.
bool take_line(const std::string &line, PlayerSettings &settings, const char *&why) {
    std::istringstream words(line);
    std::string key, extra;
    long value = 0;
    // The second test refuses trailing text: "scale 2x" yields 2, then "x" lands in extra. A
    // number too big for long fails the first test.
    if (!(words >> key >> value) || (words >> extra)) {
        why = "not a setting and a number";
        return false;
    }
    const Setting *s = setting_named(key);
    if (!s) {
        why = "unknown setting";
        return false;
    }
    // Compared while still a long, so a huge number cannot wrap into range when narrowed to int.
    if (value < s->lowest || value > s->highest || (s->is_key && !key_can_be_bound(int(value)))) {
        why = "value out of range";
        return false;
    }
    // When a name appears twice, the later valid line wins.
    settings.*(s->field) = int(value);
    return true;
}

// Multiplying before dividing keeps the integer result from dropping to 0: step 5 gives 5 * 5 *
// 100 / 100 = 25, step 10 gives 100.
int volume_percent(int steps, int muted) {
    // Even steps of loudness, not of amplitude: the square of the step.
    return muted ? 0 : steps * steps * 100 / (VOLUME_STEPS * VOLUME_STEPS);
}

} // namespace

std::string player_settings_path() {
    std::string display = display_config_path(); // the same folder
    if (display.empty()) return "";
    return (std::filesystem::path(display).parent_path() / "settings.conf").string();
}

bool key_can_be_bound(int scan_code) {
    switch (scan_code) {
    case KEY_ESCAPE:
    case KEY_ENTER:
    case KEY_SPACE:
    case KEY_UP:
    case KEY_DOWN:
    case KEY_P:
    case KEY_M:
    case KEY_PAUSE:
    case 0x57: // F11, the full-screen switch
        return false;
    default:
        // The range is tested first, so key_label is asked only about codes 1 to 255; a key with
        // an empty label is refused.
        return scan_code > 0 && scan_code <= 255 && key_label(scan_code)[0] != '\0';
    }
}

bool read_player_settings(const std::string &path, PlayerSettings &settings, std::FILE *err) {
    // symlink_status does not follow links, so a dangling link goes on to the read instead of
    // passing for a missing file.
    if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path)))
        return true;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!read_regular_file(path, 4096, bytes, why)) {
        if (err) std::fprintf(err, "ゾルテカ: ignoring %s (%s)\n", path.c_str(), why.c_str());
        return false;
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Without this, an empty line ending in CR LF would not count as blank below and would be
        // reported.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The # must be in the first column; an indented one is reported as a bad line.
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
        const char *why_not = "";
        if (!take_line(line, settings, why_not)) report_line(err, path, number, why_not);
    }
    return true;
}

bool write_player_settings(const std::string &path, const PlayerSettings &settings) {
    if (path.empty()) return false;
    std::error_code error;
    // The error_code form does not throw; a folder that could not be made shows up in the write's
    // answer.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::string text = std::string(first_line) + "\n";
    for (const Setting &s : settings_table)
        text += std::string(s.name) + " " + std::to_string(settings.*(s.field)) + "\n";
    // Not durable: like the window size, a lost choice costs the player little.
    return write_file_safely(path, text.data(), text.size(), false);
}

void apply_player_settings() {
    const PlayerSettings &s = player_settings;
    set_music_volume(volume_percent(s.music_volume, s.muted));
    set_sound_volume(volume_percent(s.sound_volume, s.muted));
    // The first argument is the key the game reads, the second the key the player chose for it.
    set_key_binding(KEY_Z, s.fire_left);
    set_key_binding(KEY_X, s.fire_right);
    set_key_binding(KEY_LEFT, s.move_left);
    set_key_binding(KEY_RIGHT, s.move_right);
}

void load_player_settings() {
    DisplayChoice choice;
    read_display_config(display_config_path(), choice);
    PlayerSettings s;
    s.scale = choice.scale;
    s.fullscreen = choice.fullscreen ? 1 : 0;
    // The answer can be dropped: an unreadable file leaves s with the defaults and the display
    // configuration's values.
    read_player_settings(player_settings_path(), s, stderr);
    choice.scale = s.scale;
    choice.fullscreen = s.fullscreen == 1;
    set_display_choice(choice);
    player_settings = s;
    file_in_use = true;
    apply_player_settings();
}

void reset_player_settings() {
    player_settings = PlayerSettings{};
    file_in_use = false;
    apply_player_settings();
}

bool player_choices_remembered() {
    return file_in_use && !replay_playing();
}

void remember_player_settings() {
    if (!player_choices_remembered()) return;
    write_player_settings(player_settings_path(), player_settings);
}

void player_settings_pass() {
    // Only a count of exactly 1 toggles, so holding M down does not flip the sound on every pass.
    if (loop.key_hold[KEY_M] == 1) {
        player_settings.muted = player_settings.muted ? 0 : 1;
        apply_player_settings();
        remember_player_settings();
    }
    DisplayChoice shown = display_choice();
    int fullscreen = shown.fullscreen ? 1 : 0;
    // The display's choice leads and the record follows; comparing first avoids a write on every
    // pass. During a replay the record still follows, but nothing is written.
    if (shown.scale != player_settings.scale || fullscreen != player_settings.fullscreen) {
        player_settings.scale = shown.scale;
        player_settings.fullscreen = fullscreen;
        remember_player_settings();
    }
}
