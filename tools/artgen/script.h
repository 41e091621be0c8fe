// The drawing-script language of data/pictures: one command per line, with
// `use` (include a file), `set`, `define ... end` (macros with $1, $2, ...),
// `for VAR FROM TO ... end`, $name substitution and {arithmetic}.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// A fault in a script, already naming the file and line.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Token {
    std::string text;
    bool quoted = false; // was written as "a string"
};

struct ScriptLine {
    std::string text;
    std::string where; // file:line, for error messages
};

// One drawing command after all substitutions: its name and its arguments.
using CommandHandler = std::function<void(const std::string &name, const std::vector<Token> &args)>;

class Script {
  public:
    // Reads a script and, in place of each `use FILE` line, the lines of FILE
    // (found beside the file that names it).
    void load(const std::string &path);
    // Runs the script, handing every drawing command to the handler. Errors are thrown
    // as std::runtime_error naming the file and line.
    void run(const CommandHandler &handler);

  private:
    using Variables = std::map<std::string, std::string>;
    struct Macro {
        size_t begin, end; // body lines [begin, end)
    };

    void run_block(size_t begin, size_t end, Variables &vars, const CommandHandler &handler,
                   int depth);
    size_t matching_end(size_t opener) const;

    std::vector<ScriptLine> lines_;
    std::map<std::string, Macro> macros_;
    Variables globals_;
};

std::vector<Token> tokenize(const std::string &line);
