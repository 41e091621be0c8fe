// Row blitters: the exact mixing rule of video/video.h, done four pixels at a
// time where the machine has SSE2, and many times over from tables.
//
// One mix of channel d towards s at weight a gives (s*a + d*(255-a) + 127) / 255,
// which is s + floor(((d - s) * (255 - a) + 127) / 255): the distance to the source
// alone decides the next distance. So k mixes of the same picture over the same
// spot are the map e -> floor((e * (255 - a) + 127) / 255) applied k times to
// e = d - s. The map never moves e away from 0 and never across it, so after at
// most 255 mixes nothing changes any more; powers of two of the map, kept per
// weight, give any count in at most eight look-ups.
#include "platform/video/blit.h"

#include <cstring>
#include <memory>

#include "platform/video/video.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {

bool draw_shortcuts = true;

namespace {

constexpr int distances = 511; // e from -255 to 255, stored at e + 255
constexpr int settle_count = 255;

struct MixPowers {
    // Distances stored as e + 255, so that an entry indexes the next table directly.
    uint16_t step[8][distances]; // step[j]: the distance after 2^j mixes
    uint16_t settled[distances]; // after 255 mixes or more
};

std::unique_ptr<MixPowers> mix_powers[256];

int mixed_distance(int e, int a) {
    int n = e * (255 - a) + 127;
    return n >= 0 ? n / 255 : -((-n + 254) / 255);
}

const MixPowers &powers_for(uint32_t a) {
    std::unique_ptr<MixPowers> &slot = mix_powers[a];
    if (slot) return *slot;
    auto p = std::make_unique<MixPowers>();
    for (int e = -255; e <= 255; ++e)
        p->step[0][e + 255] = uint16_t(mixed_distance(e, int(a)) + 255);
    for (int j = 1; j < 8; ++j)
        for (int i = 0; i < distances; ++i)
            p->step[j][i] = p->step[j - 1][p->step[j - 1][i]];
    for (int i = 0; i < distances; ++i) {
        int e = i;
        for (int j = 0; j < 8; ++j) // 1 + 2 + ... + 128 = 255 mixes
            e = p->step[j][e];
        p->settled[i] = uint16_t(e);
    }
    slot = std::move(p);
    return *slot;
}

inline int repeat_distance(const MixPowers &p, int e, int times) {
    int i = e + 255;
    if (times >= settle_count) return p.settled[i] - 255;
    for (int j = 0; times != 0; ++j, times >>= 1)
        if (times & 1) i = p.step[j][i];
    return i - 255;
}

inline uint32_t weight_of(uint32_t src, uint32_t op, bool use_src_alpha) {
    return use_src_alpha ? effective_alpha(src >> 24, op) : op;
}

void blend_row_scalar(uint32_t *dst, const uint32_t *src, int n, uint32_t op, bool use_src_alpha) {
    for (int i = 0; i < n; ++i) {
        uint32_t a = weight_of(src[i], op, use_src_alpha);
        if (a == 255)
            dst[i] = src[i] | 0xFF000000u;
        else if (a != 0)
            dst[i] = blend_pixel(src[i], dst[i], a);
    }
}

} // namespace

void blend_row_plain(uint32_t *dst, const uint32_t *src, int n, uint32_t op, bool use_src_alpha) {
    blend_row_scalar(dst, src, n, op, use_src_alpha);
}

