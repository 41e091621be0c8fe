// The stage editor's own state (selected piece, tool, speed repeat guard).
// Owned by stage/editor.cpp.
//
// The grid being edited and the speed and half-width settings live in the stage
// records (state/stage_records.h): `stages.editor.editor_grid` and the trailer of
// `stages.user_stage_buffer`, so Save and Load move them with the file.
#pragma once

#include <cstdint>

// What a press on a grid cell does.
enum EditorToolCode {
    EDITOR_TOOL_PLACE = 0,     // only into empty cells
    EDITOR_TOOL_OVERWRITE = 1, // whatever the cell holds
    EDITOR_TOOL_ERASE = 2,     // empties the cell
};

// The palette offers block codes 0..56.
constexpr int PALETTE_CODES = 57;

// Ranges of the user stage's settings.
constexpr int EDITOR_SPEED_MIN = 1;
constexpr int EDITOR_SPEED_MAX = 7;
constexpr int EDITOR_HALF_WIDTH_MIN = 0;
constexpr int EDITOR_HALF_WIDTH_MAX = 190;
// A held speed button steps at most once in this many frames.
constexpr int SPEED_REPEAT_FRAMES = 10;

struct EditorState {
    int32_t selected_code;      // block code the place and overwrite tools paint
    int32_t editor_tool;        // EditorToolCode
    int32_t speed_repeat_guard; // frames since the speed last changed
};

extern EditorState editor_state;

// Back to program start: code 0, place tool, guard 0.
void reset_editor_state();
