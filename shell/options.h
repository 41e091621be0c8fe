// The command line of the executable: a table of options, each with its help line
// and the function that takes it. main() reads the command line once, before the
// game starts; nothing in the game reads it later.
#pragma once

#include <cstdio>

struct CommandOption {
    const char *name;       // "--name"
    const char *value_name; // the value's name in the help ("N", "FILE"), or nullptr for a flag
    const char *help;       // one line
    // Takes the option (value is nullptr for a flag); answers false for a value it
    // cannot use, which ends the program with the usage exit code.
    bool (*take)(const char *value);
};

// The game's own options, in the order the help lists them.
extern const CommandOption game_options[];
extern const int game_option_count;

constexpr int EXIT_USAGE = 2;

// Reads argv[1..] against the table: "--name", "--name VALUE" or "--name=VALUE".
// Answers true when the game should start. Otherwise the program should end at
// once with *exit_code: 0 after --help (the help on `out`), EXIT_USAGE after an
// unknown option, a missing value or a value refused (one line and the help on `err`).
bool read_options(int argc, const char *const *argv, const CommandOption *options, int count,
                  int *exit_code, std::FILE *out, std::FILE *err);

// The help: a usage line, what the game is, and one line per option.
void print_help(const CommandOption *options, int count, std::FILE *to);

// Whether the command line asked for a window size (--scale), which is then
// remembered for the next start.
bool display_scale_asked();
// Whether the command line chose the language (--language), which is then
// remembered for the next start.
bool game_language_asked();
