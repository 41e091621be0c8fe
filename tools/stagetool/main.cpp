// stagetool: stage texts to stage files and back, checks and previews.
//
//   stagetool compile SOURCE.txt OUT [--catalogue] [--force]
//   stagetool decompile FILE [-o OUT.txt] [--user | --stage]
//   stagetool check FILE... [--catalogue] [--user | --stage]
//   stagetool preview FILE OUT.png [--sheet burokku01.png] [--half-width N]
// Common option: --legend legend.txt (default: the source tree's legend).
// compile refuses a stage the check finds fault with, unless --force.
// FILE may be a stage text or a binary stage file; a binary file of exactly
// 1452 bytes is taken for a user stage (su01.pack) unless --stage says otherwise.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/stagetool/stage_preview.h"
#include "tools/stagetool/stage_text.h"

#ifndef STAGETOOL_LEGEND
// A relative path, so this default is looked up from the working directory; a build can define the
// macro to point elsewhere.
#define STAGETOOL_LEGEND "data/stages/legend.txt"
#endif
#ifndef STAGETOOL_SHEET
// With an empty sheet path the preview draws its flat colours.
#define STAGETOOL_SHEET ""
#endif

using namespace stagetext;

namespace {

// Everything after the command word. `args` keeps the positional arguments in order, and
// `half_width` below zero means that none was asked for.
struct Options {
    std::vector<std::string> args;
    std::string legend = STAGETOOL_LEGEND;
    std::string sheet = STAGETOOL_SHEET;
    std::string out;
    int half_width = -1;
    bool catalogue = false;
    bool force = false;
    FileKind kind = FileKind::Guess;
};

// Answers 2, so callers can return it directly as the exit status and keep bad command lines apart
// from the 1 used for files that fail.
int usage() {
    std::fprintf(stderr, "usage:\n"
                         "  stagetool compile SOURCE.txt OUT [--catalogue] [--force]\n"
                         "  stagetool decompile FILE [-o OUT.txt] [--user | --stage]\n"
                         "  stagetool check FILE... [--catalogue] [--user | --stage]\n"
                         "  stagetool preview FILE OUT.png [--sheet PNG] [--half-width N]\n"
                         "  common: --legend legend.txt\n");
    return 2;
}

// Starts at 2 because argv[1] is the command. Options and file names may be mixed freely, and the
// later of --user and --stage wins.
bool parse_options(int argc, char **argv, Options &o) {
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Steps the loop's own `i` past the value, so the value is not read again as an option or
        // a file. Fails when the option is the last word.
        auto next = [&](std::string &into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (a == "--legend") {
            if (!next(o.legend)) return false;
        } else if (a == "--sheet") {
            if (!next(o.sheet)) return false;
        } else if (a == "-o") {
            if (!next(o.out)) return false;
        } else if (a == "--half-width") {
            std::string v;
            if (!next(v)) return false;
            o.half_width = std::atoi(v.c_str());
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--catalogue") {
            o.catalogue = true;
        } else if (a == "--user") {
            o.kind = FileKind::User;
        } else if (a == "--stage") {
            // Only matters for binary input; a stage text decides its own kind by its `speed:` and
            // `half_width:` lines.
            o.kind = FileKind::Catalogue;
        } else if (a.size() > 1 && a[0] == '-') {
            // An unknown option is refused instead of being taken for a file name; a lone "-"
            // still counts as a positional argument.
            return false;
        } else {
            o.args.push_back(a);
        }
    }
    return true;
}

// The size test comes first so that memcmp does not read past a shorter file. The match is on the
// very first bytes: with anything ahead of "title:", even a space, the file is read as binary.
bool looks_like_text(const std::vector<uint8_t> &bytes) {
    static const char kTitle[] = "title:";
    return bytes.size() >= 6 && std::memcmp(bytes.data(), kTitle, 6) == 0;
}

// Reads a stage from a text source or a binary file; `size_problem` tells
// when a binary file is not exactly the size the game writes.
bool load_any(const std::string &path, const Options &o, const Legend &legend, Stage &stage,
              std::string &size_problem) {
    // Loads the bytes once and then picks the reader. `size_problem` is written only on a
    // mismatch, so a caller that reuses the string has to clear it between files.
    std::vector<uint8_t> bytes;
    if (!read_binary_file(path, bytes)) {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        return false;
    }
    std::string error;
    if (looks_like_text(bytes)) {
        if (!parse_stage_text(std::string(bytes.begin(), bytes.end()), legend, stage, error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        return true;
    }
    if (!read_stage_bytes(bytes, o.kind, stage, error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    // Shorter files were already refused by read_stage_bytes, so a mismatch here means extra
    // bytes. A 1500-byte file, for example, is guessed to be a catalogue stage and reported as
    // having 1500 bytes, not 1448.
    size_t expected = stage.user_stage ? kUserStageBytes : kStageFileBytes;
    if (bytes.size() != expected)
        size_problem = "the file has " + std::to_string(bytes.size()) + " bytes, not " +
                       std::to_string(expected);
    return true;
}

// At most a screenful per file: a file that is no stage at all fails everywhere.
int report(const std::string &path, const std::vector<std::string> &problems) {
    // With 25 problems, 20 are printed and the last line says "and 5 more".
    const size_t shown = 20;
    for (size_t i = 0; i < problems.size() && i < shown; ++i)
        std::fprintf(stderr, "%s: %s\n", path.c_str(), problems[i].c_str());
    if (problems.size() > shown)
        std::fprintf(stderr, "%s: ... and %zu more\n", path.c_str(), problems.size() - shown);
    return problems.empty() ? 0 : 1;
}

// The flood for unreachable blocks runs only under --catalogue; otherwise only the cell and range
// checks count.
std::vector<std::string> all_problems(const Stage &stage, const Options &o) {
    std::vector<std::string> problems = check_stage(stage, o.catalogue);
    if (o.catalogue)
        for (const std::string &p : unreachable_blocks(stage.grid))
            problems.push_back(p);
    return problems;
}

// Carries out one command and answers the exit status: 0 for success, 1 for a file that fails to
// load, check or write, 2 for wrong usage.
int run(const std::string &command, const Options &o, const Legend &legend) {
    std::string size_problem;
    Stage stage;
    if (command == "compile") {
        if (o.args.size() != 2) return usage();
        if (!load_any(o.args[0], o, legend, stage, size_problem)) return 1;
        // report comes first in the condition, so the problems are printed even when --force lets
        // the compile go on.
        if (report(o.args[0], all_problems(stage, o)) != 0 && !o.force) return 1;
        if (!write_binary_file(o.args[1], stage_bytes(stage))) {
            std::fprintf(stderr, "%s: cannot be written\n", o.args[1].c_str());
            return 1;
        }
        return 0;
    }
    if (command == "decompile") {
        if (o.args.size() != 1) return usage();
        if (!load_any(o.args[0], o, legend, stage, size_problem)) return 1;
        // Binary files hold no title, so the stage arrives with an empty one and the source path
        // fills the line.
        if (stage.title.empty()) stage.title = "(from " + o.args[0] + ")";
        std::string text = format_stage_text(stage, legend);
        if (o.out.empty()) {
            std::fputs(text.c_str(), stdout);
            return 0;
        }
        // Goes through the binary writer so the line ends stay plain "\n" on platforms whose text
        // mode would change them.
        if (!write_binary_file(o.out, std::vector<uint8_t>(text.begin(), text.end()))) {
            std::fprintf(stderr, "%s: cannot be written\n", o.out.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "check") {
        if (o.args.empty()) return usage();
        int status = 0;
        for (const std::string &path : o.args) {
            // The string outlives one pass of the loop; without this a size complaint would carry
            // over to the next file.
            size_problem.clear();
            if (!load_any(path, o, legend, stage, size_problem)) {
                // One unreadable file does not stop the others from being checked, but the final
                // status stays 1.
                status = 1;
                continue;
            }
            std::vector<std::string> problems = all_problems(stage, o);
            // Put at the front so that the limit of 20 lines in report cannot cut it off.
            if (!size_problem.empty()) problems.insert(problems.begin(), size_problem);
            if (report(path, problems) != 0) status = 1;
        }
        return status;
    }
    if (command == "preview") {
        if (o.args.size() != 2) return usage();
        if (!load_any(o.args[0], o, legend, stage, size_problem)) return 1;
        // The command line wins, then a user stage's own value, then 50 for a catalogue stage,
        // whose file has no half-width.
        int half_width = o.half_width >= 0  ? o.half_width
                         : stage.user_stage ? stage.half_width
                                            : 50;
        std::string error;
        if (!write_preview(stage, o.sheet, half_width, o.args[1], error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    return usage();
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) return usage();
    Options o;
    if (!parse_options(argc, argv, o)) return usage();
    // The legend is loaded before the command is looked at, so every command needs a valid one,
    // even a preview of a binary stage.
    bool ok = false;
    std::string legend_text = read_text_file(o.legend, ok);
    Legend legend;
    std::string error;
    if (!ok || !parse_legend(legend_text, legend, error)) {
        // `error` is filled only by parse_legend, which is skipped when the read failed, hence the
        // choice of message.
        std::fprintf(stderr, "%s: %s\n", o.legend.c_str(), ok ? error.c_str() : "cannot be read");
        return 1;
    }
    return run(argv[1], o, legend);
}
