// The stage editor's frame and its drawing parts (its state: state/editor_state.h).
#pragma once

#include "state/editor_state.h"

// One frame of the editor (ScreenState 4); declared for the loop in shell/screens.h.
void editor_frame();
// Whether the editor's grid holds a block su01.pack does not (or there is no
// su01.pack): what Clear, Load, Back and quitting would throw away. Reads the file;
// called by the editor's buttons and the quit box (shell/questions.cpp).
bool editor_painting_unsaved();
// The quit box's save of the painting: su01.pack written without a word; answers
// whether it was.
bool save_painting_before_quitting();

// The drawing parts of a frame (stage/editor_draw.cpp).
void draw_editor_backdrop();              // background, palette and the selected piece
void draw_grid_cell(int column, int row); // the cell's block, if it holds one
void draw_half_width_preview();           // the paddle at the current half-width
void draw_speed_number();
void draw_active_tool_mark();  // a ring round the tool a press on the grid uses
void draw_half_width_number(); // the half-width in figures
