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
