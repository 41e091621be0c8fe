// The executable's command line: --help, options with values, and the usage
// errors that end the program with exit code 2 before the game starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/replay.h"
#include "shell/options.h"

namespace {

struct Outcome {
    bool run = false;
    // No case expects -100, so a refusal that forgot to set the exit code would show up.
    int exit_code = -100;
    std::string out, err;
};

// Takes over the stream: it is closed here, which also deletes the temporary file, so the caller
// must not use it again. The rewind is needed because writing left the position at the end.
std::string read_back(std::FILE *f) {
    std::string s;
    std::rewind(f);
    // An int, not a char, so that EOF stays distinct from every byte value.
    int c;
    while ((c = std::fgetc(f)) != EOF)
        s += char(c);
    std::fclose(f);
    return s;
}

// Runs the parser as main would, with the program's name put in as the first word; args is a copy,
// so the caller's case keeps its own list. Separate streams for out and err let the tests check
// that help and errors go to the right one.
Outcome read(std::vector<const char *> args, const CommandOption *options = game_options,
             int count = game_option_count) {
    args.insert(args.begin(), "zoruteka");
    Outcome o;
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    o.run = read_options(int(args.size()), args.data(), options, count, &o.exit_code, out, err);
    o.out = read_back(out);
    o.err = read_back(err);
    return o;
}

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

TEST(CommandLine, NoOptionsStartsTheGameQuietly) {
    Outcome o = read({});
    EXPECT_TRUE(o.run);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
}

TEST(CommandLine, HelpListsEveryOptionAndEndsWithZero) {
    Outcome o = read({"--help"});
    EXPECT_FALSE(o.run);
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(contains(o.out, "Usage: zoruteka [OPTION]..."));
    // Walking the real table means that an option added to it is checked here without a change to
    // the test.
    for (int i = 0; i < game_option_count; ++i) {
        EXPECT_TRUE(contains(o.out, game_options[i].name)) << game_options[i].name;
        EXPECT_TRUE(contains(o.out, game_options[i].help)) << game_options[i].name;
    }
}

// An error wins over help: with --help and --nope together the exit code is 2 and nothing goes to
// out. When two options clash, the message names them in the order they were typed, hence the two
// cases with record and replay swapped.
TEST(CommandLine, UsageErrorsPrintALineAndTheHelpAndEndWithTwo) {
    struct Case {
        std::vector<const char *> args;
        const char *line;
    };
    const Case cases[] = {
        {{"--fullscreen"}, "zoruteka: unknown option '--fullscreen'"},
        {{"-h"}, "zoruteka: unknown option '-h'"},
        {{"stage.dat"}, "zoruteka: unknown option 'stage.dat'"},
        {{"--help=yes"}, "zoruteka: option '--help' takes no value"},
        {{"--help", "--nope"}, "zoruteka: unknown option '--nope'"},
        // Given twice or contradicting: refused before either is taken, so no
        // recording or replay is left started.
        {{"--record", "/nonexistent/a", "--record", "/nonexistent/b"},
         "zoruteka: option '--record' given twice"},
        {{"--replay", "/nonexistent/a", "--replay=/nonexistent/b"},
         "zoruteka: option '--replay' given twice"},
        {{"--scale", "2", "--scale", "3"}, "zoruteka: option '--scale' given twice"},
        {{"--smooth", "--smooth"}, "zoruteka: option '--smooth' given twice"},
        {{"--record", "/nonexistent/a", "--replay", "/nonexistent/b"},
         "zoruteka: options '--record' and '--replay' cannot go together"},
        {{"--replay", "/nonexistent/b", "--scale", "2", "--record", "/nonexistent/a"},
         "zoruteka: options '--replay' and '--record' cannot go together"},
        // Only a regular file is recorded into or replayed, and the line says why.
        {{"--replay", "/"},
         "zoruteka: option '--replay' cannot use '/': cannot read /: not a "
         "regular file"},
        {{"--record", "/"}, "zoruteka: option '--record' cannot use '/': not a regular file"},
    };
    for (const Case &c : cases) {
        Outcome o = read(c.args);
        EXPECT_FALSE(o.run) << c.line;
        EXPECT_EQ(o.exit_code, EXIT_USAGE) << c.line;
        EXPECT_EQ(o.out, "") << c.line;
        // Searching backwards from position 0 can match only at the very start, so the error line
        // must come first and end with its newline, with the help after it.
        EXPECT_EQ(o.err.rfind(std::string(c.line) + "\n", 0), 0u) << o.err;
        EXPECT_TRUE(contains(o.err, "Usage: zoruteka")) << c.line;
        // Recording and replay are state outside the Outcome, so one left started would also carry
        // over into the next case.
        EXPECT_FALSE(replay_recording() || replay_playing()) << c.line;
    }
}

// Options that take values, as the table lets the game add them.
int taken_number = 0;
// Whole strings are compared, so an empty value or 12 is refused as 3 is. A refusal returns before
// taken_number is set, which lets the test tell a refused value from a taken one.
bool take_number(const char *value) {
    if (std::string(value) != "1" && std::string(value) != "2") return false;
    taken_number = value[0] - '0';
    return true;
}

TEST(CommandLine, OptionsWithValuesTakeTheNextWordOrTheTextAfterEquals) {
    // The first entry of the game's own table is borrowed for --help, which the cases below rely
    // on; the count passed with this table must stay 2.
    const CommandOption table[] = {game_options[0], {"--level", "N", "start at N", take_number}};
    struct Case {
        std::vector<const char *> args;
        bool run;
        int exit_code;
        int number;
    };
    const Case cases[] = {
        {{"--level", "2"}, true, 0, 2},           {{"--level=1"}, true, 0, 1},
        {{"--level", "3"}, false, EXIT_USAGE, 0}, {{"--level"}, false, EXIT_USAGE, 0},
        {{"--level="}, false, EXIT_USAGE, 0},     {{"--level", "2", "--help"}, false, 0, 2},
    };
    for (const Case &c : cases) {
        // The handler writes to a global, so without this reset a refused value would still show
        // the number of the case before.
        taken_number = 0;
        Outcome o = read(c.args, table, 2);
        EXPECT_EQ(o.run, c.run) << c.args[0] << " " << o.err;
        // The exit code is compared only when the program is to end. In the last case --help ends
        // it with 0, yet the 2 given before it has already been taken.
        if (!c.run) {
            EXPECT_EQ(o.exit_code, c.exit_code) << c.args[0];
        }
        EXPECT_EQ(taken_number, c.number) << c.args[0];
    }
    // The N in the table serves twice: as the placeholder in the help line and as the name of the
    // missing value in the error.
    EXPECT_TRUE(contains(read({"--help"}, table, 2).out, "  --level N  start at N\n"));
    EXPECT_TRUE(contains(read({"--level"}, table, 2).err, "option '--level' needs a value N"));
}

} // namespace
