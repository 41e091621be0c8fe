// Row blitters of the back buffer: one row of picture pixels mixed over one row of
// screen pixels, once or several times in a row.
//
// Called by pictures.cpp for every run of picture pixels it draws; they touch only
// the destination row they are given. Every routine gives exactly the bytes of the
// plain rule (blend_pixel with the alpha effective_alpha(src alpha, opacity), or a
// copy where that alpha is 255), applied once per time; the plain loops stay here
// too, for the drawing switch the tests use to compare the two.
#pragma once

#include <cstdint>

namespace kit {

// Whether the fast routines, the batching of repeated draws and the drawing put off
// to the flip (platform/video/draw_list.h) are used (on unless a test switches them off to draw
// the plain way).
extern bool draw_shortcuts;

// src over dst, n pixels. use_src_alpha: each pixel's weight is
// effective_alpha(its alpha, op); otherwise every pixel is weighted op.
void blend_row(uint32_t *dst, const uint32_t *src, int n, uint32_t op, bool use_src_alpha);
// The same row drawn `times` times over itself (times >= 1).
void blend_row_repeated(uint32_t *dst, const uint32_t *src, int n, uint32_t op, bool use_src_alpha,
                        int times);
// The plain rule, pixel by pixel: what the routines above must match.
void blend_row_plain(uint32_t *dst, const uint32_t *src, int n, uint32_t op, bool use_src_alpha);

// One channel after `times` mixes of source s at weight a over d (a in 0..255).
uint32_t mix_channel_repeated(uint32_t s, uint32_t d, uint32_t a, int times);

} // namespace kit
