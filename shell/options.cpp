#include "shell/options.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/language.h"
#include "platform/replay.h"
#include "shell/autoplay.h"

namespace {

bool help_asked = false;

bool take_help(const char *) {
    help_asked = true;
    return true;
}

bool scale_asked = false;

// A window N times the picture; asking for a size leaves full screen.
bool take_scale(const char *value) {
    char *end = nullptr;
    long n = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || n < DISPLAY_SCALE_MIN || n > DISPLAY_SCALE_MAX)
        return false;
    DisplayChoice choice = display_choice();
    choice.scale = int(n);
    choice.fullscreen = false;
    set_display_choice(choice);
    scale_asked = true;
    return true;
}

bool take_smooth(const char *) {
    DisplayChoice choice = display_choice();
    choice.smooth = true;
    set_display_choice(choice);
    return true;
}

// Why the last take refused its value, told on the usage line.
std::string refusal;

bool take_record(const char *file) {
    if (replay_record(file)) return true;
    refusal = replay_record_refusal();
    return false;
}

bool take_replay(const char *file) {
    if (replay_play(file, refusal)) return true;
    return false;
}

bool language_asked = false;

// The language for this start, remembered for the next ones.
bool take_language(const char *code) {
    int language = game_language_by_code(code);
    if (language < 0 || !set_game_language(language)) return false;
    language_asked = true;
    return true;
}

bool take_autoplay(const char *) {
    replay_set_input_override(autoplay_input);
    return true;
}

// Options that contradict each other: a game is recorded or replayed, not both.
const char *const exclusive_pairs[][2] = {{"--record", "--replay"}};

bool excludes(const std::string &a, const std::string &b) {
    for (const auto &pair : exclusive_pairs)
        if ((a == pair[0] && b == pair[1]) || (a == pair[1] && b == pair[0])) return true;
    return false;
}

const CommandOption *find_option(const CommandOption *options, int count, const std::string &name) {
    for (int i = 0; i < count; ++i)
        if (name == options[i].name) return &options[i];
    return nullptr;
}

std::string shown_name(const CommandOption &o) {
    std::string s = o.name;
    if (o.value_name) s += std::string(" ") + o.value_name;
    return s;
}

// One line of the usage errors, its words looked up as a whole: "%s" stands for
// each given text in turn.
std::string said(const char *format, const std::string &a, const std::string &b = "") {
    std::string out;
    const std::string *next = &a;
    for (const char *c = format; *c; ++c) {
        if (c[0] == '%' && c[1] == 's') {
            out += *next;
            next = &b;
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

bool usage_error(const std::string &line, const CommandOption *options, int count, int *exit_code,
                 std::FILE *err) {
    std::fprintf(err, tr("zoruteka: %s\n\n"), line.c_str());
    print_help(options, count, err);
    *exit_code = EXIT_USAGE;
    return false;
}

} // namespace

// To add an option: one line here, and a take function that stores its value
// where the start-up code reads it. The installed launcher runs the game inside
// the player's game folder, so a relative FILE is taken from there, not from the
// folder the player typed the command in.
const CommandOption game_options[] = {
    {"--help", nullptr, N_("show this help and end"), take_help},
    {"--scale", "N", N_("a window N times 640x480 (1 to 6), remembered for the next start"),
     take_scale},
    {"--smooth", nullptr, N_("filtered scaling instead of sharp pixels"), take_smooth},
    {"--language", "LANG",
     N_("the game's language: ja (Japanese) or en (English), remembered for the next start"),
     take_language},
    {"--record", "FILE", N_("play as usual and record the game into FILE"), take_record},
    {"--replay", "FILE", N_("show a recorded game (the save file is not touched)"), take_replay},
    {"--autoplay", nullptr, N_("a paddle player takes the stage runs (for recording test games)"),
     take_autoplay},
};

bool display_scale_asked() {
    return scale_asked;
}
bool game_language_asked() {
    return language_asked;
}
const int game_option_count = int(sizeof game_options / sizeof game_options[0]);

void print_help(const CommandOption *options, int count, std::FILE *to) {
    std::fputs(tr("Usage: zoruteka [OPTION]...\n"
                  "ゾルテカ, a block-shooting game. The mouse or Left and Right move the "
                  "paddle,\nZ and X fire, Escape quits; a gamepad plays too.\nF11 or Alt+Enter "
                  "switches between the window and full screen (remembered).\n\nOptions:\n"),
               to);
    size_t width = 0;
    for (int i = 0; i < count; ++i)
        width = std::max(width, shown_name(options[i]).size());
    for (int i = 0; i < count; ++i)
        std::fprintf(to, "  %-*s  %s\n", int(width), shown_name(options[i]).c_str(),
                     tr(options[i].help));
}

bool read_options(int argc, const char *const *argv, const CommandOption *options, int count,
                  int *exit_code, std::FILE *out, std::FILE *err) {
    help_asked = false;
    *exit_code = 0;
    // The whole line is checked before any option is taken, so a refused line
    // starts nothing (a recording, a replay) that would then be left half done.
    struct Given {
        const CommandOption *option;
        const char *value;
    };
    std::vector<Given> given;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string name = arg;
        const char *value = nullptr;
        size_t equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = argv[i] + equals + 1;
        }
        const CommandOption *o = find_option(options, count, name);
        if (!o)
            return usage_error(said(tr("unknown option '%s'"), arg), options, count, exit_code,
                               err);
        if (!o->value_name && value)
            return usage_error(said(tr("option '%s' takes no value"), name), options, count,
                               exit_code, err);
        if (o->value_name && !value) {
            if (i + 1 >= argc)
                return usage_error(said(tr("option '%s' needs a value %s"), name, o->value_name),
                                   options, count, exit_code, err);
            value = argv[++i];
        }
        for (const Given &g : given) {
            if (g.option == o)
                return usage_error(said(tr("option '%s' given twice"), name), options, count,
                                   exit_code, err);
            if (excludes(g.option->name, o->name))
                return usage_error(
                    said(tr("options '%s' and '%s' cannot go together"), g.option->name, name),
                    options, count, exit_code, err);
        }
        given.push_back({o, value});
    }
    for (const Given &g : given) {
        refusal.clear();
        if (!g.option->take(g.value))
            return usage_error(
                said(tr("option '%s' cannot use '%s'"), g.option->name, g.value ? g.value : "") +
                    (refusal.empty() ? "" : ": " + refusal),
                options, count, exit_code, err);
    }
    if (help_asked) {
        print_help(options, count, out);
        return false;
    }
    return true;
}
