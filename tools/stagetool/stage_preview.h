// A stage drawn as the player sees it: walls, blocks and the paddle.
#pragma once

#include <string>

#include "tools/stagetool/stage_text.h"

namespace stagetext {

// Writes a 450 by 480 PNG: the playfield with its walls, every block drawn with
// its piece of the block sheet (flat colours by family when the sheet is
// missing; hidden blocks shown faintly) and the paddle of the given half-width
// at the centre. Answers false with a message when the PNG cannot be written.
bool write_preview(const Stage &stage, const std::string &sheet_path, int half_width,
                   const std::string &out_path, std::string &error);

} // namespace stagetext
