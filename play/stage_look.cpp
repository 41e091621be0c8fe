/*
 * Picks a background, HUD colour and numerals from the stage number. Each branch calls show first,
 * because the background would cover numerals drawn before it. The colour stays in run.hud_colour
 * for the time bar and texts, so this runs before them in a frame.
 */
#include "play/stage_look.h"

#include "platform/platform.h"
#include "play/run_state.h"
#include "state/asset_table.h"

namespace {

// suuzi.png holds 1 to 9 and then 0.
ImageHandle numeral(int digit) {
    // Digit 1 is at index 0 and digit 9 at index 8, which leaves index 9 for 0.
    return asset.suuzi[digit == 0 ? 9 : digit - 1];
}

void draw_numeral(int digit, int x) {
    draw_image(x, NUMERALS_Y, numeral(digit), 1);
}

void show(ImageHandle background, int r, int g, int b) {
    run.hud_colour = make_color(r, g, b);
    draw_image(0, 0, background, 0);
}

} // namespace

void draw_stage_look(int stage_number) {
    int tens = stage_number / 10;
    int units = stage_number % 10;
    if (stage_number >= 1 && stage_number <= 5) {
        show(asset.sutezi1_5, 255, 0, 0);
        draw_numeral(units, 550);
    } else if (stage_number >= 6 && stage_number <= 9) {
        show(asset.sutezi6_10, 0, 0, 255);
        draw_numeral(units, 550);
    } else if (stage_number == 10) {
        show(asset.sutezi6_10, 0, 0, 255);
        draw_numeral(1, 530);
        draw_numeral(0, 570);
    } else if (stage_number >= 11 && stage_number <= 19) {
        // The teens sit a little to the right: their 1 is narrow.
        show(asset.sutezi11_20, 255, 0, 0);
        draw_numeral(1, 540);
        draw_numeral(units, 570);
    } else if (stage_number >= 20 && stage_number <= 49) {
        ImageHandle backgrounds[] = {asset.sutezi11_20, asset.sutezi21_30, asset.sutezi31_40,
                                     asset.sutezi41_50};
        // 20, 30 and 40 still belong to the background of the ten before them.
        int band = units == 0 ? tens - 2 : tens - 1;
        // Stage 20 gives band 0, 21 and 30 both give 1, and 49 gives 3, the last entry.
        show(backgrounds[band], 255, 0, 0);
        draw_numeral(tens, 520);
        draw_numeral(units, 570);
    } else if (stage_number == LAST_STAGE) {
        show(asset.rast, 255, 255, 255);
    } else if (stage_number == TEST_PLAY_STAGE) {
        show(asset.eee, 255, 0, 0);
    }
}
