// A program that makes the window's icon surface, as the window does, and forgets
// it. Under the leak checker it must be reported: the leak suppressions are there
// for the libraries' own caches, and a surface the game makes and never frees is
// the game's fault, however deep inside SDL its memory was taken.
#include <SDL.h>

#include <cstdio>

namespace kit {
SDL_Surface *make_window_icon(); // platform/video/window_icon.cpp
}

// Out of line, so that no register or stack slot of main still holds the surface
// when the leak checker looks.
__attribute__((noinline)) void forget_an_icon() {
    SDL_Surface *volatile icon = kit::make_window_icon();
    std::printf("made a %dx%d icon and forgot it\n", icon ? icon->w : 0, icon ? icon->h : 0);
    icon = nullptr;
}

int main() {
    forget_an_icon();
    return 0;
}
