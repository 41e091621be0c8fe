// Arithmetic inside braces in a drawing script: {12 * (3 + 4) / 2}.
#pragma once

#include <string>

// Evaluates + - * / % and parentheses over decimal numbers; throws std::runtime_error
// with a readable message on a malformed expression.
double evaluate_expression(const std::string &text);

// Replaces every {expression} in the line by its value (integers without a decimal point).
std::string expand_expressions(const std::string &line);