void blend_row(uint32_t *dst, const uint32_t *src, int n, uint32_t op, bool use_src_alpha) {
    if (op == 0 || n <= 0) return;
    if (!draw_shortcuts) {
        blend_row_plain(dst, src, n, op, use_src_alpha);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    // Every channel of one mix fits a 16-bit lane: s*a + d*(255-a) + 128 <= 65153,
    // and the rounded division (x + (x >> 8)) >> 8 stays below 2^16 too. The alpha
    // lane is mixed like the others and then forced to 255, as the back buffer is opaque.
    const __m128i zero = _mm_setzero_si128();
    const __m128i lane255 = _mm_set1_epi16(255);
    const __m128i round = _mm_set1_epi16(128);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    const __m128i opv = _mm_set1_epi32(int(op));
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        __m128i a32; // the weight of each pixel in the low half of its 32-bit lane
        if (use_src_alpha) {
            __m128i x = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi32(s, 24), opv), round);
            a32 = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
            a32 = _mm_and_si128(a32, _mm_set1_epi32(0xFF));
            int all_clear = _mm_movemask_epi8(_mm_cmpeq_epi32(a32, zero));
            if (all_clear == 0xFFFF) continue;
            int all_solid = _mm_movemask_epi8(_mm_cmpeq_epi32(a32, _mm_set1_epi32(255)));
            if (all_solid == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_or_si128(s, opaque));
                continue;
            }
        } else {
            a32 = opv;
        }
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + i));
        __m128i a16 = _mm_packs_epi32(a32, a32);         // a0 a1 a2 a3 a0 a1 a2 a3
        __m128i pairs = _mm_unpacklo_epi16(a16, a16);    // a0 a0 a1 a1 a2 a2 a3 a3
        __m128i a_lo = _mm_unpacklo_epi32(pairs, pairs); // a0 x4, a1 x4
        __m128i a_hi = _mm_unpackhi_epi32(pairs, pairs); // a2 x4, a3 x4
        __m128i s_lo = _mm_unpacklo_epi8(s, zero), s_hi = _mm_unpackhi_epi8(s, zero);
        __m128i d_lo = _mm_unpacklo_epi8(d, zero), d_hi = _mm_unpackhi_epi8(d, zero);
        __m128i x_lo =
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s_lo, a_lo),
                                        _mm_mullo_epi16(d_lo, _mm_sub_epi16(lane255, a_lo))),
                          round);
        __m128i x_hi =
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s_hi, a_hi),
                                        _mm_mullo_epi16(d_hi, _mm_sub_epi16(lane255, a_hi))),
                          round);
        x_lo = _mm_srli_epi16(_mm_add_epi16(x_lo, _mm_srli_epi16(x_lo, 8)), 8);
        x_hi = _mm_srli_epi16(_mm_add_epi16(x_hi, _mm_srli_epi16(x_hi, 8)), 8);
        __m128i out = _mm_or_si128(_mm_packus_epi16(x_lo, x_hi), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), out);
    }
#endif
    blend_row_scalar(dst + i, src + i, n - i, op, use_src_alpha);
}

uint32_t mix_channel_repeated(uint32_t s, uint32_t d, uint32_t a, int times) {
    if (times <= 0 || a == 0) return d;
    if (a >= 255) return s;
    return uint32_t(int(s) + repeat_distance(powers_for(a), int(d) - int(s), times));
}

void blend_row_repeated(uint32_t *dst, const uint32_t *src, int n, uint32_t op, bool use_src_alpha,
                        int times) {
    if (op == 0 || n <= 0 || times <= 0) return;
    if (!draw_shortcuts) {
        for (int t = 0; t < times; ++t)
            blend_row_plain(dst, src, n, op, use_src_alpha);
        return;
    }
    if (times == 1) {
        blend_row(dst, src, n, op, use_src_alpha);
        return;
    }
    // The powers of two that make up `times`, or the settled table for 255 and more.
    int levels[8], level_count = 0;
    if (times < settle_count)
        for (int j = 0; j < 8; ++j)
            if (times >> j & 1) levels[level_count++] = j;
    uint32_t last_a = 256;
    const MixPowers *p = nullptr;
    for (int i = 0; i < n; ++i) {
        uint32_t a = weight_of(src[i], op, use_src_alpha);
        if (a == 0) continue;
        if (a == 255) {
            dst[i] = src[i] | 0xFF000000u;
            continue;
        }
        if (a != last_a) {
            p = &powers_for(a);
            last_a = a;
        }
        int sr = int(src[i] >> 16 & 0xFF), sg = int(src[i] >> 8 & 0xFF), sb = int(src[i] & 0xFF);
        int er = int(dst[i] >> 16 & 0xFF) - sr + 255, eg = int(dst[i] >> 8 & 0xFF) - sg + 255,
            eb = int(dst[i] & 0xFF) - sb + 255;
        if (times >= settle_count) {
            er = p->settled[er];
            eg = p->settled[eg];
            eb = p->settled[eb];
        } else {
            for (int k = 0; k < level_count; ++k) {
                const uint16_t *step = p->step[levels[k]];
                er = step[er];
                eg = step[eg];
                eb = step[eb];
            }
        }
        dst[i] = 0xFF000000u | uint32_t(sr + er - 255) << 16 | uint32_t(sg + eg - 255) << 8 |
                 uint32_t(sb + eb - 255);
    }
}

} // namespace kit
