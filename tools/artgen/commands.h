// The drawing commands a script may use, applied to one canvas.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "script.h"

// Carries out one command; throws std::runtime_error for an unknown command or
// wrong arguments.
void run_command(Canvas &canvas, const std::string &name, const std::vector<Token> &args);
