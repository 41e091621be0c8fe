/*
 * Evaluates arithmetic by recursive descent and puts the results back into script lines as text.
 * expand_expressions finds each brace pair and passes its inside to evaluate_expression, which
 * starts a Parser at sum. From there sum, product and factor call each other, the deeper call
 * binding tighter, and all advance one shared position. A fault in the arithmetic leaves as a
 * std::runtime_error quoting the expression.
 */
#include "expression.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// Recursive descent over the expression text.
struct Parser {
    // Held by reference, so the string must outlive the parser.
    const std::string &text;
    size_t pos = 0;

    void skip_spaces() {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
    }
    bool take(char c) {
        skip_spaces();
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    [[noreturn]] void fail(const char *what) {
        throw std::runtime_error(std::string(what) + " in {" + text + "}");
    }
    double number() {
        skip_spaces();
        size_t used = 0;
        double value = 0;
        try {
            value = std::stod(text.substr(pos), &used);
        } catch (const std::exception &) {
            fail("number expected");
        }
        pos += used;
        return value;
    }
    double factor() {
        // Minus binds to a single factor: -2 * 3 is (-2) * 3.
        if (take('-')) return -factor();
        if (take('(')) {
            double value = sum();
            if (!take(')')) fail("')' expected");
            return value;
        }
        return number();
    }
    double product() {
        double value = factor();
        for (;;) {
            if (take('*')) {
                value *= factor();
            } else if (take('/')) {
                double divisor = factor();
                if (divisor == 0) fail("division by zero");
                value /= divisor;
            } else if (take('%')) {
                double divisor = factor();
                if (divisor == 0) fail("division by zero");
                // fmod takes fractions and keeps the dividend's sign: 7.5 % 2 is 1.5 and -7 % 3 is
                // -1.
                value = std::fmod(value, divisor);
            } else {
                return value;
            }
        }
    }
    double sum() {
        double value = product();
        // Looping keeps subtraction left to right: 10 - 4 - 3 is 3, not 9.
        for (;;) {
            if (take('+')) {
                value += product();
            } else if (take('-')) {
                value -= product();
            } else {
                return value;
            }
        }
    }
};

std::string format_number(double value) {
    char buffer[64];
    // 10 / 4 prints as 2.5 and 10 / 3 as 3.33333, since %g keeps six significant digits.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
    else
        std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

} // namespace

double evaluate_expression(const std::string &text) {
    Parser parser{text};
    double value = parser.sum();
    parser.skip_spaces();
    // sum stops at the first thing it cannot use, so "3 4" would pass as 3 without this test.
    if (parser.pos != text.size()) parser.fail("unexpected text");
    return value;
}

std::string expand_expressions(const std::string &line) {
    std::string out;
    size_t pos = 0;
    while (pos < line.size()) {
        size_t open = line.find('{', pos);
        if (open == std::string::npos) break;
        // The first '}' closes, so braces do not nest.
        size_t close = line.find('}', open);
        if (close == std::string::npos) throw std::runtime_error("'}' missing in: " + line);
        out += line.substr(pos, open - pos);
        out += format_number(evaluate_expression(line.substr(open + 1, close - open - 1)));
        pos = close + 1;
    }
    out += line.substr(pos);
    return out;
}
