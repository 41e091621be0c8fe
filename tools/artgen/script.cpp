/*
 * Turns a script file into a flat list of lines and then interprets that list. load must come
 * before run: it splices used files in place and remembers where each line came from. run walks
 * the list through run_block, which calls itself for loop and macro bodies given as index ranges,
 * and hands drawing commands to the handler. Macros and globals live in the object and are shared
 * by all blocks, while loop variables and macro arguments are passed down in copies.
 */
#include "script.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "expression.h"

namespace {

std::string trim(const std::string &s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string first_word(const std::string &line) {
    size_t end = line.find_first_of(" \t");
    return line.substr(0, end);
}

// Replaces $name by the variable's value; the longest name made of letters, digits
// and '_' is taken.
std::string substitute(const std::string &line, const std::map<std::string, std::string> &vars) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '$') {
            out += line[i];
            continue;
        }
        size_t j = i + 1;
        while (j < line.size() && is_name_char(line[j]))
            ++j;
        std::string name = line.substr(i + 1, j - i - 1);
        auto found = vars.find(name);
        if (name.empty() || found == vars.end())
            throw std::runtime_error("unknown variable $" + name);
        // The value is copied without a second look, so a '$' inside it is not substituted again.
        out += found->second;
        i = j - 1;
    }
    return out;
}

double number_of(const Token &t) {
    return evaluate_expression(t.text);
}

} // namespace

// A quote opens a string only at the start of a token; inside a bare word it is an ordinary
// character. Strings may be empty and have no escapes.
std::vector<Token> tokenize(const std::string &line) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        } else if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) throw std::runtime_error("closing quote missing");
            tokens.push_back({line.substr(i + 1, close - i - 1), true});
            i = close + 1;
        } else {
            size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])))
                ++end;
            tokens.push_back({line.substr(i, end - i), false});
            i = end;
        }
    }
    return tokens;
}

void Script::load(const std::string &path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        std::string line = trim(text);
        if (line.empty() || line[0] == '#') continue;
        if (first_word(line) == "use") {
            auto tokens = tokenize(line);
            if (tokens.size() != 2) throw std::runtime_error(path + ": use FILE");
            // The nested call appends to the same lines_, and its own line counter keeps the
            // positions right for both files.
            load((std::filesystem::path(path).parent_path() / tokens[1].text).string());
            continue;
        }
        lines_.push_back({line, path + ":" + std::to_string(number)});
    }
}

// opener must be a 'define' or 'for', which takes depth to 1; nested openers are counted so that
// their ends are passed over.
size_t Script::matching_end(size_t opener) const {
    int depth = 0;
    for (size_t i = opener; i < lines_.size(); ++i) {
        std::string word = first_word(lines_[i].text);
        if (word == "define" || word == "for") ++depth;
        if (word == "end" && --depth == 0) return i;
    }
    throw std::runtime_error(lines_[opener].where + ": 'end' missing");
}

void Script::run(const CommandHandler &handler) {
    Variables vars;
    run_block(0, lines_.size(), vars, handler, 0);
}

void Script::run_block(size_t begin, size_t end, Variables &vars, const CommandHandler &handler,
                       int depth) {
    // Loops and macro calls both add a level, so a macro calling itself without end stops here.
    if (depth > 50) throw std::runtime_error("macros nest too deeply");
    for (size_t i = begin; i < end; ++i) {
        const ScriptLine &line = lines_[i];
        try {
            std::string word = first_word(line.text);
            if (word == "define") {
                auto tokens = tokenize(line.text);
                if (tokens.size() != 2) throw std::runtime_error("define NAME");
                size_t close = matching_end(i);
                // Recorded before any substitution, because $1 in the body must wait for a call. A
                // later definition of the same name replaces this one.
                macros_[tokens[1].text] = {i + 1, close};
                i = close;
                continue;
            }
            // Locals are laid over globals, so a loop variable or argument hides a global of the
            // same name.
            Variables scope = globals_;
            for (auto &[k, v] : vars)
                scope[k] = v;
            // The order matters: with w as 5, {$w * 2} becomes {5 * 2}, then 10, and only then is
            // the line cut at spaces.
            auto tokens = tokenize(expand_expressions(substitute(line.text, scope)));
            if (word == "for") {
                if (tokens.size() != 4) throw std::runtime_error("for VAR FROM TO");
                size_t close = matching_end(i);
                int from = static_cast<int>(number_of(tokens[2]));
                int to = static_cast<int>(number_of(tokens[3]));
                Variables inner = vars;
                // Both ends are included, and a FROM above TO runs the body zero times.
                for (int v = from; v <= to; ++v) {
                    inner[tokens[1].text] = std::to_string(v);
                    run_block(i + 1, close, inner, handler, depth + 1);
                }
                i = close;
            } else if (word == "set") {
                if (tokens.size() != 3) throw std::runtime_error("set NAME VALUE");
                // The quotes go back on so that a later $name is tokenized as one string, spaces
                // and all.
                globals_[tokens[1].text] =
                    tokens[2].quoted ? "\"" + tokens[2].text + "\"" : tokens[2].text;
            } else if (word == "end") {
                throw std::runtime_error("'end' without 'for' or 'define'");
            } else if (auto macro = macros_.find(tokens[0].text); macro != macros_.end()) {
                Variables args = vars;
                for (size_t a = 1; a < tokens.size(); ++a)
                    args[std::to_string(a)] =
                        tokens[a].quoted ? "\"" + tokens[a].text + "\"" : tokens[a].text;
                run_block(macro->second.begin, macro->second.end, args, handler, depth + 1);
            } else {
                std::vector<Token> args(tokens.begin() + 1, tokens.end());
                handler(tokens[0].text, args);
            }
        } catch (const ScriptError &) {
            // Must precede the handler for its base class; otherwise each enclosing loop or call
            // would put its own position in front.
            throw;
        } catch (const std::runtime_error &e) {
            throw ScriptError(line.where + ": " + e.what());
        }
    }
}
