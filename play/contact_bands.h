// Where a ball (its picture's top-left corner) touches a cell whose top-left is
// (x0, y0). Every range holds both its ends.
#pragma once

// The four faces, in the order they are tested.
enum Face { FACE_BOTTOM = 0, FACE_TOP = 1, FACE_LEFT = 2, FACE_RIGHT = 3, NO_FACE = 4 };

inline bool in_range(int v, int from, int to) {
    return v >= from && v <= to;
}

// Face bands of most blocks: thin strips along the cell's edges.
inline bool in_face_band(int face, int x, int y, int x0, int y0) {
    switch (face) {
    case FACE_BOTTOM:
        return in_range(x, x0 - 9, x0 + 25) && in_range(y, y0 + 23, y0 + 27);
    case FACE_TOP:
        return in_range(x, x0 - 9, x0 + 25) && in_range(y, y0 - 11, y0 - 7);
    case FACE_LEFT:
        return in_range(x, x0 - 11, x0 - 7) && in_range(y, y0 - 9, y0 + 25);
    case FACE_RIGHT:
        return in_range(x, x0 + 23, x0 + 27) && in_range(y, y0 - 9, y0 + 25);
    default:
        return false;
    }
}

// Deeper bands of the hard, hidden and ghost blocks.
inline bool in_wide_face_band(int face, int x, int y, int x0, int y0) {
    switch (face) {
    case FACE_BOTTOM:
        return in_range(x, x0 - 9, x0 + 25) && in_range(y, y0 + 20, y0 + 27);
    case FACE_TOP:
        return in_range(x, x0 - 9, x0 + 25) && in_range(y, y0 - 11, y0 - 4);
    case FACE_LEFT:
        return in_range(x, x0 - 11, x0 - 4) && in_range(y, y0 - 9, y0 + 25);
    case FACE_RIGHT:
        return in_range(x, x0 + 20, x0 + 27) && in_range(y, y0 - 9, y0 + 25);
    default:
        return false;
    }
}

// The whole square a ball can overlap the cell in.
inline bool in_cell_square(int x, int y, int x0, int y0) {
    return in_range(x, x0 - 9, x0 + 25) && in_range(y, y0 - 9, y0 + 25);
}

// First face band that holds, bottom, top, left, right; a corner goes to the
// bottom or top face. NO_FACE when none holds.
inline int first_face_band(int x, int y, int x0, int y0) {
    for (int face = FACE_BOTTOM; face <= FACE_RIGHT; ++face) {
        if (in_face_band(face, x, y, x0, y0)) return face;
    }
    return NO_FACE;
}

// Turns a ball away from the touched face, on that face's axis only, with a fresh
// random pick between the slow and the fast code.
void bounce_off_face(int slot, int face);
