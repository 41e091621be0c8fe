// Text: the game's one font, "ＭＳ ゴシック" 16 pixels, heavy, without smoothing.
//
// fontconfig finds the face; asked with the Japanese language it answers a Japanese
// Gothic (IPA Gothic on Debian) rather than a face without kana and kanji. Each text
// is rendered once into a one-bit mask and kept in a small cache (least recently
// used goes first), since the play screen draws the same dozen texts every pass.
// The colour is applied when the mask is drawn, so one mask serves every colour.
//
// Finding and opening the font takes fontconfig's whole configuration; the window
// starts that on a thread of its own once the first pass is on the screen, long
// before the first text is drawn, and the first text waits for it if it must.
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends.h"
#include "platform/platform.h"
#include "platform/video/draw_list.h"
#include "platform/video/video.h"

namespace kit {

namespace {

constexpr int font_pixels = 16;
constexpr int cache_size = 64;

struct TextMask {
    std::string text;
    int w = 0, h = 0;
    std::vector<uint8_t> mask;
    uint64_t last_use = 0; // 0: empty slot
    uint64_t key = 0;      // names the mask's pixels: the text and the face's thickness
    uint64_t pin = 0;      // the drawing list this mask was last recorded in
};

struct TextState {
    TTF_Font *font = nullptr;
    bool tried = false;
    int thickness = 9;
    TextMask cache[cache_size];
    uint64_t clock = 0;
    int renders = 0;
};

TextState ts;

// The font opened away from the loop. The loop touches `font` only after joining.
struct FontLookup {
    std::thread thread;
    TTF_Font *font = nullptr;
    // A program that ends without kit_end waits for it on the way out.
    ~FontLookup() {
        if (thread.joinable()) thread.join();
    }
};

FontLookup lookup;

std::string find_font_file(int *index) {
    std::string file;
    if (!FcInit()) return file;
    FcPattern *pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8 *>("ＭＳ ゴシック"));
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8 *>("ja"));
    FcPatternAddDouble(pat, FC_PIXEL_SIZE, font_pixels);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pat, &result);
    if (match) {
        FcChar8 *path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char *>(path);
        int i = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &i) == FcResultMatch) *index = i;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    FcFini(); // the font is found once; fontconfig's tables are not needed again
    return file;
}

// The game's font, found and opened; nullptr when there is none.
TTF_Font *open_font() {
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    int index = 0;
    std::string file = find_font_file(&index);
    if (file.empty()) return nullptr;
    TTF_Font *f = TTF_OpenFontIndex(file.c_str(), font_pixels, index);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_MONO);
    return f;
}

void join_font_lookup() {
    if (lookup.thread.joinable()) lookup.thread.join();
}

TTF_Font *font() {
    if (ts.font || ts.tried) return ts.font;
    ts.tried = true;
    if (lookup.thread.joinable()) {
        join_font_lookup();
        ts.font = lookup.font;
        lookup.font = nullptr;
    } else {
        ts.font = open_font();
    }
    if (!ts.font) return nullptr;
    TTF_SetFontStyle(ts.font, ts.thickness >= 7 ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    return ts.font;
}

uint64_t text_key(const char *text, int thickness) {
    uint64_t h = 0xCBF29CE484222325ull ^ uint64_t(uint32_t(thickness));
    for (const char *c = text; *c; ++c)
        h = (h ^ static_cast<unsigned char>(*c)) * 0x100000001B3ull;
    return h ^ h >> 29;
}

// The cached mask of a text, rendering it when it is not there.
const TextMask *mask_of(const char *text) {
    for (TextMask &m : ts.cache)
        if (m.last_use && m.text == text) {
            m.last_use = ++ts.clock;
            return &m;
        }
    TTF_Font *f = font();
    if (!f) return nullptr;
    SDL_Surface *s = TTF_RenderUTF8_Solid(f, text, SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    ++ts.renders;
    TextMask *slot = &ts.cache[0];
    for (TextMask &m : ts.cache)
        if (m.last_use < slot->last_use) slot = &m;
    // The pass's drawing list may still point at the mask about to go: draw it first.
    if (slot->last_use && mask_pinned(slot->pin)) flush_drawing();
    slot->text = text;
    slot->key = text_key(text, ts.thickness);
    slot->w = s->w;
    slot->h = s->h;
    slot->mask.assign(size_t(s->w) * s->h, 0);
    SDL_LockSurface(s);
    // An 8-bit surface: palette entry 0 is the background.
    for (int y = 0; y < s->h; ++y) {
        const uint8_t *row = static_cast<const uint8_t *>(s->pixels) + size_t(y) * s->pitch;
        for (int x = 0; x < s->w; ++x)
            slot->mask[size_t(y) * s->w + x] = row[x] ? 1 : 0;
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    slot->last_use = ++ts.clock;
    return slot;
}

// A text cut at the buffer's end may end inside a UTF-8 character: drop that piece.
void trim_broken_character(char *text) {
    size_t len = std::strlen(text);
    size_t start = len;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0) return;
    unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (len - (start - 1) < need) text[start - 1] = '\0';
}

} // namespace

void reset_text_cache() {
    flush_drawing(); // the list may point at these masks
    for (TextMask &m : ts.cache)
        m = TextMask{};
    ts.clock = 0;
    ts.renders = 0;
}

void start_font_lookup() {
    if (ts.font || ts.tried || lookup.thread.joinable()) return;
    lookup.font = nullptr;
    lookup.thread = std::thread([] { lookup.font = open_font(); });
}

void close_font() {
    join_font_lookup();
    if (lookup.font) TTF_CloseFont(lookup.font);
    lookup.font = nullptr;
    if (ts.font) TTF_CloseFont(ts.font);
    ts.font = nullptr;
    ts.tried = false;
    reset_text_cache();
}

int text_renders() {
    return ts.renders;
}

int VideoBackend::draw_text(int x, int y, const char *text, ColorValue colour) {
    if (!text) return -1;
    if (!*text) return 0;
    const TextMask *m = mask_of(text);
    if (!m) return -1;
    uint32_t pixel = 0xFF000000u | (uint32_t(colour) & 0xFFFFFF);
    if (drawing_deferred()) {
        // mask_of may have drawn the list to make room; pin the mask once it is in.
        record_mask(x, y, m->mask.data(), m->w, m->h, pixel, blend.opacity, m->key);
        const_cast<TextMask *>(m)->pin = current_pin();
        return 0;
    }
    blit_mask(x, y, m->mask.data(), m->w, m->h, m->w, pixel);
    return 0;
}

int VideoBackend::draw_formatted_text(int x, int y, ColorValue colour, const char *format,
                                      va_list args) {
    char buffer[1024];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0) return -1;
    if (size_t(n) >= sizeof buffer) trim_broken_character(buffer);
    return draw_text(x, y, buffer, colour);
}

} // namespace kit

using namespace kit;

int set_font_thickness(int thickness) {
    ts.thickness = thickness;
    if (ts.font) {
        TTF_SetFontStyle(ts.font, thickness >= 7 ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        reset_text_cache();
    }
    return 0;
}

int draw_text(int x, int y, const char *text, ColorValue colour, ColorValue) {
    return backends().video->draw_text(x, y, text, colour);
}

int draw_text_format(int x, int y, ColorValue colour, const char *format, ...) {
    if (!format) return -1;
    va_list args;
    va_start(args, format);
    int answer = backends().video->draw_formatted_text(x, y, colour, format, args);
    va_end(args);
    return answer;
}
