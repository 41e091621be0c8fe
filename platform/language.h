// The language of the game's words. Japanese is the game's own: its texts are the
// message ids, so the Japanese game looks nothing up and needs no catalogue. Any
// other language takes its words from a gettext catalogue ("zoruteka.mo" under
// <locale folder>/<code>/LC_MESSAGES/) and its pictures from an archive of its own
// beside protect.pack ("protect_<code>.pack").
//
// main() chooses the language once, before the command line is read: the player's
// remembered choice (language.conf), else the environment. The options screen may
// call set_game_language() and remember_game_language(); a change of the pictures
// takes effect at the next start, the words of the code at once.
#pragma once

#include <string>

// The languages the game speaks, Japanese first; their codes ("ja", "en", ...) and
// their names in their own words ("日本語", "English"), for an options row.
int game_language_count();
const char *game_language_code(int language);
const char *game_language_name(int language);
// The language by its code, or -1 for one the game does not speak.
int game_language_by_code(const std::string &code);

constexpr int LANGUAGE_JAPANESE = 0;

// The language in use (LANGUAGE_JAPANESE until one is set).
int game_language();
// Uses a language from now on: its catalogue is opened for tr(). Answers false
// (and changes nothing) for a language out of range.
bool set_game_language(int language);

// The language the environment asks for, in gettext's order: LANGUAGE (a list,
// its first language the game speaks), LC_ALL, LC_MESSAGES, LANG; the first one
// set decides. Japanese for "ja..." and where no locale is set ("", "C", "POSIX"),
// since Japanese is the game's own; a language with a catalogue for itself; English
// for every other. Each argument may be nullptr (unset).
int language_from_locale(const char *language, const char *lc_all, const char *lc_messages,
                         const char *lang);
// The same from the process's environment.
int language_from_environment();

// The player's remembered choice: "${XDG_CONFIG_HOME:-~/.config}/zoruteka/language.conf"
// ("" when there is no home). Reading answers the language, or -1 when nothing
// usable is remembered (no file; a damaged one is reported once on stderr, a line
// the game does not understand is reported once and ignored).
std::string language_config_path();
int read_language_config(const std::string &path);
bool write_language_config(const std::string &path, int language);
// Remembers the language for the next start (the options screen; --language).
bool remember_game_language(int language);

// Where the catalogues are looked for: beside the executable ("locale/") in the
// build's game folder, else the installation's share/locale. Tests set their own.
void set_locale_folder(const std::string &folder);
std::string locale_folder();

// The player's words for one of the game's texts: the text itself in Japanese (or
// when the catalogue lacks it), else the catalogue's translation. The answer lives
// as long as the program; looking a text up again allocates nothing.
const char *tr(const char *japanese);

// Marks a text for the catalogue where it is only stored, not yet shown (a table
// of texts looked up with tr() when drawn).
#define N_(text) text
