// What the editor shows: its background, the palette, the grid's blocks, the
// paddle preview at the chosen half-width and the chosen speed.
#include "platform/platform.h"
#include "stage/editor.h"
#include "stage/stage_files.h"
#include "state/asset_table.h"

namespace {

constexpr int BLOCK_PIECES = 100;

// A code the block sheet has no piece for is simply not drawn.
ImageHandle block_piece(int code) {
    return code >= 0 && code < BLOCK_PIECES ? asset.burokku01[code] : -1;
}

} // namespace

void draw_editor_backdrop() {
    draw_image(0, 0, asset.edita01, 0);
    for (int k = 0; k < 8; ++k)
        for (int i = 0; i < 7; ++i)
            draw_image(450 + 25 * i, 25 + 25 * k, block_piece(7 * k + i), 1);
    draw_image(450, 225, block_piece(PALETTE_CODES - 1), 1);
    draw_image(575, 275, block_piece(editor_state.selected_code), 1);
}

void draw_grid_cell(int column, int row) {
    int code = stages.editor.editor_grid[cell_index(column, row)];
    if (code != -1) draw_image(25 * column, 25 * row, block_piece(code), 1);
}

// The paddle as play draws it, centred at x 213: body slices out to the
// half-width, an end cap at each end.
void draw_half_width_preview() {
    const int centre = 213;
    int h = stages.user_stage_buffer.half_width;
    for (int i = 0; i < h; ++i) {
        draw_image(centre + i, 455, asset.tamat[3], 1);
        draw_image(centre - i, 455, asset.tamat[3], 1);
    }
    draw_image(centre + h, 452, asset.tamat[2], 1);
    draw_image(centre - h, 452, asset.tamat[2], 1);
}

void draw_speed_number() {
    draw_text_format(5, 205, make_color(255, 255, 255), "%d", stages.user_stage_buffer.speed);
}

namespace {

// The face of each tool button as edita01 draws it (right and bottom exclusive),
// in EditorToolCode order: place, overwrite, erase.
struct ToolFace {
    int x1, y1, x2, y2;
};
constexpr ToolFace TOOL_FACES[3] = {
    {450, 375, 501, 401}, {550, 325, 626, 351}, {550, 375, 601, 401}};

} // namespace

// The tool a press on the grid will use: a two-pixel yellow ring round its button
// and a bar under it, so the player sees which one is on.
void draw_active_tool_mark() {
    int tool = editor_state.editor_tool;
    if (tool < 0 || tool > 2) return;
    const ToolFace &f = TOOL_FACES[tool];
    const ColorValue yellow = make_color(255, 226, 74);
    draw_box(f.x1 - 2, f.y1 - 2, f.x2 + 2, f.y2 + 2, yellow, 0);
    draw_box(f.x1 - 1, f.y1 - 1, f.x2 + 1, f.y2 + 1, yellow, 0);
    draw_box(f.x1 + 4, f.y2 - 4, f.x2 - 4, f.y2 - 2, yellow, 1);
}

// The paddle half-width as a number, beside its label and left of the + and -.
void draw_half_width_number() {
    draw_text_format(513, 455, make_color(255, 226, 74), "%d", stages.user_stage_buffer.half_width);
}
