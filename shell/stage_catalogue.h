// The 50 stages of the game: where each one's file lies, how fast its balls fly
// and how wide its paddle is, and where it stands on the stage select's strip.
#pragma once

constexpr int STAGE_COUNT = 50;

struct StageCatalogueRow {
    const char *file; // a plain file in the data folder, never looked up in an archive
    int speed;        // ball speed in pixels per frame
    int half_width;   // paddle half-width in pixels
};

extern const StageCatalogueRow stage_catalogue[STAGE_COUNT];

// The row of stage n (1..50).
inline const StageCatalogueRow &catalogue_row(int n) {
    return stage_catalogue[n - 1];
}

// Strip positions: the icon of stage n is drawn at stage_scroll + 110 (n - 1),
// so stage n stands under the frame (x 270) when stage_scroll is 270 - 110 (n - 1).
constexpr int STRIP_FIRST = 270;   // stage 1 centred
constexpr int STRIP_LAST = -5120;  // stage 50 centred
constexpr int STRIP_SPACING = 110; // icon pitch

inline int centred_scroll_of(int n) {
    return STRIP_FIRST - STRIP_SPACING * (n - 1);
}

// True when some stage stands exactly under the frame.
inline bool strip_aligned(int scroll) {
    return (scroll - STRIP_FIRST) % STRIP_SPACING == 0;
}
