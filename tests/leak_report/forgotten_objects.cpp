// A small program that starts SDL, the mixer and the font library the way the
// game does, makes a picture surface, a sound chunk and a font, and then either
// frees them ("freed") or forgets them ("forgotten"). Run under LeakSanitizer
// with the game's leak suppressions by leak_report_test.sh: forgotten objects of
// our own must be reported, the libraries' own start-up caches must not.
//   forgotten_objects freed|forgotten
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A short silent sound in WAV form: 16-bit stereo at 44100 Hz, 64 frames.
constexpr int sound_frames = 64;
struct SilentWav {
    unsigned char bytes[44 + sound_frames * 4] = {};
    SilentWav() {
        const unsigned data_size = sound_frames * 4;
        auto put32 = [this](int at, unsigned v) {
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
        };
        std::memcpy(bytes, "RIFF", 4);
        put32(4, 36 + data_size);
        std::memcpy(bytes + 8, "WAVEfmt ", 8);
        put32(16, 16);
        put32(20, 1 | 2u << 16);  // PCM, two channels
        put32(24, 44100);         // frames a second
        put32(28, 44100 * 4);     // bytes a second
        put32(32, 4 | 16u << 16); // bytes a frame, bits a sample
        std::memcpy(bytes + 36, "data", 4);
        put32(40, data_size);
    }
};

// The Japanese font fontconfig picks, as the game looks it up.
std::string japanese_font(int *index) {
    std::string file;
    if (!FcInit()) return file;
    FcPattern *pat = FcPatternCreate();
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8 *>("ja"));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcPattern *match = FcFontMatch(nullptr, pat, &result)) {
        FcChar8 *path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char *>(path);
        FcPatternGetInteger(match, FC_INDEX, 0, index);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    FcFini();
    return file;
}

// Each object is made in a function of its own, so that the leak report names
// what was forgotten.
__attribute__((noinline)) SDL_Surface *make_surface() {
    return SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
}

__attribute__((noinline)) Mix_Chunk *make_chunk() {
    static const SilentWav wav;
    SDL_RWops *rw = SDL_RWFromConstMem(wav.bytes, int(sizeof wav.bytes));
    return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
}

__attribute__((noinline)) TTF_Font *make_font() {
    int index = 0;
    const std::string file = japanese_font(&index);
    return file.empty() ? nullptr : TTF_OpenFontIndex(file.c_str(), 16, index);
}

int fail(const char *what) {
    std::fprintf(stderr, "forgotten_objects: %s: %s\n", what, SDL_GetError());
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2 || (std::strcmp(argv[1], "freed") && std::strcmp(argv[1], "forgotten"))) {
        std::fprintf(stderr, "usage: forgotten_objects freed|forgotten\n");
        return 2;
    }
    const bool forget = std::strcmp(argv[1], "forgotten") == 0;
    // No sound card is needed to make a chunk; the window needs the test's display.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER | SDL_INIT_AUDIO) != 0)
        return fail("SDL_Init");
    SDL_Window *window = SDL_CreateWindow("forgotten_objects", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 64, 48, SDL_WINDOW_SHOWN);
    if (!window || !SDL_GetWindowSurface(window)) return fail("SDL_CreateWindow");
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0)
        return fail("Mix_OpenAudioDevice");
    if (TTF_Init() != 0) return fail("TTF_Init");

    SDL_Surface *surface = make_surface();
    if (!surface) return fail("SDL_CreateRGBSurfaceWithFormat");
    Mix_Chunk *chunk = make_chunk();
    if (!chunk) return fail("Mix_LoadWAV_RW");
    TTF_Font *font = make_font();
    if (!font) return fail("TTF_OpenFontIndex");

    if (!forget) {
        TTF_CloseFont(font);
        Mix_FreeChunk(chunk);
        SDL_FreeSurface(surface);
    }
    TTF_Quit();
    Mix_CloseAudio();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
