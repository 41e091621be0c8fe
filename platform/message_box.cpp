// Message boxes: modal, one OK button, no owner window.
#include <SDL.h>

#include "platform/platform.h"
#include "platform/platform_internal.h"

void show_message_box(const char* text, const char* caption, int icon) {
    if (!text) text = "";
    if (!caption) caption = "";
    if (kit::log_enabled()) {
        LogEntry e;
        e.kind = LogKind::message_box;
        e.text = std::string(caption) + "\n" + text;
        e.icon = icon;
        kit::log_entry(std::move(e));
    }
    if (kit::headless()) return; // answered at once
    Uint32 flags = icon == BOX_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    // Where no display can show it, the game simply goes on.
    SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
}
