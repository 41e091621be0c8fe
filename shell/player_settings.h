// The player's own choices: volumes, mute, window and keys, remembered in one
// small text file of the user's configuration folder,
// "${XDG_CONFIG_HOME:-~/.config}/zoruteka/settings.conf".
//
// These are the player's, not the game's: they are not part of the game's state
// (state/), never hashed and never recorded, so a replay plays the same whatever the
// viewer has chosen. Keys reach the game already bound (platform: set_key_binding).
#pragma once

#include <cstdio>
#include <string>

constexpr int VOLUME_STEPS = 10; // 0 silent .. 10 full

struct PlayerSettings {
    int music_volume = VOLUME_STEPS;
    int sound_volume = VOLUME_STEPS;
    int muted = 0;
    int scale = 1; // the window, as the display choice (platform/display.h)
    int fullscreen = 0;
    // The keys that answer for Z, X, Left and Right (scan codes by label).
    int fire_left = 44;
    int fire_right = 45;
    int move_left = 203;
    int move_right = 205;
};

extern PlayerSettings player_settings;

// "": no home folder to keep it in.
std::string player_settings_path();

// Reads the file over `settings`. A missing file changes nothing. Each line the
// game does not understand is named on `err` once and left out; the rest is taken.
// Answers false when the file is there but could not be read at all.
bool read_player_settings(const std::string &path, PlayerSettings &settings, std::FILE *err);
bool write_player_settings(const std::string &path, const PlayerSettings &settings);

// Whether a key may answer for a fire or move key: not one the game reads for
// something else everywhere (Escape, Enter, Space, the menus' Up and Down, P,
// Pause, M, F11).
bool key_can_be_bound(int scan_code);

// main(), before the window opens: display.conf's window size and full screen,
// then the settings file over them; the display choice, the volumes and the keys
// set from them. From then on every change is written back (never during a replay
// shown in the window).
void load_player_settings();

// Back to the usual choices, applied, and no longer written anywhere (tests, and
// tools that play the game with the player's file left alone).
void reset_player_settings();

// The volumes (silent while muted) and the key bindings, to the platform.
void apply_player_settings();
// Writes the file when the player's choices are in use (load_player_settings).
void remember_player_settings();
// Whether the player's choices are written back now (remember_player_settings
// would write): the options screen remembers the language only then too.
bool player_choices_remembered();

// The main loop, once a pass after the keys are read: M mutes or unmutes, and a
// window size or full screen changed elsewhere (F11, Alt+Enter) is remembered.
void player_settings_pass();
